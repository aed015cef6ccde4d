// The PS2 window's image list of a console holding 100,000 images against the tool's own
// listing. Prints name=value lines, each with its target and baseline:
//   tool_listing_100k_ms   garvo tesk_toc of the console into /dev/null (median)
//   listing_100k_ms        a click on Read TOC until the list is filled, offscreen, the
//                          program's own windows (median; the two take turns)
//                          target <= 1.2 * tool_listing_100k_ms
//   tool_listing_rss_mb    the tool's peak resident size while it lists them
//   listing_rss_added_mb   what the listing added to the program's peak, in a fresh process
//                          target <= 2 * tool_listing_rss_mb
//   sort_100k_ms           the slowest sort of the list by a column, up and down, until the
//                          list has been laid out and drawn again; target <= 100
//   filter_100k_ms         the slowest keystroke in the filter field, typing and erasing,
//                          until the list has been drawn again; target <= 50
//   targets_met            yes when every target holds
// Run: <build>/bench/bench_listing [--short]; --short lists 2,000 images once, to see that
// the benchmark still runs ("bench_listing rss N" is its own child).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "platform/dialogs.h"
#include "ps2work/f_PS2PC.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "client/u_tocmodel.h"
#include "shell/u_windows.h"

extern char **environ;

namespace {

const char *const kConsole = "192.168.0.10";

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_listing: %s\n", what);
    std::exit(1);
}

// A program folder like the bundle (the stand-in as the tool, the language files) whose
// console holds `images` images. The records are written as the tool stores them; making
// each by a copy would take longer than everything measured.
class World {
public:
    explicit World(int images)
    {
        if (!dir_.isValid())
            Fail("no temporary folder");
        const QDir bundle(QStringLiteral(GARVO_BUNDLE));
        for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
            QFile::copy(bundle.filePath(name), dir_.filePath(name));
        if (!QFile::copy(bundle.filePath(QStringLiteral("garvo-standin")), Tool()))
            Fail("cannot copy the stand-in tool");
        qputenv("GARVO_SIM", dir_.filePath(QStringLiteral("sim")).toLocal8Bit());
        qputenv("GARVO_REAL_DRIVES", "0");
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("profile")).toLocal8Bit());
        if (QProcess::execute(Tool(), {QStringLiteral("sim_console"), QString::fromLatin1(kConsole),
                                       QStringLiteral("16000000")})
            != 0)
            Fail("sim_console failed");
        const QString folder = dir_.filePath(QStringLiteral("sim/consoles/") + QLatin1String(kConsole)
                                             + QStringLiteral("/images/"));
        for (int i = 1; i <= images; ++i)
            WriteImage(folder, i);
        Paths::SetProgramFolderOverride(dir_.path() + QLatin1Char('/'));
    }

    QString Tool() const { return dir_.filePath(QStringLiteral("garvo")); }

private:
    static void WriteImage(const QString &folder, int i)
    {
        const QByteArray id = QByteArray::number(i).rightJustified(6, '0');
        QFile meta(folder + QString::fromLatin1(id) + QStringLiteral(".meta"));
        const bool dvd = i % 3 == 0;
        const QByteArray record =
            // Small enough that 100,000 fit the largest disk, and all of other sizes.
            "bytes=" + QByteArray::number(qint64(1 + i % 97) * 1024 * 1024 + qint64(i) * 4096)
            + "\nflags=" + QByteArray::number(1 + i % 8) + "\nmedia=" + (dvd ? "DVD" : "CD")
            + "\nname=" + QByteArray("Game number " + QByteArray::number(999999 - i)).toHex()
            + "\nstartup=SLES_" + QByteArray::number(100 + i % 900) + "."
            + QByteArray::number(10 + i % 90) + "\n";
        if (!meta.open(QIODevice::WriteOnly) || meta.write(record) != record.size())
            Fail("cannot write an image record");
    }

    QTemporaryDir dir_;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The tool listing the console with its output thrown away; wall time in ms.
double ToolListingMs(const QString &tool)
{
    const QByteArray program = tool.toLocal8Bit();
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("tesk_toc"),
                    const_cast<char *>(kConsole), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    int status = 0;
    const bool ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0
                    && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
                    && WEXITSTATUS(status) == 0;
    const double ms = Ms(clock);
    posix_spawn_file_actions_destroy(&actions);
    if (!ok)
        Fail("garvo tesk_toc failed");
    return ms;
}

// Until what changed has been laid out and drawn.
void Settle()
{
    fPS2PC->lv_toc->doItemsLayout();
    fPS2PC->lv_toc->viewport()->repaint();
    QApplication::processEvents();
}

// A click on Read TOC until the list is filled and drawn; wall time in ms.
double ListingMs(int expected)
{
    fPS2PC->TocModel->Clear();
    Settle();
    QElapsedTimer clock;
    clock.start();
    fPS2PC->pb_readtoc->click();
    Settle();
    const double ms = Ms(clock);
    if (fPS2PC->TocModel->rowCount() != expected)
        Fail("the list does not hold every image");
    return ms;
}

