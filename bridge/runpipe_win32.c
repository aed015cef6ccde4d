/* Win32 backend of exec_cli: a named pipe read with overlapped reads for standard
 * output and error, a hidden console child in a job object of its own, and a loop
 * that sleeps in WaitForMultipleObjects on the pending read and the child, so it wakes
 * as soon as output arrives and drains what is there. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bcrypt.h>
#include <stdio.h>

#include "runpipe.h"

#include "children.h"
#include "chunks.h"
#include "cmdline.h"

enum {
    READ_SIZE = 262144,
    PIPE_BUFFER = 1048576, /* fewer turns between the writer and the reader */
    STOPPED_STATUS = 143, /* what a POSIX child ended by SIGTERM reports */
    NAME_TRIES = 16,
    START_TRIES = 2,
    START_PAUSE_MS = 50
};

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

/* Only one run at a time may hold an inheritable handle: a CreateProcess of another
 * run in between would hand it to that run's child, whose pipe would then not close
 * when ours ends. */
static SRWLOCK spawning = SRWLOCK_INIT;

typedef struct {
    HANDLE job;     /* NULL where the system refused one; then only the child is ended */
    HANDLE process;
} run_target;

/* A pipe name nobody can guess: 128 bits of the system's random generator. */
static int random_pipe_name(char *name, size_t size)
{
    unsigned char bits[16];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(NULL, bits, sizeof bits, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return -1;
    int at = snprintf(name, size, "\\\\.\\pipe\\runpipe-");
    for (size_t i = 0; i < sizeof bits && at > 0 && (size_t)at + 3 <= size; ++i)
        at += snprintf(name + at, size - (size_t)at, "%02x", bits[i]);
    return 0;
}

/* Admits only the user this process runs as: another user's process cannot open the
 * pipe, whatever it knows of its name. */
typedef struct {
    SECURITY_DESCRIPTOR descriptor;
    SECURITY_ATTRIBUTES attributes;
    union {
        TOKEN_USER user;
        unsigned char bytes[256];
    } token;
    union {
        ACL acl;
        unsigned char bytes[256];
    } dacl;
} owner_only;

static int make_owner_only(owner_only *access)
{
    HANDLE token = NULL;
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return -1;
    const BOOL known = GetTokenInformation(token, TokenUser, access->token.bytes,
                                           sizeof access->token.bytes, &size);
    CloseHandle(token);
    if (!known || !InitializeAcl(&access->dacl.acl, sizeof access->dacl.bytes, ACL_REVISION)
        || !AddAccessAllowedAce(&access->dacl.acl, ACL_REVISION, GENERIC_ALL,
                                access->token.user.User.Sid)
        || !InitializeSecurityDescriptor(&access->descriptor, SECURITY_DESCRIPTOR_REVISION)
        || !SetSecurityDescriptorDacl(&access->descriptor, TRUE, &access->dacl.acl, FALSE))
        return -1;
    access->attributes.nLength = sizeof access->attributes;
    access->attributes.lpSecurityDescriptor = &access->descriptor;
    access->attributes.bInheritHandle = FALSE;
    return 0;
}

/* The read end, overlapped, and the child's write end, inheritable. The name is new
 * and random for every run; FILE_FLAG_FIRST_PIPE_INSTANCE fails if anyone made it
 * first, and the one instance is ours once our own end is connected. Either way a
 * name someone else took is given up for a new one. */
static int open_pipe(HANDLE *read_end, HANDLE *write_end)
{
    owner_only access;
    if (make_owner_only(&access) != 0)
        return -1;
    for (int tries = 0; tries < NAME_TRIES; ++tries) {
        char name[96];
        if (random_pipe_name(name, sizeof name) != 0)
            return -1;
        *read_end = CreateNamedPipeA(name,
                                     PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED
                                         | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT
                                         | PIPE_REJECT_REMOTE_CLIENTS,
                                     1, PIPE_BUFFER, PIPE_BUFFER, 0, &access.attributes);
        if (*read_end == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_PIPE_BUSY)
                continue;
            return -1;
        }
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, NULL, TRUE};
        *write_end = CreateFileA(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, NULL);
        if (*write_end != INVALID_HANDLE_VALUE)
            return 0;
        /* Someone connected first: that instance is theirs, and worthless to them. */
        CloseHandle(*read_end);
    }
    return -1;
}

