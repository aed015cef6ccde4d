/* Checks runpipe.dll on Windows (or under Wine) against child.exe beside it: output
 * complete and in order, exit statuses (also over many short runs), output of what
 * the child started, a grandchild holding the pipe, a missing program, a program path
 * with blanks, arguments as the C runtime splits them, exec_cli_stop reaching the
 * child and what it started, runs beside a process that squats on pipe names, and a
 * start refused for a passing cause tried again. Prints one line
 * per failed check and ends with status 1 if any failed. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/bridge/stream_bytes.h"
#include "bridge/cmdline.h"
#include "bridge/runpipe.h"

static int failures;

/* A failed check is printed and counted, and the run goes on, so one run can report several
   failures. The detail must be a string, never NULL, because its first character is read; an empty
   one leaves out the colon. */
static void check(int ok, const char *what, const char *detail)
{
    if (!ok) {
        ++failures;
        printf("FAIL: %s%s%s\n", what, detail[0] ? ": " : "", detail);
    }
}

static char folder[MAX_PATH];
static char child[MAX_PATH];

/* Every chunk is checked against the streamed sequence as it comes. */
static uint32_t stream_state;
/* Position of the current chunk's first byte in the whole stream. It and first_wrong must be set
   anew before each streamed run; first_wrong is -1 as long as no byte has differed. */
static long long received;
static long long first_wrong;
static int32_t largest_chunk;

static int RUNPIPE_CALL check_stream(const char *bytes, int32_t length)
{
    if (length > largest_chunk)
        largest_chunk = length;
    /* The generator call stands left of the && so that it steps once for each byte, even after a
       mismatch. Only the first bad position is kept, since one lost byte shifts all that follow.
       With 1024 bytes received before, a mismatch at i = 5 is reported as 1029. */
    for (int32_t i = 0; i < length; ++i)
        if (bytes[i] != runpipe_stream_byte(&stream_state) && first_wrong < 0)
            first_wrong = received + i;
    received += length;
    return 0;
}

static char text[4096];
static size_t text_length;
static int calls;

/* Appends a chunk to text and keeps it a C string. A chunk that would leave no room for the final
   zero is dropped whole, so text_length stays at 4095 or below and the write of the terminator
   stays inside the array. The call is counted in either case. */
static int RUNPIPE_CALL collect(const char *bytes, int32_t length)
{
    ++calls;
    if (text_length + (size_t)length < sizeof text) {
        memcpy(text + text_length, bytes, (size_t)length);
        text_length += (size_t)length;
    }
    text[text_length] = '\0';
    return 0;
}

/* Runs the program with collect as its receiver, after clearing what the last run left. Output and
   call count stay in text and calls until the next run, so a caller must use them before then. */
static int32_t run(const char *program, const char *arguments)
{
    text_length = 0;
    text[0] = '\0';
    calls = 0;
    return exec_cli(program, arguments, NULL, collect);
}

static void five_megabytes(void)
{
    const long long size = 5LL * 1024 * 1024;
    char arguments[64];
    snprintf(arguments, sizeof arguments, "stream %lld", size);
    stream_state = RUNPIPE_STREAM_SEED;
    received = 0;
    first_wrong = -1;
    largest_chunk = 0;
    char detail[128];
    int32_t status = exec_cli(child, arguments, NULL, check_stream);
    snprintf(detail, sizeof detail, "status %ld, %lld bytes, first wrong at %lld, largest chunk %ld",
             (long)status, received, first_wrong, (long)largest_chunk);
    /* The byte count catches a lost or surplus tail, the first wrong position catches bytes
       changed or out of order, and the last condition holds each chunk handed to the callback to
       at most 1024 bytes. */
    check(status == 0 && received == size && first_wrong < 0 && largest_chunk <= 1024,
          "5 MB arrive complete and in order", detail);
}

static void statuses(void)
{
    /* 259 is the value that marks a running process; the process handle tells it apart. */
    const int codes[] = {0, 1, 255, 259};
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        char arguments[32], detail[64];
        snprintf(arguments, sizeof arguments, "exit %d", codes[i]);
        int32_t status = run(child, arguments);
        snprintf(detail, sizeof detail, "exit %d came back as %ld", codes[i], (long)status);
        /* These children print nothing, so the callback must not be called at all, not even with
           an empty chunk. */
        check(status == codes[i] && calls == 0, "exit status", detail);
    }
}

