#include "u_toolrun.h"

#include "bridge/runpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ToolRun {

namespace {

// What the worker may hold that the GUI thread has not taken yet (besides the batch the
// GUI thread is handing on); beyond it the worker waits, and the tool with it, as it
// would on a full pipe.
constexpr qsizetype MaxQueued = qsizetype(1) << 20;
// How long chunks are delivered back to back before pending events get their turn.
constexpr qint64 SliceMs = 20;
// How often a stop is asked again while the worker has not yet started the tool.
constexpr int StopRetryMs = 10;
// The local loop's exit code when the worker woke it; any other means the application
// told every loop to leave.
constexpr int WakeCode = 0x7A5C;

// Chunks as exec_cli delivered them: their bytes one after another, and each one's length.
struct TChunks {
    std::vector<char> bytes;
    std::vector<int32_t> lengths;
};

struct TChannel {
    std::mutex lock;
    // Signals room to the worker and new chunks or the end to a GUI thread waiting
    // without a loop.
    std::condition_variable changed;
    // What the worker has appended since the GUI thread last took it all.
    TChunks waiting;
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
    // Invoked by name, so the queued call is made and freed inside Qt alone, not through
    // a functor of ours shared by both threads.
    QMetaObject::invokeMethod(channel.loop, "exit", Qt::QueuedConnection, Q_ARG(int, WakeCode));
}

int RUNPIPE_CALL WorkerOutput(const char *bytes, int32_t length)
{
    TChannel &channel = *workerChannel;
    std::unique_lock guard(channel.lock);
    channel.changed.wait(guard, [&] { return qsizetype(channel.waiting.bytes.size()) < MaxQueued; });
    channel.waiting.bytes.insert(channel.waiting.bytes.end(), bytes, bytes + length);
    channel.waiting.lengths.push_back(length);
    // A GUI thread that waits without a loop is woken here; one with a loop by Wake.
    if (channel.waiting.lengths.size() == 1)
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

bool ToolEnded()
{
    return current && Finished(*current);
}

bool Stop()
{
    if (!current)
        return false;
    current->stopAsked = true;
    AskToolToEnd(*current);
    return true;
}

namespace {

// The plain synchronous run, where there is no event loop to keep turning.
int RunDirect(const QByteArray &program, const QByteArray &arguments, const QByteArray &folder,
              Output output, bool *stopped)
{
    directOutput = output;
    if (stopped)
        *stopped = false;
    return exec_cli(program.constData(), arguments.constData(), folder.constData(),
                    DirectOutput);
}

// The worker: runs the tool, then marks the channel finished and wakes the GUI thread.
std::thread StartWorker(TChannel &channel, const QByteArray &program, const QByteArray &arguments,
                        const QByteArray &folder)
{
    return std::thread([&channel, &program, &arguments, &folder] {
        workerChannel = &channel;
        const int status = exec_cli(program.constData(), arguments.constData(),
                                    folder.constData(), WorkerOutput);
        const std::lock_guard guard(channel.lock);
        channel.status = status;
        channel.finished = true;
        channel.changed.notify_all();
        Wake(channel);
    });
}

enum class TTaken { Chunks, Nothing, Finished };

// Takes every chunk that has arrived, in one hand-over: they replace what taken held,
// whose room the worker goes on with. Without a turning loop it waits for them here, and
// a stop is asked again from here since no timer turns.
TTaken TakeChunks(TChannel &channel, TChunks &taken, bool loopTurns)
{
    taken.bytes.clear();
    taken.lengths.clear();
    std::unique_lock guard(channel.lock);
    if (!loopTurns) {
        while (!channel.changed.wait_for(guard, std::chrono::milliseconds(StopRetryMs), [&] {
            return !channel.waiting.lengths.empty() || channel.finished;
        })) {
            if (!channel.stopReached)
                channel.stopReached = channel.signalled = exec_cli_stop() > 0;
        }
    }
    if (!channel.waiting.lengths.empty()) {
        std::swap(taken, channel.waiting);
        // The worker may be waiting for room.
        channel.changed.notify_all();
        return TTaken::Chunks;
    }
    channel.wakePosted = false;
    return channel.finished ? TTaken::Finished : TTaken::Nothing;
}

// Hands every chunk to output until the worker has finished, letting pending events in
// between slices and sleeping in the local loop while there is nothing to hand over.
// Once the application has told its loops to leave, a loop returns at once; the rest of
// the output is then awaited without one.
void DeliverUntilFinished(TChannel &channel, QEventLoop &loop, Output output, bool userInput)
{
    bool loopTurns = true;
    const QEventLoop::ProcessEventsFlags flags =
        userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    QElapsedTimer slice;
    slice.start();
    // Output handed over since events last had their turn: what it showed is drawn
    // before the run ends and its caller replaces it.
    bool unseen = false;
    TChunks chunks;
    for (;;) {
        const TTaken taken = TakeChunks(channel, chunks, loopTurns);
        if (taken == TTaken::Chunks) {
            const char *bytes = chunks.bytes.data();
            for (const int32_t length : chunks.lengths) {
                output(bytes, length);
                bytes += length;
                unseen = true;
                if (loopTurns && slice.hasExpired(SliceMs)) {
                    QCoreApplication::processEvents(flags);
                    slice.restart();
                    unseen = false;
                }
            }
            continue;
        }
        if (taken == TTaken::Finished) {
            if (loopTurns && unseen)
                QCoreApplication::processEvents(flags);
            return;
        }
        if (loopTurns && loop.exec(flags) != WakeCode) {
            // The application is leaving: the tool must not outlive it.
            loopTurns = false;
            channel.stopAsked = true;
            AskToolToEnd(channel);
        }
        slice.restart();
        unseen = false;
    }
}

// Makes the run reachable by Stop for as long as it lasts.
class TCurrentRun {
public:
    TCurrentRun(TChannel &channel, QTimer &retry)
    {
        current = &channel;
        stopRetry = &retry;
    }
    ~TCurrentRun()
    {
        current = nullptr;
        stopRetry = nullptr;
    }
    TCurrentRun(const TCurrentRun &) = delete;
    TCurrentRun &operator=(const TCurrentRun &) = delete;
};

} // namespace

int Execute(const QByteArray &program, const QByteArray &arguments, const QByteArray &folder,
            Output output, bool userInput, bool *stopped)
{
    const TInProgress scope;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return RunDirect(program, arguments, folder, output, stopped);

    TChannel channel;
    QEventLoop loop;
    channel.loop = &loop;
    QTimer retry;
    retry.setInterval(StopRetryMs);
    QObject::connect(&retry, &QTimer::timeout, [&channel] { AskToolToEnd(channel); });
    {
        const TCurrentRun reachable(channel, retry);
        std::thread worker = StartWorker(channel, program, arguments, folder);
        DeliverUntilFinished(channel, loop, output, userInput);
        worker.join();
    }
    // A tool that ended well before the stop reached it has done its work.
    if (stopped)
        *stopped = channel.signalled && channel.status != 0;
    return channel.status;
}

} // namespace ToolRun
