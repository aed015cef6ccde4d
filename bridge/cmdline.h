/* Composing a command line and splitting it into argv, shared by both backends.
 * Internal to the library: nothing here is exported. */
#ifndef RUNPIPE_CMDLINE_H
#define RUNPIPE_CMDLINE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { RUNPIPE_CMDLINE_SIZE = 512 };

/* Writes "\"application\" arguments" into buffer (RUNPIPE_CMDLINE_SIZE bytes);
 * NULL arguments count as none. Returns 0, or -1 with an empty buffer when the line
 * does not fit, or the application is missing, empty or holds a double quote (which
 * its surrounding quotes cannot carry). */
int runpipe_compose(char *buffer, const char *application, const char *arguments);

/* Splits a command line into arguments by the rules of the Microsoft C runtime:
 * blanks (space, tab) separate; double quotes group and are removed; 2n backslashes
 * before a quote give n backslashes and the quote toggles grouping; 2n+1 give n and a
 * literal quote; backslashes not before a quote are literal; inside quotes a doubled
 * quote gives one literal quote. The first argument (the program) is split by the
 * simpler rule the runtime uses for it: quotes group, backslashes are literal.
 *
 * Writes the arguments, each zero-terminated, into `storage` (at least strlen(line)+1
 * bytes) and pointers to them into argv (at least strlen(line)/2+2 entries), ending
 * argv with NULL. Returns the number of arguments. */
int runpipe_split(const char *line, char *storage, char **argv);

#ifdef __cplusplus
}
#endif

#endif