/* A status read while the child was ending came back as 259 (STILL_ACTIVE) before.
 * The children end about when a 20 ms wait gives up, where that race lies. */
static void many_short_runs(void)
{
    const int codes[] = {0, 255, 1};
    const int runs = 600;
    int wrong = 0;
    char detail[96] = "";
    for (int i = 0; i < runs; ++i) {
        const int code = codes[i % 3];
        char arguments[32];
        /* Sleeps run from 15 to 25 ms, on both sides of the 20 ms wait. As 3 and 11 share no
           factor, each code meets each sleep within 33 runs. Run 13, for example, sleeps 17 ms and
           exits with 255. */
        snprintf(arguments, sizeof arguments, "sleep %d exit %d", 15 + i % 11, code);
        const int32_t status = run(child, arguments);
        /* wrong goes up only on a mismatch, and the detail is written only for the first one. */
        if (status != code && wrong++ == 0)
            snprintf(detail, sizeof detail, "run %d: exit %d came back as %ld", i, code,
                     (long)status);
    }
    check(wrong == 0, "every status of 600 short runs", detail);
}

/* The grandchild named by the run's first line has ended, or ends soon: it may still
 * be on its way out of a terminated job. */
static int gone(const char *pid_text)
{
    /* strtoul stops at the line end, so whatever follows the first line does no harm. Output
       without a number gives 0, which must count as a failure here: OpenProcess would fail for it
       too, and that would pass for an ended process. */
    const DWORD id = (DWORD)strtoul(pid_text, NULL, 10);
    if (id == 0)
        return 0;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == NULL)
        return 1;
    /* Up to 30 seconds are allowed for the process to finish ending; a timeout counts as still
       running. */
    const int ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

static void output_of_what_the_child_started(void)
{
    int32_t status = run(child, "text first later after-the-end exit 3");
    char detail[256];
    snprintf(detail, sizeof detail, "status %ld, output [%s]", (long)status, text);
    /* The two words must stand together without "later" between them, and the status must still be
       the child's own 3, although output went on after it ended. */
    check(status == 3 && strcmp(text, "firstafter-the-end") == 0,
          "output written after the child ended arrives", detail);
}

static void grandchild_holding_the_pipe(void)
{
    int32_t status = run(child, "linger exit 6");
    char detail[256];
    snprintf(detail, sizeof detail, "status %ld, output [%s]", (long)status, text);
    check(status == 6, "a grandchild holding the pipe keeps the run only for a while", detail);
    /* text still holds the output of the run above, whose first line is the grandchild's process
       ID. */
    check(gone(text), "the grandchild holding the pipe is ended with the run", detail);
}

static int RUNPIPE_CALL stop_after_first_line(const char *bytes, int32_t length)
{
    /* The chunk is collected before the search, so a first line that comes in several pieces is
       found once its end arrives. The line end stays in text, so each later chunk asks for a stop
       again. */
    collect(bytes, length);
    if (strchr(text, '\n') != NULL)
        exec_cli_stop();
    return 0;
}

static void stop_reaches_the_grandchild(void)
{
    /* Cleared by hand because run() would pass collect as the callback, and this run needs the one
       that stops it. */
    text_length = 0;
    text[0] = '\0';
    int32_t status = exec_cli(child, "linger sleep 60000", NULL, stop_after_first_line);
    char detail[256];
    snprintf(detail, sizeof detail, "status %ld, output [%s]", (long)status, text);
    check(status == 143, "a stop ends a child that started another", detail);
    check(gone(text), "a stop ends what the child started", detail);
}

static void missing_program(void)
{
    char missing[MAX_PATH + 32];
    snprintf(missing, sizeof missing, "%s\\no such program.exe", folder);
    int32_t status = run(missing, "exit 0");
    char detail[64];
    snprintf(detail, sizeof detail, "status %ld, %d calls", (long)status, calls);
    check(status == -1 && calls == 0, "a missing program gives -1", detail);
}

