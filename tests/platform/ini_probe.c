/* Asks Windows' own profile calls what they make of INI files, for the comparison with
 * our reader. Reads one request per line from the file named by the first argument:
 *   R <file> <section> <key>            GetPrivateProfileStringA, buffer of 2048
 *   W <file> <section> <key> <value>    WritePrivateProfileStringA
 * every field in hexadecimal. Answers one line each on standard output: "R -" for a
 * missing key (the default came back), "R <value in hex>", or "W 1" / "W 0".
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#define FIELD_MAX 8192

/* A default no file of the comparison holds. */
static const char missing[] = "\x7f<missing>\x7f";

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
            if (n == sizeof missing - 1 && memcmp(buffer, missing, n) == 0) {
                printf("R -\n");
            } else {
                printf("R ");
                for (DWORD i = 0; i < n; ++i)
                    printf("%02x", (unsigned char)buffer[i]);
                printf("\n");
            }
        } else if (line[0] == 'W' && count == 5) {
            printf("W %d\n", WritePrivateProfileStringA(field[1], field[2], field[3], field[0]) ? 1 : 0);
        } else {
            return 4;
        }
    }
    fclose(in);
    return 0;
}
