// Prints, as name=value lines, each with its target after a '#':
//   event_gap_ms         the longest time between two turns of a 1 ms timer while a tool
//                        runs that is silent for 3 s
//   flood_event_gap_ms   the same while the tool floods its output with 100 MB
//   flood_mb_s           how fast that output went through meanwhile
// Each is the worst of a job that the program's own status window runs (its windows made
// as at start-up, the status window shown) and a TTesk::Run whose output goes to nobody.
// Targets: event_gap_ms <= 50, flood_event_gap_ms <= 50. The tool is this program itself,
// started as "garvo sleep MS" or "garvo flood BYTES" from a temporary program folder.
// "bench_event_gap --short" runs each part briefly, only to show that it still works.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "client/u_tesk.h"
#include "client/u_toollog.h"
#include "jobs/f_Status.h"
#include "jobs/u_jobs.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "shell/u_windows.h"

namespace {

int Flood(long long count)
{
    static char block[65536];
    std::memset(block, 'x', sizeof block);
    while (count > 0) {
        const size_t size = count < qint64(sizeof block) ? size_t(count) : sizeof block;
        if (std::fwrite(block, 1, size, stdout) != size)
            return 1;
        count -= qint64(size);
    }
    return 0;
}

struct TGap {
    qint64 longestMs = 0;
    qint64 wallMs = 0;
};

// The longest gap between timer turns while run() runs the tool.
template <typename Run>
TGap LongestGap(Run run)
{
    QElapsedTimer clock;
    qint64 last = 0;
    TGap gap;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gap.longestMs = qMax(gap.longestMs, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    run();
    gap.wallMs = clock.elapsed();
    gap.longestMs = qMax(gap.longestMs, gap.wallMs - last);
    ToolOutput.clear();
    return gap;
}

// A job started at once in the status window, as a window starts one.
void RunJob(const QString &folder, const QByteArray &arguments)
{
    auto tool = TTesk::Create("192.168.0.10", true, fStatus, Msg::WM_TRANSFER, folder, fStatus);
    fStatus->StatusText = QStringLiteral("Install Flood Game");
    fStatus->ImmediateJob = arguments;
    QEventLoop loop;
    const auto ended = QObject::connect(fStatus, &TfStatus::RunEnded, &loop, &QEventLoop::quit);
    Msg::PostMessage(fStatus, Msg::WM_STARTJOB);
    loop.exec();
    QObject::disconnect(ended);
}

// The worse of a job in the status window and a run whose output goes to nobody.
TGap WorstGap(const QString &folder, const QByteArray &arguments)
{
    const TGap toWindow = LongestGap([&] { RunJob(folder, arguments); });
    const TGap toNobody = LongestGap([&] {
        // Logged, as the program's runs are.
        TJobHost host(nullptr);
        host.Log = &TToolLog::Session();
        TTesk::Create("192.168.0.10", true, nullptr, 0, folder, &host)->Run(arguments);
    });
    return {qMax(toWindow.longestMs, toNobody.longestMs), qMax(toWindow.wallMs, toNobody.wallMs)};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "flood") == 0)
        return Flood(std::atoll(argv[2]));
    const bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The runs' log goes to a profile of the benchmark's own, not the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("profile")));
    if (!QFile::link(QCoreApplication::applicationFilePath(), folder + QStringLiteral("garvo"))) {
        std::fprintf(stderr, "cannot place the tool in %s\n", qPrintable(folder));
        return 1;
    }
    const Dialogs::Recorder boxes;
    const Shutdown::Recorder shutdown;
    Paths::SetProgramFolderOverride(folder);
    CreateMainWindow();
    CreateWindows();
    fStatus->ResultHoldMs = 0;
    const int silentMs = brief ? 300 : 3000;
    const qint64 floodBytes = brief ? 10'000'000 : 100'000'000;
    const TGap silent = WorstGap(folder, "sleep " + QByteArray::number(silentMs));
    const TGap flood = WorstGap(folder, "flood " + QByteArray::number(floodBytes));
    DestroyWindows();
    if (!boxes.Records().isEmpty()) {
        std::fprintf(stderr, "bench_event_gap: a box was shown: %s\n",
                     qPrintable(boxes.Records().first().text));
        return 1;
    }
    if (silent.wallMs < silentMs) {
        std::fprintf(stderr, "bench_event_gap: the silent tool did not run\n");
        return 1;
    }
    std::printf("event_gap_ms=%lld # target <= 50\n", static_cast<long long>(silent.longestMs));
    std::printf("flood_event_gap_ms=%lld # target <= 50\n",
                static_cast<long long>(flood.longestMs));
    std::printf("flood_mb_s=%.1f # how fast the flood went through meanwhile\n",
                double(floodBytes) / 1e6 / (double(qMax<qint64>(flood.wallMs, 1)) / 1e3));
    std::printf("targets_met=%s\n", silent.longestMs <= 50 && flood.longestMs <= 50 ? "yes" : "no");
    return 0;
}