static void path_with_blanks(void)
{
    char blanks[MAX_PATH + 32], copy[MAX_PATH + 64];
    snprintf(blanks, sizeof blanks, "%s\\folder with blanks", folder);
    snprintf(copy, sizeof copy, "%s\\the child.exe", blanks);
    /* The result is not checked because a folder left by an earlier run will do: the copy below
       overwrites an old file, and its own check fails if the folder is not there. */
    CreateDirectoryA(blanks, NULL);
    check(CopyFileA(child, copy, FALSE) != 0, "copy the child into a folder with blanks", "");
    /* The path is handed over without quotes, so exec_cli has to keep it in one piece. The quoted
       blank in the arguments must survive as well. */
    int32_t status = run(copy, "args one \"two three\"");
    check(status == 0 && strcmp(text, "one\ntwo three\n") == 0, "a program path with blanks",
          text);
    /* The file goes first, since RemoveDirectoryA removes only an empty folder. */
    DeleteFileA(copy);
    RemoveDirectoryA(blanks);
}

/* What the child prints for its arguments: each one and a line end. The same line
 * split by runpipe's own rules (its POSIX backend) must give the same. */
static void arguments_split(void)
{
    /* Backslashes count only before a quote: each pair gives one, and an odd one left over makes
       the quote a plain character. So a\\"b c" gives a\b c as one argument, a\\\"b gives a\"b, and
       c\\d stays as it is. Inside quotes, a doubled quote gives one quote, so "a""b" becomes a"b. */
    static const struct {
        const char *arguments;
        const char *expected;
    } cases[] = {
        {"a b\tc", "a\nb\nc\n"},
        {"a   b", "a\nb\n"},
        {"\"a b\" c", "a b\nc\n"},
        {"\"\" x", "\nx\n"},
        {"a\"\"b", "ab\n"},
        {"a\\b c\\\\d", "a\\b\nc\\\\d\n"},
        {"a\\\"b", "a\"b\n"},
        {"a\\\\\"b c\"", "a\\b c\n"},
        {"a\\\\\\\"b", "a\\\"b\n"},
        {"\"C:\\x\\\" y", "C:\\x\" y\n"},
        {"\"C:\\x\\\\\" y", "C:\\x\\\ny\n"},
        {"\"a\"\"b\"", "a\"b\n"},
        {"inject_dvd hdd1: \"Game  Name\" cd0: SLES_123.45 *u4", "inject_dvd\nhdd1:\nGame  Name\ncd0:\nSLES_123.45\n*u4\n"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char arguments[256];
        snprintf(arguments, sizeof arguments, "args %s", cases[i].arguments);
        int32_t status = run(child, arguments);
        char detail[1024];
        snprintf(detail, sizeof detail, "[%s] gave [%s], status %ld", cases[i].arguments, text,
                 (long)status);
        check(status == 0 && strcmp(text, cases[i].expected) == 0, "arguments as the C runtime splits them",
              detail);

        char line[RUNPIPE_CMDLINE_SIZE], storage[RUNPIPE_CMDLINE_SIZE];
        /* An argument takes at least one character and a blank to part it from the next, so half
           the line's size bounds their number, with two entries to spare. */
        char *argv[RUNPIPE_CMDLINE_SIZE / 2 + 2];
        char joined[1024] = "";
        runpipe_compose(line, child, arguments);
        int count = runpipe_split(line, storage, argv);
        /* Entry 0 is the program and entry 1 the word "args", which the child does not print. */
        for (int a = 2; a < count; ++a) {
            /* The 2 keeps room for the line end added next and for the final zero. */
            strncat(joined, argv[a], sizeof joined - strlen(joined) - 2);
            strcat(joined, "\n");
        }
        snprintf(detail, sizeof detail, "[%s] gave [%s]", cases[i].arguments, joined);
        check(strcmp(joined, cases[i].expected) == 0, "runpipe's own splitting agrees", detail);
    }
}

/* Set by the stopper thread once a stop has met a run. If it is still -2 at the end, no stop ever
   did. */
static volatile LONG stop_asked = -2;

/* exec_cli_stop gives 0 while nothing runs, so the thread asks about every millisecond until a run
   is there to stop. It gives up after 10000 tries, so that stop() does not wait for it forever;
   the child then sleeps out its minute and the check fails. */
static DWORD WINAPI stop_when_running(LPVOID unused)
{
    (void)unused;
    for (int tries = 0; tries < 10000; ++tries) {
        LONG asked = exec_cli_stop();
        if (asked > 0) {
            InterlockedExchange(&stop_asked, asked);
            return 0;
        }
        Sleep(1);
    }
    return 0;
}

static void stop(void)
{
    char detail[64];
    snprintf(detail, sizeof detail, "asked %ld", (long)exec_cli_stop());
    /* Comparing the formatted text lets a single call to exec_cli_stop serve both the check and
       its message. */
    check(strcmp(detail, "asked 0") == 0, "exec_cli_stop with no run", detail);

    /* The thread must exist before the run, because run() returns only when the run is over. */
    HANDLE stopper = CreateThread(NULL, 0, stop_when_running, NULL, 0, NULL);
    DWORD start = GetTickCount();
    int32_t status = run(child, "sleep 60000 exit 0");
    /* The run may return before the thread has stored its result, so stop_asked is read only after
       the thread has ended. */
    WaitForSingleObject(stopper, INFINITE);
    CloseHandle(stopper);
    snprintf(detail, sizeof detail, "status %ld, asked %ld, %lu ms", (long)status,
             (long)stop_asked, (unsigned long)(GetTickCount() - start));
    check(status == 143 && stop_asked == 1, "exec_cli_stop ends a running child", detail);
}

/* Another process of the same user takes the names a counter would give and writes
 * into every runpipe pipe it can open: no run may fail or see its bytes. */
static void runs_beside_a_squatter(void)
{
    char event_name[64], line[MAX_PATH + 64];
    snprintf(event_name, sizeof event_name, "runpipe-squat-%lu",
             (unsigned long)GetCurrentProcessId());
    /* Made before the squatter starts, so that the name exists when it looks. It is a manual-reset
       event that begins unset, and the process ID in its name keeps checks running at the same
       time apart. */
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, event_name);
    snprintf(line, sizeof line, "\"%s\" squat %lu", child, (unsigned long)GetCurrentProcessId());
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION squatter;
    if (ready == NULL
        || !CreateProcessA(child, line, NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL,
                           &startup, &squatter)) {
        check(0, "start the squatter", "");
        return;
    }
    CloseHandle(squatter.hThread);
    /* The runs must not begin earlier, or the first ones could pass without any competition for
       the names. */
    check(WaitForSingleObject(ready, 60000) == WAIT_OBJECT_0, "the squatter took its names", "");
    const int runs = 200;
    int wrong = 0;
    char detail[256] = "";
    for (int i = 0; i < runs; ++i) {
        const int32_t status = run(child, "text hello exit 0");
        if ((status != 0 || strcmp(text, "hello") != 0) && wrong++ == 0)
            snprintf(detail, sizeof detail, "run %d: status %ld, output [%s]", i, (long)status,
                     text);
    }
    check(wrong == 0, "every run beside a squatter", detail);
    /* Ended and waited for, so that it does not disturb the checks that follow. */
    TerminateProcess(squatter.hProcess, 0);
    WaitForSingleObject(squatter.hProcess, 30000);
    CloseHandle(squatter.hProcess);
    CloseHandle(ready);
}