// The slowest sort by any column, both ways, as a header click asks for it.
double SlowestSortMs()
{
    double slowest = 0;
    for (int column = 0; column < TTocModel::ColumnCount; ++column) {
        for (const Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
            QElapsedTimer clock;
            clock.start();
            fPS2PC->lv_toc->sortByColumn(column, order);
            Settle();
            slowest = std::max(slowest, Ms(clock));
        }
    }
    fPS2PC->lv_toc->sortByColumn(TTocModel::NameColumn, Qt::AscendingOrder);
    Settle();
    return slowest;
}

// The slowest keystroke typing a filter and erasing it again, sorted by size so that a
// widening filter has to go through the sorted images.
double SlowestKeystrokeMs()
{
    fPS2PC->lv_toc->sortByColumn(TTocModel::SizeColumn, Qt::DescendingOrder);
    Settle();
    const QString typed = QStringLiteral("number 91");
    QStringList steps;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        steps << typed.left(n);
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        steps << typed.left(n);
    steps << QStringLiteral("SLES_5") << QStringLiteral("sles_") << QString();
    double slowest = 0;
    for (const QString &text : steps) {
        QElapsedTimer clock;
        clock.start();
        fPS2PC->df_tocfilter->setText(text);
        Settle();
        slowest = std::max(slowest, Ms(clock));
    }
    fPS2PC->lv_toc->sortByColumn(TTocModel::NameColumn, Qt::AscendingOrder);
    Settle();
    return slowest;
}

void OpenWindows()
{
    CreateWindows();
    fPS2PC->show();
    fPS2PC->df_ps2ip->setText(QString::fromLatin1(kConsole));
    QApplication::processEvents();
}

// The process's own peak resident size. Not getrusage's: the kernel carries a parent's
// peak into the child it starts, which would hide what the listing added.
long PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        Fail("cannot read /proc/self/status");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    Fail("no VmHWM in /proc/self/status");
    return 0;
}

// The tool's peak while it lists the console, taken by peak_rss.
long ToolPeakKb(const QString &tool)
{
    QProcess peak;
    peak.start(QStringLiteral(PEAK_RSS), {tool, QStringLiteral("tesk_toc"), QString::fromLatin1(kConsole)});
    if (!peak.waitForFinished(600000) || peak.exitCode() != 0)
        Fail("peak_rss failed on the tool");
    return peak.readAllStandardOutput().trimmed().toLong();
}

// Child mode: lists `images` images once and prints the program's peak before and after
// the click, and the tool's.
int MeasureRss(int argc, char **argv, int images)
{
    QApplication app(argc, argv);
    World world(images);
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;
    OpenWindows();
    const long before = PeakKb();
    ListingMs(images);
    const long after = PeakKb();
    std::printf("%ld %ld %ld\n", after, before, ToolPeakKb(world.Tool()));
    DestroyWindows();
    return 0;
}

struct TFigures {
    double toolMs = 0, listingMs = 0, sortMs = 0, filterMs = 0;
};

TFigures MeasureTimes(int argc, char **argv, int images, int rounds)
{
    QApplication app(argc, argv);
    World world(images);
    Dialogs::Recorder dialogs;
    Shutdown::Recorder shutdown;
    OpenWindows();
    std::vector<double> tool, listing;
    for (int round = 0; round < rounds; ++round) {
        tool.push_back(ToolListingMs(world.Tool()));
        listing.push_back(ListingMs(images));
    }
    TFigures figures;
    figures.toolMs = Median(tool);
    figures.listingMs = Median(listing);
    figures.sortMs = SlowestSortMs();
    figures.filterMs = SlowestKeystrokeMs();
    DestroyWindows();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "rss") == 0)
        return MeasureRss(argc, argv, std::atoi(argv[2]));
    const bool brief = argc == 2 && std::strcmp(argv[1], "--short") == 0;
    const int images = brief ? 2000 : 100000;

    // The memory first, so that nothing of the timing runs is in the machine's way.
    QProcess child;
    child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("rss"), QString::number(images)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        Fail("the measuring child failed");
    long programKb = 0, beforeKb = 0, toolKb = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %ld", &programKb,
                    &beforeKb, &toolKb)
        != 3)
        Fail("the measuring child printed no figures");
    const TFigures t = MeasureTimes(argc, argv, images, brief ? 1 : 5);
    const double toolMb = double(toolKb) / 1024;
    const double addedMb = double(programKb - beforeKb) / 1024;

    std::printf("images=%d\n", images);
    std::printf("tool_listing_100k_ms=%.1f  (baseline: the stand-in's tesk_toc into /dev/null)\n",
                t.toolMs);
    std::printf("listing_100k_ms=%.1f  (target <= %.1f = 1.2 x tool_listing_100k_ms)\n",
                t.listingMs, 1.2 * t.toolMs);
    std::printf("tool_listing_rss_mb=%.1f  (baseline: the stand-in's peak while it lists)\n",
                toolMb);
    std::printf("listing_rss_added_mb=%.1f  (target <= %.1f = 2 x tool_listing_rss_mb)\n",
                addedMb, 2 * toolMb);
    std::printf("sort_100k_ms=%.1f  (target <= 100)\n", t.sortMs);
    std::printf("filter_100k_ms=%.1f  (target <= 50)\n", t.filterMs);
    const bool met = t.listingMs <= 1.2 * t.toolMs && addedMb <= 2 * toolMb && t.sortMs <= 100
                     && t.filterMs <= 50;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
