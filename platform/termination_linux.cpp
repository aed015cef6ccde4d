/*
 * A signal becomes an event: the handler writes a byte into a pipe, whose notifier then ends the
 * event loop with code 0.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Termination {

namespace {

int wakeUp[2] = {-1, -1};

// Only what is safe in a signal handler: one byte down a pipe.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
}

} // namespace

void QuitOnRequest()
{
    // Non-blocking, so that a full pipe cannot stall the handler and the draining read below ends
    // once the pipe is empty.
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

int EndingSignal(int exitStatus)
{
    // 143 gives 15 (SIGTERM); 128 and 193 lie just outside the range and give 0.
    return exitStatus > 128 && exitStatus <= 128 + 64 ? exitStatus - 128 : 0;
}

} // namespace Termination