/* CreateProcessA as runpipe.dll calls it, through its import table: here it refuses
 * the next `refusals` calls with `refusal`, then starts as the system does. */
typedef BOOL(WINAPI *create_process_fn)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);
static create_process_fn real_create_process;
/* create_calls counts refused and forwarded calls alike, so it shows how often runpipe.dll tried
   to start the child. */
static int refusals, create_calls;
static DWORD refusal;

static BOOL WINAPI refusing_create_process(LPCSTR application, LPSTR line,
                                           LPSECURITY_ATTRIBUTES process,
                                           LPSECURITY_ATTRIBUTES thread, BOOL inherit,
                                           DWORD flags, LPVOID environment, LPCSTR start_in,
                                           LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info)
{
    ++create_calls;
    if (refusals > 0) {
        --refusals;
        /* The error is set right before returning, where the caller's GetLastError finds it as
           after a real refusal. */
        SetLastError(refusal);
        return FALSE;
    }
    return real_create_process(application, line, process, thread, inherit, flags,
                               environment, start_in, startup, info);
}

/* Points runpipe.dll's import of kernel32's CreateProcessA at `replacement`. */
static int patch_create_process(create_process_fn replacement, create_process_fn *original)
{
    /* A module handle is the address where the image is mapped, and the offsets in its headers
       count from there. Only this module's table is changed, so calls to CreateProcessA from the
       check itself are not affected. */
    unsigned char *base = (unsigned char *)GetModuleHandleA("runpipe.dll");
    if (base == NULL)
        return 0;
    const IMAGE_NT_HEADERS *headers =
        (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    /* The table has no count; a descriptor whose fields are zero ends it. */
    for (const IMAGE_IMPORT_DESCRIPTOR *module =
             (const IMAGE_IMPORT_DESCRIPTOR *)(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        if (_stricmp((const char *)(base + module->Name), "kernel32.dll") != 0)
            continue;
        /* Two arrays run in step: this one still holds the names after loading, while the loader
           has filled the other with addresses. The index of the name is therefore the index of the
           slot to change. */
        const IMAGE_THUNK_DATA *names =
            (const IMAGE_THUNK_DATA *)(base + module->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            /* An import by ordinal has no name, and its value is no offset, so following it would
               read from a meaningless address. */
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME *name =
                (const IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
            if (strcmp((const char *)name->Name, "CreateProcessA") != 0)
                continue;
            DWORD was;
            /* The page with the slots may be read-only once the module is loaded, so it is made
               writable for the change and then set back. */
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function,
                                PAGE_READWRITE, &was))
                return 0;
            /* Read out before the slot is overwritten, since the replacement needs this address to
               start anything. */
            if (original != NULL)
                *original = (create_process_fn)(uintptr_t)slots->u1.Function;
            slots->u1.Function = (ULONG_PTR)(uintptr_t)replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
            return 1;
        }
    }
    return 0;
}

static void start_refused_for_a_passing_cause(void)
{
    if (!patch_create_process(refusing_create_process, &real_create_process)) {
        check(0, "reach runpipe.dll's CreateProcessA", "");
        return;
    }
    /* Each row gives the error, how many calls to refuse, and the status and number of calls
       expected. In the third row two refusals use up both tries, which gives -1 after 2 calls; a
       third try would go through and show up as 3 calls. */
    static const struct {
        DWORD error;
        int refusals;
        int32_t status;
        int calls;
        const char *what;
    } cases[] = {
        {ERROR_INTERNAL_ERROR, 1, 0, 2, "an internal error once: tried again, and it runs"},
        {ERROR_NO_SYSTEM_RESOURCES, 1, 0, 2, "short of resources once: tried again"},
        {ERROR_INTERNAL_ERROR, 2, -1, 2, "an internal error twice: -1 after one more try"},
        {ERROR_FILE_NOT_FOUND, 1, -1, 1, "a missing file: no second try"},
        {ERROR_ACCESS_DENIED, 1, -1, 1, "access denied: no second try"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        refusal = cases[i].error;
        refusals = cases[i].refusals;
        create_calls = 0;
        const int32_t status = run(child, "text started exit 0");
        char detail[160];
        snprintf(detail, sizeof detail, "status %ld, %d calls, output [%s]", (long)status,
                 create_calls, text);
        /* A run that started must deliver its word, and a refused one must deliver nothing. */
        check(status == cases[i].status && create_calls == cases[i].calls
                  && strcmp(text, status == 0 ? "started" : "") == 0,
              cases[i].what, detail);
    }
    /* A run that tried less often than expected leaves refusals over; they must not reach a later
       start. */
    refusals = 0;
    /* NULL, because the slot now holds the refusing function, and saving that would overwrite the
       real address. */
    patch_create_process(real_create_process, NULL);
}

int main(void)
{
    DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder);
    /* GetModuleFileNameA gives 0 on failure and the full buffer size when the path was cut off.
       Both are turned away, since a cut path would lead to the wrong folder. */
    char *slash = length > 0 && length < sizeof folder ? strrchr(folder, '\\') : NULL;
    if (slash == NULL) {
        printf("FAIL: cannot find the check's own folder\n");
        return 1;
    }
    *slash = '\0';
    snprintf(child, sizeof child, "%s\\child.exe", folder);

    /* First, while a counter would still give the names the squatter took. */
    runs_beside_a_squatter();
    five_megabytes();
    statuses();
    many_short_runs();
    output_of_what_the_child_started();
    grandchild_holding_the_pipe();
    stop_reaches_the_grandchild();
    missing_program();
    path_with_blanks();
    arguments_split();
    stop();
    start_refused_for_a_passing_cause();
    printf("%s: %d failed\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
