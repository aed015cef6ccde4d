#include "u_toolrun.h"

#include "runpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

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
};

thread_local TChannel *workerChannel = nullptr;
thread_local Output directOutput = nullptr;
bool inProgress = false;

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

int Execute(const QByteArray &program, const QByteArray &arguments, const QByteArray &folder,
            Output output, bool userInput)
{
    const TInProgress scope;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        // No event loop to keep turning: the plain synchronous run.
        directOutput = output;
        return exec_cli(program.constData(), arguments.constData(), folder.constData(),
                        DirectOutput);
    }

    TChannel channel;
    QEventLoop loop;
    channel.loop = &loop;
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
            if (!loopTurns)
                channel.changed.wait(guard, [&] { return !channel.chunks.empty() || channel.finished; });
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
        if (loop.exec(flags) != WakeCode)
            loopTurns = false;
        slice.restart();
    }
    worker.join();
    return channel.status;
}

} // namespace ToolRun
