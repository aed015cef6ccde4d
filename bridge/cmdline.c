/* Composing the child's command line and splitting it the way the Microsoft C
 * runtime does, so that a child sees the same arguments on every platform. */
#include "cmdline.h"

#include <stdio.h>
#include <string.h>

int runpipe_compose(char *buffer, const char *application, const char *arguments)
{
    buffer[0] = '\0';
    if (application == NULL || application[0] == '\0')
        return -1;
    /* The quotes around the program cannot carry a quote of its own: the child
     * would see a different program name and different arguments. */
    if (strchr(application, '"') != NULL)
        return -1;
    if (arguments == NULL)
        arguments = "";
    int length = snprintf(buffer, RUNPIPE_CMDLINE_SIZE, "\"%s\" %s", application, arguments);
    if (length < 0 || length >= RUNPIPE_CMDLINE_SIZE) {
        buffer[0] = '\0';
        return -1;
    }
    return 0;
}

static int is_blank(char c)
{
    return c == ' ' || c == '\t';
}

/* The program's name: quotes group and are dropped, backslashes are plain
 * characters (a path may end in one). Returns the position after it. */
static const char *split_program(const char *p, char **out)
{
    int in_quotes = 0;
    char *w = *out;
    while (*p != '\0' && (in_quotes || !is_blank(*p))) {
        if (*p == '"')
            in_quotes = !in_quotes;
        else
            *w++ = *p;
        ++p;
    }
    *w++ = '\0';
    *out = w;
    return *p != '\0' ? p + 1 : p;
}

/* One later argument, starting at a non-blank. Returns the position after it. */
static const char *split_argument(const char *p, char **out)
{
    int in_quotes = 0;
    char *w = *out;
    for (;;) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++p;
            ++backslashes;
        }
        int copy = 1;
        if (*p == '"') {
            if (backslashes % 2 == 0) {
                if (in_quotes && p[1] == '"')
                    ++p; /* "" inside quotes: one literal quote */
                else {
                    copy = 0;
                    in_quotes = !in_quotes;
                }
            }
            backslashes /= 2;
        }
        while (backslashes > 0) {
            *w++ = '\\';
            --backslashes;
        }
        if (*p == '\0' || (!in_quotes && is_blank(*p)))
            break;
        if (copy)
            *w++ = *p;
        ++p;
    }
    *w++ = '\0';
    *out = w;
    return p;
}

int runpipe_split(const char *line, char *storage, char **argv)
{
    int count = 0;
    char *w = storage;
    argv[count++] = w;
    const char *p = split_program(line, &w);
    for (;;) {
        while (is_blank(*p))
            ++p;
        if (*p == '\0')
            break;
        argv[count++] = w;
        p = split_argument(p, &w);
    }
    argv[count] = NULL;
    return count;
}
