// The tool's output on its way to what the user sees: the program's own windows, made as
// at start-up, a job started at once, and the status window shown while the tool runs.
// Prints, as name=value lines, each with its baseline and target:
//   status_window_mb_s    progress lines as fast as the pipe takes them (100 MB; 10 MB on
//                         Windows), WM_STARTJOB until the run has ended (median of 5)
//   cat_mb_s              Linux: the same tool piped into `cat > /dev/null`
//   file_mb_s             Windows: the same tool writing the same bytes into a file
//   status_window_ratio   Linux: status_window_mb_s / cat_mb_s, target >= 0.7
//                         Windows: wall time against the file's, target <= 3
//   progress_latency_ms   a progress line every 10 ms: the longest time from the tool's
//                         writing it to the status window drawn showing it; target <= 5
//   progress_missed       lines of those never drawn; target 0
//   final_shown           "100%" was drawn before the run's end replaced it; target yes
// The two sides of each comparison take turns, so a slow moment of the machine falls on
// both. The tool is bench/flood_child, placed as the program folder's tool.
// Usage: bench_status_window [--short]   (--short: one round of a tenth, to see it runs)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dialogs.h"
#include "jobs/f_Status.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "shell/u_windows.h"
#include "platform/widgets/progressfill.h"

extern "C" {
#include "monotonic.h"
}

namespace {

#if defined(_WIN32)
const bool kWindows = true;
const char *const kChild = "flood_child.exe";
const char *const kTool = "garvo.exe";
#else
const bool kWindows = false;
const char *const kChild = "flood_child";
const char *const kTool = "garvo";
#endif

void Fail(const QString &what)
{
    std::fprintf(stderr, "bench_status_window: %s\n", qPrintable(what));
    std::exit(1);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the user sees of the progress line: every caption p_status was drawn with, and
// when.
class TDrawnCaptions : public QObject {
public:
    explicit TDrawnCaptions(TProgressFill *fill) : fill_(fill) { fill->installEventFilter(this); }
    ~TDrawnCaptions() override { fill_->removeEventFilter(this); }

    struct TDrawn {
        QString caption;
        qint64 ns;
    };
    std::vector<TDrawn> drawn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != fill_ || event->type() != QEvent::Paint)
            return false;
        static_cast<QObject *>(fill_)->event(event);
        drawn.push_back({fill_->Caption(), MonotonicNs()});
        return true;
    }

private:
    TProgressFill *const fill_;
};