/* A start refused for a passing cause: Wine's server under load answers
 * ERROR_INTERNAL_ERROR now and then, and a short of memory or system resources
 * passes too. Worth one more try after a pause. */
static int passing_cause(DWORD error)
{
    return error == ERROR_INTERNAL_ERROR || error == ERROR_NOT_ENOUGH_MEMORY
           || error == ERROR_OUTOFMEMORY || error == ERROR_NO_SYSTEM_RESOURCES
           || error == ERROR_COMMITMENT_LIMIT;
}

/* A job that ends every process in it once its last handle closes. */
static HANDLE open_job(void)
{
    HANDLE job = CreateJobObjectA(NULL, NULL);
    if (job == NULL)
        return NULL;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
    ZeroMemory(&limits, sizeof limits);
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits)) {
        CloseHandle(job);
        return NULL;
    }
    return job;
}

/* Starts the child suspended, puts it into the job before it can start anything, then
 * lets it run. Returns 0 with the process handle in `target`. */
static int start_child(run_target *target, const char *application, char *line,
                       const char *working_folder, HANDLE *read_end)
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;

    PROCESS_INFORMATION child;
    ZeroMemory(&child, sizeof child);
    BOOL created = FALSE;
    HANDLE named_read = NULL;
    for (int tries = 0; !created && tries < START_TRIES; ++tries) {
        if (tries > 0)
            Sleep(START_PAUSE_MS);
        HANDLE write_end = INVALID_HANDLE_VALUE;
        DWORD error = ERROR_SUCCESS;
        AcquireSRWLockExclusive(&spawning);
        if (open_pipe(&named_read, &write_end) == 0) {
            startup.hStdOutput = write_end;
            startup.hStdError = write_end;
            created = CreateProcessA(application, line, NULL, NULL, TRUE,
                                     CREATE_NO_WINDOW | CREATE_SUSPENDED, NULL,
                                     working_folder != NULL && working_folder[0] != '\0'
                                         ? working_folder
                                         : NULL,
                                     &startup, &child);
            error = created ? ERROR_SUCCESS : GetLastError();
            /* Only the child's copy remains, so the pipe breaks once all it reached end. */
            CloseHandle(write_end);
            if (!created) {
                CloseHandle(named_read);
                named_read = NULL;
            }
        } else {
            error = GetLastError();
            named_read = NULL;
        }
        ReleaseSRWLockExclusive(&spawning);
        if (!created && !passing_cause(error))
            break;
    }
    if (!created)
        return -1;
    *read_end = named_read;
    if (target->job != NULL && !AssignProcessToJobObject(target->job, child.hProcess)) {
        CloseHandle(target->job);
        target->job = NULL;
    }
    target->process = child.hProcess;
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);
    return 0;
}

