#include "u_toolrun.h"

#include "runpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ToolRun {

namespace {

// What the worker may hold ahead of the GUI thread; beyond it the worker waits, and the
// tool with it, as it would on a full pipe.
constexpr qsizetype MaxQueued = qsizetype(1) << 20;
// How long chunks are delivered back to back before pending events get their turn.
constexpr qint64 SliceMs = 20;
// How often a stop is asked again while the worker has not yet started the tool.
constexpr int StopRetryMs = 10;
// The local loop's exit code when the worker woke it; any other means the application
// told every loop to leave.
constexpr int WakeCode = 0x7A5C;

struct TChannel {
    std::mutex lock;
    // Signals room to the worker and new chunks or the end to a GUI thread waiting
    // without a loop.
    std::condition_variable changed;
    std::deque<QByteArray> chunks;
    qsizetype queued = 0;
    bool wakePosted = false;
    bool finished = false;
    int status = -1;
    QEventLoop *loop = nullptr;
    // GUI thread only.
    bool stopAsked = false;
    bool stopReached = false;  // asked of the tool, or no longer needed
    bool signalled = false;    // the tool itself was asked to end
};

thread_local TChannel *workerChannel = nullptr;
thread_local Output directOutput = nullptr;
bool inProgress = false;
TChannel *current = nullptr;
QTimer *stopRetry = nullptr;

bool Finished(TChannel &channel)
{
    const std::lock_guard guard(channel.lock);
    return channel.finished;
}

// A stop that comes before the worker has started the tool reaches nobody; it is asked
// again until it reaches the tool or the run is over.
void AskToolToEnd(TChannel &channel)
{
    if (channel.stopReached)
        return;
    channel.signalled = exec_cli_stop() > 0;
    if (channel.signalled || Finished(channel)) {
        channel.stopReached = true;
        if (stopRetry)
            stopRetry->stop();
    } else if (stopRetry && !stopRetry->isActive()) {
        stopRetry->start();
    }
}

// Called with the lock held. One wake-up at a time is enough: the GUI thread takes every
// chunk that is waiting before it sleeps again.
void Wake(TChannel &channel)
{
    if (channel.wakePosted)
        return;
    channel.wakePosted = true;
    QEventLoop *loop = channel.loop;
    QMetaObject::invokeMethod(loop, [loop] { loop->exit(WakeCode); }, Qt::QueuedConnection);
}

int RUNPIPE_CALL WorkerOutput(const char *bytes, int32_t length)
{
    TChannel &channel = *workerChannel;
    std::unique_lock guard(channel.lock);
    channel.changed.wait(guard, [&] { return channel.queued < MaxQueued; });
    channel.chunks.emplace_back(bytes, length);
    channel.queued += length;
    channel.changed.notify_all();
    Wake(channel);
    return 0;
}

int RUNPIPE_CALL DirectOutput(const char *bytes, int32_t length)
{
    return directOutput(bytes, length);
}

struct TInProgress {
    TInProgress() { inProgress = true; }
    ~TInProgress() { inProgress = false; }
    TInProgress(const TInProgress &) = delete;
    TInProgress &operator=(const TInProgress &) = delete;
};

} // namespace

bool InProgress()
{
    return inProgress;
}

bool Stop()
{
    if (!current)
        return false;
    current->stopAsked = true;
    AskToolToEnd(*current);
    return true;
}

int Execute(const QByteArray &program, const QByteArray &arguments, const QByteArray &folder,
            Output output, bool userInput, bool *stopped)
{
    const TInProgress scope;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No event loop to keep turning: the plain synchronous run.
        directOutput = output;
        if (stopped)
            *stopped = false;
        return exec_cli(program.constData(), arguments.constData(), folder.constData(),
                        DirectOutput);
    }

    TChannel channel;
    QEventLoop loop;
    channel.loop = &loop;
    QTimer retry;
    retry.setInterval(StopRetryMs);
    QObject::connect(&retry, &QTimer::timeout, [&channel] { AskToolToEnd(channel); });
    current = &channel;
    stopRetry = &retry;
    std::thread worker([&] {
        workerChannel = &channel;
        const int status = exec_cli(program.constData(), arguments.constData(),
                                    folder.constData(), WorkerOutput);
        const std::lock_guard guard(channel.lock);
        channel.status = status;
        channel.finished = true;
        channel.changed.notify_all();
        Wake(channel);
    });

    // Once the application has told its loops to leave, a loop returns at once; the rest
    // of the output is then awaited without one.
    bool loopTurns = true;
    const QEventLoop::ProcessEventsFlags flags =
        userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        QByteArray chunk;
        bool have = false;
        bool done = false;
        {
            std::unique_lock guard(channel.lock);
            if (!loopTurns) {
                // No timer turns now: the stop is asked again from here.
                while (!channel.changed.wait_for(guard, std::chrono::milliseconds(StopRetryMs), [&] {
                    return !channel.chunks.empty() || channel.finished;
                })) {
                    if (!channel.stopReached)
                        channel.stopReached = channel.signalled = exec_cli_stop() > 0;
                }
            }
            if (!channel.chunks.empty()) {
                chunk = std::move(channel.chunks.front());
                channel.chunks.pop_front();
                channel.queued -= chunk.size();
                channel.changed.notify_all();
                have = true;
            } else {
                channel.wakePosted = false;
                done = channel.finished;
            }
        }
        if (have) {
            output(chunk.constData(), static_cast<int32_t>(chunk.size()));
            if (loopTurns && slice.hasExpired(SliceMs)) {
                QCoreApplication::processEvents(flags);
                slice.restart();
            }
            continue;
        }
        if (done)
            break;
        if (loopTurns && loop.exec(flags) != WakeCode) {
            // The application is leaving: the tool must not outlive it.
            loopTurns = false;
            channel.stopAsked = true;
            AskToolToEnd(channel);
        }
        slice.restart();
    }
    worker.join();
    current = nullptr;
    stopRetry = nullptr;
    // A tool that ended well before the stop reached it has done its work.
    if (stopped)
        *stopped = channel.signalled && channel.status != 0;
    return channel.status;
}

} // namespace ToolRun
