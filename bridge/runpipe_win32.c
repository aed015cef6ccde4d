/* Win32 backend of exec_cli: one anonymous pipe for standard output and error, a
 * hidden console child, 20 ms passes that take the exit code before draining the
 * pipe without waiting. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "runpipe.h"

#include "cmdline.h"

enum { CHUNK_SIZE = 1024, PASS_MS = 20, STILL_RUNNING = 259 /* STILL_ACTIVE */ };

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

/* Gathers what the pipe reports waiting, at most CHUNK_SIZE bytes, never waiting. */
static int32_t drain(HANDLE read_end, char *chunk)
{
    DWORD room = CHUNK_SIZE;
    char *write_position = chunk;
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(read_end, NULL, 0, NULL, &waiting, NULL) || waiting == 0)
            break;
        DWORD got = 0;
        if (!ReadFile(read_end, write_position, waiting < room ? waiting : room, &got, NULL))
            break;
        write_position += got;
        room -= got;
        if (room == 0)
            break;
    }
    return (int32_t)(CHUNK_SIZE - room);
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
        char chunk[CHUNK_SIZE];
        int running;
        int32_t gathered;
        do {
            Sleep(PASS_MS);
            running = child_running(child.hProcess, &status);
            gathered = drain(read_end, chunk);
            if (gathered > 0 && output != NULL)
                output(chunk, gathered);
        } while (running || gathered > 0);
        CloseHandle(child.hProcess);
        CloseHandle(child.hThread);
    }

    CloseHandle(read_end);
    CloseHandle(write_end);
    return status;
}
