// Prints, as name=value lines, what the tool's log costs for a run's output handed over
// in the pipe's chunks of 1024 bytes (median of 5 each):
//   toollog_10mb_ms, toollog_100mb_ms    10 and 100 MB of short lines
//   toollog_progress_100mb_ms            100 MB of progress lines rewritten with CR
//   toollog_mb_s                         throughput for the 100 MB of lines
//   toollog_linear_ratio                 toollog_100mb_ms / toollog_10mb_ms
//   toollog_peak_kb                      the most a run's kept output ever held
//   toollog_kept_kb                      what a finished run keeps in memory
// and what the program's log costs at scale, with its window open as the user has it:
//   log_rss_added_mb        the process's resident size after 100 runs of 2 MiB each,
//                           above what it was before them
//   log_save_peak_added_mb  the peak resident size while Save... writes all of them,
//                           above what it was before the save
//   log_switch_ms           choosing another of these runs in the window until its text
//                           is laid out and painted (median of 21)
// each with its target and a baseline measured in the same run beside it.
// Targets: toollog_linear_ratio <= 12 (linear time), toollog_peak_kb <= 2 MiB + 64 KiB,
// toollog_kept_kb <= 1024, log_rss_added_mb <= 16, log_save_peak_added_mb <= 16,
// log_switch_ms <= 20; targets_met says whether all hold.
// Run: <build>/bench/bench_toollog [--short]   (--short: small sizes, to see it runs)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "jobs/f_Log.h"
#include "client/u_toollog.h"
#include "platform/widgets/fileedit.h"

