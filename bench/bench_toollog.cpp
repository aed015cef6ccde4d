// Prints, as name=value lines, what the tool's log costs for a run's output handed over
// in the pipe's chunks of 1024 bytes (median of 5 each):
//   toollog_10mb_ms, toollog_100mb_ms    10 and 100 MB of short lines
//   toollog_progress_100mb_ms            100 MB of progress lines rewritten with CR
//   toollog_mb_s                         throughput for the 100 MB of lines
//   toollog_linear_ratio                 toollog_100mb_ms / toollog_10mb_ms
//   toollog_peak_kb                      the most a run's kept output ever held
//   toollog_kept_kb                      what a finished run keeps
// Targets: toollog_linear_ratio <= 12 (linear time), toollog_peak_kb <= 2 MiB + 64 KiB,
// toollog_kept_kb <= 1024; targets_met says whether all hold.
// Run: <build>/bench/bench_toollog
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "u_toollog.h"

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

TResult Feed(qint64 total, bool progress)
{
    const QByteArray pattern = Pattern(progress);
    std::vector<double> times;
    TResult result;
    for (int round = 0; round < 5; ++round) {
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mb = 1000 * 1000;
    const TResult ten = Feed(10 * mb, false);
    const TResult hundred = Feed(100 * mb, false);
    const TResult progress = Feed(100 * mb, true);
    const double ratio = hundred.ms / std::max(ten.ms, 0.001);
    const qsizetype peak = std::max({ten.peak, hundred.peak, progress.peak});
    const qsizetype kept = std::max({ten.kept, hundred.kept, progress.kept});
    std::printf("toollog_10mb_ms=%.1f\n", ten.ms);
    std::printf("toollog_100mb_ms=%.1f\n", hundred.ms);
    std::printf("toollog_progress_100mb_ms=%.1f\n", progress.ms);
    std::printf("toollog_mb_s=%.0f\n", 100.0 / (hundred.ms / 1000.0));
    std::printf("toollog_linear_ratio=%.2f\n", ratio);
    std::printf("toollog_peak_kb=%lld\n", static_cast<long long>(peak / 1024));
    std::printf("toollog_kept_kb=%lld\n", static_cast<long long>(kept / 1024));
    const bool met = ratio <= 12 && peak <= 2 * TToolLog::MaxOutput + 64 * 1024
        && kept <= TToolLog::MaxOutput;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
