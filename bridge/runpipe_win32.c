/* Win32 backend of exec_cli: one anonymous pipe for standard output and error, a
 * hidden console child, passes that wait up to 20 ms for the child to end, take the
 * exit code and then hand on all the pipe holds without waiting. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "runpipe.h"

#include "children.h"
#include "chunks.h"
#include "cmdline.h"

enum {
    PASS_MS = 20,
    READ_SIZE = 16384,
    STILL_RUNNING = 259, /* STILL_ACTIVE */
    STOPPED_STATUS = 143 /* what a POSIX child ended by SIGTERM reports */
};

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

/* Stores what the exit-code query reports. The child runs only if the query succeeds
 * with 259; a child whose real exit code is 259 is told apart by its process handle,
 * which is signalled once it has ended. */
static int child_running(HANDLE process, int32_t *status)
{
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        return 0;
    *status = (int32_t)code;
    return code == STILL_RUNNING && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

/* Hands on all that the pipe reports waiting, in chunks,
 * never waiting. Returns how many bytes went. */
static int64_t deliver(HANDLE read_end, runpipe_output_fn output)
{
    char bytes[READ_SIZE];
    int64_t delivered = 0;
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(read_end, NULL, 0, NULL, &waiting, NULL) || waiting == 0)
            break;
        DWORD got = 0;
        if (!ReadFile(read_end, bytes, waiting < READ_SIZE ? waiting : READ_SIZE, &got, NULL)
            || got == 0)
            break;
        delivered += got;
        runpipe_hand_on(bytes, got, output);
    }
    return delivered;
}

static void ask_to_end(intptr_t child, intptr_t wake)
{
    (void)wake; /* the run's next pass finds the process ended */
    TerminateProcess((HANDLE)child, STOPPED_STATUS);
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli_stop(void)
{
    return runpipe_children_ask(ask_to_end);
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli(const char *application, const char *arguments,
                                          const char *working_folder,
                                          runpipe_output_fn output)
{
    int32_t status = -1;
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
    HANDLE read_end = NULL;
    HANDLE write_end = NULL;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0))
        return -1;

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;

    char line[RUNPIPE_CMDLINE_SIZE];
    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    if (runpipe_compose(line, application, arguments) == 0
        && CreateProcessA(application, line, NULL, NULL, TRUE, CREATE_NO_WINDOW, NULL,
                          working_folder != NULL && working_folder[0] != '\0' ? working_folder
                                                                               : NULL,
                          &startup, &child)) {
        const int slot = runpipe_children_enter((intptr_t)child.hProcess, 0);
        int running;
        int64_t gathered;
        do {
            WaitForSingleObject(child.hProcess, PASS_MS);
            running = child_running(child.hProcess, &status);
            gathered = deliver(read_end, output);
        } while (running || gathered > 0);
        runpipe_children_leave(slot);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }

    CloseHandle(read_end);
    CloseHandle(write_end);
    return status;
}
