// Prints, as name=value lines, each with its target after a '#':
//   event_gap_ms         the longest time between two turns of a 1 ms timer while
//                        TTesk::Run runs a tool that is silent for 3 s
//   flood_event_gap_ms   the same while the tool floods its output with 100 MB
//   flood_mb_s           how fast that output went through meanwhile
// Each is the worst of a run whose output goes to a window and one whose output goes to
// nobody. Targets: event_gap_ms <= 50, flood_event_gap_ms <= 50. The tool is this
// program itself, started as "garvo sleep MS" or "garvo flood BYTES" from a temporary
// program folder. "bench_event_gap --short" runs each part briefly, only to show that it
// still works.
#include <QCoreApplication>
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

#include "platform/messages.h"
#include "client/u_tesk.h"
#include "client/u_toollog.h"
#include "jobs/u_jobs.h"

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

// The longest gap between timer turns during one run of the tool with `arguments`.
TGap LongestGap(const QString &folder, QObject *window, const QByteArray &arguments)
{
    // Logged, as the program's runs are.
    TJobHost host(nullptr);
    host.Log = &TToolLog::Session();
    auto tool = TTesk::Create("192.168.0.10", true, window, window ? Msg::WM_TRANSFER : 0,
                              folder, &host);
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
    tool->Run(arguments);
    gap.wallMs = clock.elapsed();
    gap.longestMs = qMax(gap.longestMs, gap.wallMs - last);
    ToolOutput.clear();
    return gap;
}

// The worse of a run to a window and one to nobody.
TGap WorstGap(const QString &folder, const QByteArray &arguments)
{
    QObject window;
    const TGap toWindow = LongestGap(folder, &window, arguments);
    const TGap toNobody = LongestGap(folder, nullptr, arguments);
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
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The runs' log goes to a profile of the benchmark's own, not the user's.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("profile")));
    if (!QFile::link(QCoreApplication::applicationFilePath(), folder + QStringLiteral("garvo"))) {
        std::fprintf(stderr, "cannot place the tool in %s\n", qPrintable(folder));
        return 1;
    }
    const int silentMs = brief ? 300 : 3000;
    const qint64 floodBytes = brief ? 10'000'000 : 100'000'000;
    const TGap silent = WorstGap(folder, "sleep " + QByteArray::number(silentMs));
    const TGap flood = WorstGap(folder, "flood " + QByteArray::number(floodBytes));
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
