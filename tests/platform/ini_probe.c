/* Asks Windows' own profile calls what they make of INI files, for the comparison with
 * our reader. Reads one request per line from the file named by the first argument:
 *   R <file> <section> <key>            GetPrivateProfileStringA, buffer of 2048
 *   W <file> <section> <key> <value>    WritePrivateProfileStringA
 *   U <file> <section> <key>            GetPrivateProfileStringW, names and answer in UTF-8
 * every field in hexadecimal. Answers one line each on standard output: "R -" for a
 * missing key (the default came back), "R <value in hex>", "W 1" / "W 0", or the same
 * as R with "U".
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#define FIELD_MAX 8192

/* A default no file of the comparison holds. */
static const char missing[] = "\x7f<missing>\x7f";

static void wide(const char *utf8, WCHAR *out)
{
    if (!MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out, FIELD_MAX))
        out[0] = 0;
}

static void answer(char kind, const char *value, DWORD n)
{
    if (n == sizeof missing - 1 && memcmp(value, missing, n) == 0) {
        printf("%c -\n", kind);
        return;
    }
    printf("%c ", kind);
    for (DWORD i = 0; i < n; ++i)
        printf("%02x", (unsigned char)value[i]);
    printf("\n");
}

static int unhex(const char *text, char *out)
{
    int n = 0;
    while (text[0] && text[1] && text[0] != '\n' && text[0] != '\r' && text[0] != ' ') {
        unsigned value = 0;
        if (sscanf(text, "%2x", &value) != 1 || n >= FIELD_MAX - 1)
            return -1;
        out[n++] = (char)value;
        text += 2;
    }
    out[n] = '\0';
    return n;
}

int main(int argc, char **argv)
{
    static char line[4 * FIELD_MAX + 64];
    static char field[4][FIELD_MAX];
    FILE *in;
    if (argc != 2 || !(in = fopen(argv[1], "rb")))
        return 2;
    while (fgets(line, sizeof line, in)) {
        char *parts[5];
        int count = 0;
        char *p = line;
        parts[count++] = p;
        while (*p && count < 5) {
            if (*p == ' ') {
                *p = '\0';
                parts[count++] = p + 1;
            }
            ++p;
        }
        for (int i = 1; i < count; ++i) {
            if (unhex(parts[i], field[i - 1]) < 0)
                return 3;
        }
        if (line[0] == 'R' && count == 4) {
            char buffer[2048];
            DWORD n = GetPrivateProfileStringA(field[1], field[2], missing, buffer,
                                               sizeof buffer, field[0]);
            answer('R', buffer, n);
        } else if (line[0] == 'U' && count == 4) {
            static WCHAR names[4][FIELD_MAX];
            static WCHAR value[2048];
            static char utf8[4 * 2048];
            for (int i = 0; i < 3; ++i)
                wide(field[i], names[i]);
            wide(missing, names[3]);
            DWORD n = GetPrivateProfileStringW(names[1], names[2], names[3], value, 2048,
                                               names[0]);
            int bytes = WideCharToMultiByte(CP_UTF8, 0, value, (int)n, utf8, sizeof utf8,
                                            NULL, NULL);
            answer('U', utf8, bytes > 0 ? (DWORD)bytes : 0);
        } else if (line[0] == 'W' && count == 5) {
            printf("W %d\n", WritePrivateProfileStringA(field[1], field[2], field[3], field[0]) ? 1 : 0);
        } else {
            return 4;
        }
    }
    fclose(in);
    return 0;
}
