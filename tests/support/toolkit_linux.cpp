// Running the tool on POSIX: exact argument bytes, one pipe for output and error.
#include "tests/support/toolkit.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts a child program with posix_spawn and gathers what it prints, both for a tool that runs in
// the background and for World::RunProgram. Spawn returns a process id and hands over the read end
// of the output pipe. Running pulls the output in pieces through ReadSome, and Finish drains the
// rest before it collects the exit status. A process id above zero means the child still has to be
// waited for, and a descriptor of -1 means there is nothing left to read.
extern char **environ;

namespace ToolKit {
namespace {

// A stuck tool fails its test instead of hanging the suite.
constexpr int kPatienceMs = 120000;

// Spawns program with args (exact bytes), output and error into one pipe, no input.
int Spawn(const QByteArray &program, const QList<QByteArray> &args, const QByteArray &sim, int *readFd,
          const QByteArray &cwd = {})
{
    int fds[2];
    // Both ends close on exec, so the child does not inherit them by these numbers. The copies
    // made below on 1 and 2 lack that flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // envp will hold bare pointers into these byte arrays, so they must stay alive and unchanged
    // until posix_spawn has returned.
    std::vector<QByteArray> envStore;
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("GARVO_SIM=") && !entry.startsWith("GARVO_REAL_DRIVES="))
            envStore.push_back(entry);
    }
    envStore.push_back("GARVO_SIM=" + sim);
    envStore.push_back("GARVO_REAL_DRIVES=0"); // the machine's own drives stay out of it
    std::vector<char *> envp;
    for (QByteArray &entry : envStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    QList<QByteArray> argStore = args;
    argStore.prepend(program);
    std::vector<char *> argv;
    for (QByteArray &arg : argStore)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    // The parent must also give up its write end, or reading would never reach end of file after
    // the child is gone.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    *readFd = fds[0];
    return pid;
}

} // namespace


struct Running::Child {
    int pid = -1;
    int fd = -1;
};

Running::Running(const QList<QByteArray> &args, const QByteArray &sim, const QByteArray &cwd)
    : child_(std::make_unique<Child>())
{
    child_->pid = Spawn(QFile::encodeName(StandIn()), args, sim, &child_->fd, cwd);
}

Running::~Running()
{
    if (child_->pid > 0) {
        ::kill(child_->pid, SIGKILL);
        ::waitpid(child_->pid, nullptr, 0);
    }
    if (child_->fd >= 0)
        ::close(child_->fd);
}

bool Running::ReadSome()
{
    if (child_->fd < 0)
        return false;
    pollfd p{child_->fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kPatienceMs);
    if (ready <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(child_->fd, buffer, sizeof buffer);
    if (n <= 0) {
        ::close(child_->fd);
        child_->fd = -1;
        return false;
    }
    output_.append(buffer, static_cast<qsizetype>(n));
    return true;
}

void Running::Signal(int signal)
{
    // The check matters: kill with a pid of -1, the value after Finish or a failed start, would
    // signal every process this user may signal.
    if (child_->pid > 0)
        ::kill(child_->pid, signal);
}

Result Running::Finish()
{
    Result result;
    if (child_->pid <= 0)
        return result;
    // Reading comes before waiting, because a child that fills the pipe blocks in its write and
    // would never exit.
    while (ReadSome()) {
    }
    int status = 0;
    // A death by signal is reported as a shell does it: SIGINT, number 2, gives 130.
    if (::waitpid(child_->pid, &status, 0) == child_->pid)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    child_->pid = -1;
    result.output = output_;
    return result;
}

Result World::RunProgram(const QString &program, const QList<QByteArray> &args,
                         const QList<QByteArray> &env) const
{
    QList<QByteArray> all = args;
    int fd = -1;
    std::vector<QByteArray> saved;
    // Spawn copies this process's environment, so the extra variables are set here just for the
    // start. The cut is at the first equals sign: A=b=c sets A to b=c.
    for (const QByteArray &entry : env) {
        const qsizetype eq = entry.indexOf('=');
        saved.push_back(entry.left(eq));
        qputenv(entry.left(eq).constData(), entry.mid(eq + 1));
    }
    const int pid = Spawn(QFile::encodeName(program), all, sim(), &fd, QFile::encodeName(dir_.path()));
    for (const QByteArray &name : saved)
        qunsetenv(name.constData());
    Result result;
    if (pid < 0)
        return result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<qsizetype>(n));
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace ToolKit
