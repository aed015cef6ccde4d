// Prints, as name=value lines:
//   event_gap_ms   the longest time between two turns of a 1 ms timer while TTesk::Run
//                  runs a tool that is silent for 3 s (worst of a run whose output goes to
//                  a window and one whose output goes to nobody)
// Target: event_gap_ms <= 50. The tool is this program itself, started as "garvo sleep MS"
// from a temporary program folder.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "messages.h"
#include "u_tesk.h"

namespace {

constexpr int SilentMs = 3000;

// The longest gap between timer turns during one run.
qint64 LongestGap(const QString &folder, QObject *window)
{
    auto tool = TTesk::Create("192.168.0.10", true, window, window ? Msg::WM_TRANSFER : 0,
                              folder);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    clock.start();
    ticker.start();
    tool->Run("sleep " + QByteArray::number(SilentMs));
    longest = qMax(longest, clock.elapsed() - last);
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (!QFile::link(QCoreApplication::applicationFilePath(), folder + QStringLiteral("garvo"))) {
        std::fprintf(stderr, "cannot place the tool in %s\n", qPrintable(folder));
        return 1;
    }
    QObject window;
    const qint64 toWindow = LongestGap(folder, &window);
    const qint64 toNobody = LongestGap(folder, nullptr);
    std::printf("event_gap_ms=%lld\n", static_cast<long long>(qMax(toWindow, toNobody)));
    std::printf("event_gap_target_ms=50\n");
    return 0;
}