class TBench {
public:
    TBench()
    {
        if (!dir_.isValid())
            Fail(QStringLiteral("no temporary folder"));
        const QString bench = QCoreApplication::applicationDirPath();
        const QDir bundle(QStringLiteral(GARVO_BUNDLE));
        for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
            QFile::copy(bundle.filePath(name), dir_.filePath(name));
        child_ = bench + QLatin1Char('/') + QLatin1String(kChild);
        if (!QFile::copy(child_, dir_.filePath(QLatin1String(kTool))))
            Fail(QStringLiteral("cannot place the tool ") + child_);
        QFile::setPermissions(dir_.filePath(QLatin1String(kTool)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The runs' log and settings stay in the benchmark's own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("profile"))));
        Paths::SetProgramFolderOverride(dir_.path() + QLatin1Char('/'));
        CreateMainWindow();
        CreateWindows();
        fStatus->ResultHoldMs = 0;
    }
    ~TBench() { DestroyWindows(); }

    // One job started at once, as a window starts it; wall time in ms until the run ended.
    double RunJob(const QByteArray &arguments)
    {
        auto tool = TTesk::Create("192.168.0.10", true, fStatus, Msg::WM_TRANSFER,
                                  ToolPath::Folder(), fStatus);
        fStatus->StatusText = QStringLiteral("Install Flood Game");
        fStatus->ImmediateJob = arguments;
        QEventLoop loop;
        const auto ended = QObject::connect(fStatus, &TfStatus::RunEnded, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        Msg::PostMessage(fStatus, Msg::WM_STARTJOB);
        loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(ended);
        if (!fStatus->CurrentTool || fStatus->CurrentTool->LastStatus != 0)
            Fail(QStringLiteral("the tool failed: ") + QString::fromLatin1(arguments));
        if (!boxes_.Records().isEmpty())
            Fail(QStringLiteral("a box was shown: ") + boxes_.Records().first().text);
        return ms;
    }

    // The same tool with its output into `cat > /dev/null`, or on Windows into a file.
    double Baseline(qint64 bytes)
    {
        QElapsedTimer clock;
        clock.start();
        QProcess tool;
        const QStringList lines = {QStringLiteral("lines"), QString::number(bytes)};
        bool ran = false;
        if (kWindows) {
            tool.start(child_, lines + QStringList{dir_.filePath(QStringLiteral("flood.out"))});
            ran = tool.waitForFinished(-1);
        } else {
            QProcess cat;
            tool.setStandardOutputProcess(&cat);
            cat.setStandardOutputFile(QProcess::nullDevice());
            cat.start(QStringLiteral("cat"), QStringList());
            tool.start(child_, lines);
            ran = tool.waitForFinished(-1) && cat.waitForFinished(-1) && cat.exitCode() == 0;
        }
        if (!ran || tool.exitCode() != 0)
            Fail(QStringLiteral("the tool failed on its own"));
        return double(clock.nsecsElapsed()) / 1e6;
    }

    struct TTicks {
        double longestMs = 0;
        int missed = 0;
        bool finalShown = false;
    };

    TTicks Ticks(int count)
    {
        TDrawnCaptions captions(fStatus->p_status);
        // The caption the run's end leaves; "100%" must have been drawn before it.
        RunJob("ticks " + QByteArray::number(count) + " 10");
        TTicks ticks;
        std::vector<bool> seen(size_t(count), false);
        for (const TDrawnCaptions::TDrawn &drawn : captions.drawn) {
            const qsizetype tick = drawn.caption.indexOf(QStringLiteral(" tick "));
            const qsizetype at = drawn.caption.indexOf(QStringLiteral(" t="));
            if (tick < 0 || at < 0)
                continue;
            const int k = drawn.caption.mid(tick + 6, at - tick - 6).toInt();
            if (k < 0 || k >= count || seen[size_t(k)])
                continue;
            seen[size_t(k)] = true;
            const qint64 written = drawn.caption.mid(at + 3).toLongLong();
            ticks.longestMs = std::max(ticks.longestMs, double(drawn.ns - written) / 1e6);
            if (drawn.caption.startsWith(QStringLiteral("100%")))
                ticks.finalShown = true;
        }
        ticks.missed = int(std::count(seen.begin(), seen.end(), false));
        return ticks;
    }

private:
    QTemporaryDir dir_;
    QString child_;
    Dialogs::Recorder boxes_;
    Shutdown::Recorder shutdown_;
};

} // namespace

int main(int argc, char **argv)
{
    const bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    QApplication app(argc, argv);
    TBench bench;
    const qint64 bytes = (kWindows ? 10'000'000 : 100'000'000) / (brief ? 10 : 1);
    const int rounds = brief ? 1 : 5;
    const QByteArray job = "lines " + QByteArray::number(bytes);
    std::vector<double> window, baseline;
    // One of each first, unmeasured, so that neither pays for a cold cache alone.
    for (int round = -1; round < rounds; ++round) {
        const double w = bench.RunJob(job);
        const double b = bench.Baseline(bytes);
        if (round >= 0) {
            window.push_back(w);
            baseline.push_back(b);
        }
    }
    const TBench::TTicks ticks = bench.Ticks(brief ? 20 : 200);

    const double windowMs = Median(window), baselineMs = Median(baseline);
    const double windowMbS = double(bytes) / 1e3 / windowMs;
    const double baselineMbS = double(bytes) / 1e3 / baselineMs;
    std::printf("bytes=%lld\n", static_cast<long long>(bytes));
    std::printf("status_window_mb_s=%.1f   # baseline: %s\n", windowMbS,
                kWindows ? "file_mb_s" : "cat_mb_s");
    std::printf("%s=%.1f\n", kWindows ? "file_mb_s" : "cat_mb_s", baselineMbS);
    bool met = false;
    if (kWindows) {
        const double ratio = windowMs / baselineMs;
        std::printf("status_window_ratio=%.2f   # wall time against the file's; target <= 3\n", ratio);
        met = ratio <= 3;
    } else {
        const double ratio = windowMbS / baselineMbS;
        std::printf("status_window_ratio=%.2f   # target >= 0.7\n", ratio);
        met = ratio >= 0.7;
    }
    std::printf("progress_latency_ms=%.1f   # target <= 5\n", ticks.longestMs);
    std::printf("progress_missed=%d   # target 0\n", ticks.missed);
    std::printf("final_shown=%s   # target yes\n", ticks.finalShown ? "yes" : "no");
    met = met && ticks.longestMs <= 5 && ticks.missed == 0 && ticks.finalShown;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