static void ask_to_end(intptr_t child, intptr_t wake)
{
    (void)wake; /* the run wakes when the child's handle is signalled */
    const run_target *target = (const run_target *)child;
    if (target->job != NULL)
        TerminateJobObject(target->job, STOPPED_STATUS);
    else
        TerminateProcess(target->process, STOPPED_STATUS);
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli_stop(void)
{
    return runpipe_children_ask(ask_to_end);
}

/* The pipe as the loop reads it: at most one read pending at a time. */
typedef struct {
    HANDLE handle;
    OVERLAPPED overlapped;
    char bytes[READ_SIZE];
    int pending;
    int closed;
} pipe_reader;

/* Finishes a read that has completed: hands its bytes on, or notes the pipe's end. */
static void take_read(pipe_reader *pipe, runpipe_output_fn output)
{
    DWORD got = 0;
    pipe->pending = 0;
    if (GetOverlappedResult(pipe->handle, &pipe->overlapped, &got, FALSE)) {
        runpipe_hand_on(pipe->bytes, got, output);
        return;
    }
    if (GetLastError() != ERROR_MORE_DATA)
        pipe->closed = 1;
    else
        runpipe_hand_on(pipe->bytes, got, output);
}

/* Reads and hands on until a read has to wait or the pipe has ended. Each read that
 * completes at once is delivered before the next is asked for, so the order holds. */
static void read_what_is_there(pipe_reader *pipe, runpipe_output_fn output)
{
    while (!pipe->pending && !pipe->closed) {
        /* ReadFile itself resets the event as the read begins; a ResetEvent of our own
         * would cost every read another trip to the system (to the server under Wine). */
        if (ReadFile(pipe->handle, pipe->bytes, READ_SIZE, NULL, &pipe->overlapped)
            || GetLastError() == ERROR_MORE_DATA) {
            take_read(pipe, output);
        } else if (GetLastError() == ERROR_IO_PENDING) {
            pipe->pending = 1;
        } else {
            pipe->closed = 1;
        }
    }
}

/* A pending read must be over before its buffer and OVERLAPPED go. */
static void cancel_read(pipe_reader *pipe, runpipe_output_fn output)
{
    if (!pipe->pending)
        return;
    CancelIo(pipe->handle);
    DWORD got = 0;
    if (GetOverlappedResult(pipe->handle, &pipe->overlapped, &got, TRUE))
        runpipe_hand_on(pipe->bytes, got, output);
    pipe->pending = 0;
}

static DWORD milliseconds_left(ULONGLONG deadline)
{
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : (DWORD)(deadline - now);
}

/* Delivers output as it comes until the child has ended and the pipe has closed, or
 * RUNPIPE_DRAIN_MS after the child's end, when what is left of the job is ended. */
static void follow_child(const run_target *target, pipe_reader *pipe,
                         runpipe_output_fn output)
{
    int ended = 0;
    ULONGLONG drain_until = 0;
    for (;;) {
        read_what_is_there(pipe, output);
        if (ended && pipe->closed)
            break;
        HANDLE waited[2];
        DWORD count = 0;
        if (pipe->pending)
            waited[count++] = pipe->overlapped.hEvent;
        if (!ended)
            waited[count++] = target->process;
        const DWORD timeout = ended ? milliseconds_left(drain_until) : INFINITE;
        const DWORD woke = count > 0 ? WaitForMultipleObjects(count, waited, FALSE, timeout)
                                     : WAIT_TIMEOUT;
        if (pipe->pending && woke == WAIT_OBJECT_0)
            take_read(pipe, output);
        if (!ended && WaitForSingleObject(target->process, 0) == WAIT_OBJECT_0) {
            ended = 1;
            drain_until = GetTickCount64() + RUNPIPE_DRAIN_MS;
        }
        if (ended && !pipe->closed && milliseconds_left(drain_until) == 0) {
            /* Something the child started holds the pipe: it goes with the job. */
            if (target->job != NULL)
                TerminateJobObject(target->job, STOPPED_STATUS);
            break;
        }
    }
    cancel_read(pipe, output);
}

/* The exit code is read only once the handle is signalled: before that the query
 * reports STILL_ACTIVE (259) for a child that is about to end with another code. */
static int32_t exit_status(HANDLE process)
{
    DWORD code = 0;
    if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0
        || !GetExitCodeProcess(process, &code))
        return -1;
    return (int32_t)code;
}

RUNPIPE_API int32_t RUNPIPE_CALL exec_cli(const char *application, const char *arguments,
                                          const char *working_folder,
                                          runpipe_output_fn output)
{
    char line[RUNPIPE_CMDLINE_SIZE];
    if (runpipe_compose(line, application, arguments) != 0)
        return -1;
    /* On the heap: a nested run from the callback would stack another 64 KiB. */
    pipe_reader *pipe = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *pipe);
    if (pipe == NULL)
        return -1;
    pipe->overlapped.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
    run_target target = {open_job(), NULL};
    int32_t status = -1;
    if (pipe->overlapped.hEvent != NULL
        && start_child(&target, application, line, working_folder, &pipe->handle) == 0) {
        const int slot = runpipe_children_enter((intptr_t)&target, 0);
        follow_child(&target, pipe, output);
        runpipe_children_leave(slot);
        status = exit_status(target.process);
        CloseHandle(target.process);
        CloseHandle(pipe->handle);
    }
    /* Closing the job ends whatever the child left running in it. */
    if (target.job != NULL)
        CloseHandle(target.job);
    if (pipe->overlapped.hEvent != NULL)
        CloseHandle(pipe->overlapped.hEvent);
    HeapFree(GetProcessHeap(), 0, pipe);
    return status;
}