namespace {

QByteArray Pattern(bool progress)
{
    QByteArray text;
    for (int i = 0; text.size() < 64 * 1024; ++i) {
        if (progress)
            text += QByteArray::number(i % 100).rightJustified(3, ' ') + "%, 12.5 MB/s, 00:42 left\r";
        else
            text += "line " + QByteArray::number(i) + " of the tool's output\n";
    }
    return text;
}

struct TResult {
    double ms = 0;
    qsizetype peak = 0;
    qsizetype kept = 0;
};

TResult Feed(qint64 total, bool progress, int rounds)
{
    const QByteArray pattern = Pattern(progress);
    std::vector<double> times;
    TResult result;
    for (int round = 0; round < rounds; ++round) {
        TToolLog log;
        const quint64 run = log.Begin("garvo", "bench", "/");
        qsizetype peak = 0;
        QObject::connect(&log, &TToolLog::OutputAdded, [&](quint64 n) {
            peak = std::max(peak, log.Find(n)->Output.capacity());
        });
        QElapsedTimer clock;
        clock.start();
        qint64 done = 0;
        qsizetype at = 0;
        while (done < total) {
            const qsizetype length = std::min<qsizetype>(1024, pattern.size() - at);
            log.Append(pattern.constData() + at, length);
            done += length;
            at = (at + length) % pattern.size();
        }
        log.End(run, 0, QString());
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        result.peak = std::max(result.peak, peak);
        result.kept = std::max(result.kept, log.Find(run)->Output.capacity());
    }
    std::sort(times.begin(), times.end());
    result.ms = times[times.size() / 2];
    return result;
}

// A figure of /proc/self/status in MiB.
double StatusMb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// The peak that VmHWM reports starts again from the present size.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One run as the tool's pipe hands it over, with the window catching up meanwhile.
void ToolRun(TToolLog &log, const QByteArray &pattern, qint64 total)
{
    const quint64 run = log.Begin("garvo", "bench", "/");
    qsizetype at = 0;
    for (qint64 done = 0; done < total;) {
        const qsizetype length = std::min<qsizetype>(1024, pattern.size() - at);
        log.Append(pattern.constData() + at, length);
        done += length;
        at = (at + length) % pattern.size();
        if (done % (256 * 1024) == 0)
            QCoreApplication::processEvents();
    }
    log.End(run, 0, QString());
    QCoreApplication::processEvents();
}

// Median time from choosing a run in the list until its text is painted, between runs
// far apart in the list.
double SwitchMs(TfLog &window, int first, int second)
{
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QTreeWidgetItem *item = window.lv_runs->topLevelItem(i % 2 ? first : second);
        QElapsedTimer clock;
        clock.start();
        window.lv_runs->setCurrentItem(item);
        window.repaint();
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct TScale {
    double rssBefore = 0, rssAdded = 0, keptMb = 0;
    double savePeakAdded = 0, savedMb = 0;
    double switchMs = 0, smallSwitchMs = 0;
};

TScale AtScale(int runs, qint64 perRun)
{
    TScale scale;
    QTemporaryDir folder;
    TToolLog &log = TToolLog::Session();
    log.SetFile(folder.filePath(QStringLiteral("garvo_gui.log")));
    TfLog window(log);
    const QByteArray pattern = Pattern(false);
    ToolRun(log, "a short run\n", 12);
    ToolRun(log, "another short run\n", 18);
    window.ShowRun(0);
    QCoreApplication::processEvents();
    scale.smallSwitchMs = SwitchMs(window, 0, 1);

    scale.rssBefore = StatusMb("VmRSS");
    for (int i = 0; i < runs; ++i)
        ToolRun(log, pattern, perRun);
    window.ShowRun(0);
    QCoreApplication::processEvents();
    scale.rssAdded = StatusMb("VmRSS") - scale.rssBefore;
    for (const TToolRun &run : log.Runs())
        scale.keptMb += double(run.Kept) / (1024.0 * 1024.0);

    scale.switchMs = SwitchMs(window, 0, runs / 2);

    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    BrowseDialog::SetHook([&](QWidget *, const BrowseDialog::Request &) { return saved; });
    ResetPeak();
    const double beforeSave = StatusMb("VmRSS");
    window.pb_logsave->click();
    scale.savePeakAdded = StatusMb("VmHWM") - beforeSave;
    scale.savedMb = double(QFile(saved).size()) / (1024.0 * 1024.0);
    BrowseDialog::SetHook({});
    log.SetFile(QString());
    log.Clear();
    return scale;
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 mb = 1000 * 1000;
    const int rounds = quick ? 1 : 5;
    const TResult ten = Feed(quick ? mb : 10 * mb, false, rounds);
    const TResult hundred = Feed(quick ? 10 * mb : 100 * mb, false, rounds);
    const TResult progress = Feed(quick ? 10 * mb : 100 * mb, true, rounds);
    const double ratio = hundred.ms / std::max(ten.ms, 0.001);
    const qsizetype peak = std::max({ten.peak, hundred.peak, progress.peak});
    const qsizetype kept = std::max({ten.kept, hundred.kept, progress.kept});
    std::printf("toollog_10mb_ms=%.1f\n", ten.ms);
    std::printf("toollog_100mb_ms=%.1f\n", hundred.ms);
    std::printf("toollog_progress_100mb_ms=%.1f\n", progress.ms);
    std::printf("toollog_mb_s=%.0f\n", (quick ? 10.0 : 100.0) / (hundred.ms / 1000.0));
    std::printf("toollog_linear_ratio=%.2f\n", ratio);
    std::printf("toollog_peak_kb=%lld\n", static_cast<long long>(peak / 1024));
    std::printf("toollog_kept_kb=%lld\n", static_cast<long long>(kept / 1024));

    const TScale scale = AtScale(quick ? 5 : 100, quick ? 256 * 1024 : 2 * 1024 * 1024);
    std::printf("log_rss_added_mb=%.1f   # target <= 16; baseline: rss_before_mb=%.1f, "
                "output_kept_mb=%.1f\n", scale.rssAdded, scale.rssBefore, scale.keptMb);
    std::printf("log_save_peak_added_mb=%.1f   # target <= 16; baseline: saved_file_mb=%.1f\n",
                scale.savePeakAdded, scale.savedMb);
    std::printf("log_switch_ms=%.1f   # target <= 20; baseline: two short runs %.1f ms\n",
                scale.switchMs, scale.smallSwitchMs);
    const bool met = ratio <= 12 && peak <= 2 * TToolLog::MaxOutput + 64 * 1024
        && kept <= TToolLog::MaxOutput && scale.rssAdded <= 16 && scale.savePeakAdded <= 16
        && scale.switchMs <= 20;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
