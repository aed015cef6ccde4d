// Prints, as name=value lines, for a simulated console holding 10,000 images:
//   tool_listing_ms    garvo tesk_toc of the console into /dev/null (median of 5)
//   listing_ms         a click on the PS2 window's Read TOC until its list is filled,
//                      offscreen, the program's own windows (median of 5)
// and for 100,000 images, each in a fresh process:
//   tool_rss_kb        the tool's peak resident size while it lists them (peak_rss)
//   listing_rss_kb     the program's peak resident size once its list holds them
//   listing_rss_growth_kb  what the listing added to the program's peak
// Targets: listing_ms <= 1.5 * tool_listing_ms + 100, listing_rss_growth_kb <= 2 *
// tool_rss_kb; targets_met says whether both hold.
// Run: <build>/bench/bench_listing ("bench_listing rss N" is its own child).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "dialogs.h"
#include "f_PS2PC.h"
#include "paths.h"
#include "shutdown.h"
#include "u_tocmodel.h"
#include "u_windows.h"

extern char **environ;

namespace {

constexpr int kImages = 10000;
constexpr int kRssImages = 100000;
constexpr int kRounds = 5;
const char *const kConsole = "192.168.0.10";

void Fail(const char *what)
{
    std::fprintf(stderr, "bench_listing: %s\n", what);
    std::exit(1);
}

QByteArray Hex(const QByteArray &bytes) { return bytes.toHex(); }

// A program folder like the bundle (tool and language files) whose console holds
// `images` images. The records are written as the tool stores them; making each by a
// copy would take longer than everything measured.
class World {
public:
    explicit World(int images)
    {
        if (!dir_.isValid())
            Fail("no temporary folder");
        const QDir bundle(QStringLiteral(GARVO_BUNDLE));
        for (const QString &name : bundle.entryList({QStringLiteral("*.TESK")}, QDir::Files))
            QFile::copy(bundle.filePath(name), dir_.filePath(name));
        if (!QFile::copy(bundle.filePath(QStringLiteral("garvo")), Tool()))
            Fail("cannot copy the tool");
        qputenv("GARVO_SIM", dir_.filePath(QStringLiteral("sim")).toLocal8Bit());
        qputenv("GARVO_REAL_DRIVES", "0");
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("profile")).toLocal8Bit());
        if (QProcess::execute(Tool(), {QStringLiteral("sim_console"), QString::fromLatin1(kConsole),
                                       QStringLiteral("16000000")})
            != 0)
            Fail("sim_console failed");
        const QString folder = dir_.filePath(QStringLiteral("sim/consoles/") + QLatin1String(kConsole)
                                             + QStringLiteral("/images/"));
        for (int i = 1; i <= images; ++i) {
            const QByteArray id = QByteArray::number(i).rightJustified(6, '0');
            QFile meta(folder + QString::fromLatin1(id) + QStringLiteral(".meta"));
            const bool dvd = i % 3 == 0;
            const QByteArray record =
                "bytes=" + QByteArray::number(qint64(dvd ? 4000 : 600) * 1024 * 1024 + i) +
                "\nflags=" + QByteArray::number(1 + i % 8) + "\nmedia=" + (dvd ? "DVD" : "CD") +
                "\nname=" + Hex("Game number " + QByteArray::number(kImages * 10 - i)) +
                "\nstartup=SLES_" + QByteArray::number(100 + i % 900) + "." +
                QByteArray::number(10 + i % 90) + "\n";
            if (!meta.open(QIODevice::WriteOnly) || meta.write(record) != record.size())
                Fail("cannot write an image record");
        }
        Paths::SetProgramFolderOverride(dir_.path() + QLatin1Char('/'));
    }

    QString Tool() const { return dir_.filePath(QStringLiteral("garvo")); }

private:
    QTemporaryDir dir_;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok)
        Fail("garvo tesk_toc failed");
    return ms;
}

// A click on Read TOC until the list is filled; wall time in ms.
double ListingMs(int expected)
{
    fPS2PC->TocModel->Clear();
    QElapsedTimer clock;
    clock.start();
    fPS2PC->pb_readtoc->click();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (fPS2PC->TocModel->rowCount() != expected)
        Fail("the list does not hold every image");
    return ms;
}

void OpenWindows()
{
    CreateWindows();
    fPS2PC->show();
    fPS2PC->df_ps2ip->setText(QString::fromLatin1(kConsole));
    QApplication::processEvents();
}

long PeakKb()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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

// Child mode: lists `images` images once and prints the program's peak, its peak
// before the click and the tool's.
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "rss") == 0)
        return MeasureRss(argc, argv, std::atoi(argv[2]));

    std::vector<double> tool, listing;
    {
        QApplication app(argc, argv);
        World world(kImages);
        Dialogs::Recorder dialogs;
        Shutdown::Recorder shutdown;
        OpenWindows();
        for (int round = 0; round < kRounds; ++round) {
            tool.push_back(ToolListingMs(world.Tool()));
            listing.push_back(ListingMs(kImages));
        }
        DestroyWindows();
    }
    const double toolMs = Median(tool);
    const double listingMs = Median(listing);
    std::printf("tool_listing_ms=%.1f\nlisting_ms=%.1f\n", toolMs, listingMs);
    std::fflush(stdout);

    QProcess child;
    child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("rss"), QString::number(kRssImages)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        Fail("the measuring child failed");
    long programKb = 0, beforeKb = 0, toolKb = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %ld", &programKb, &beforeKb,
                    &toolKb)
        != 3)
        Fail("the measuring child printed no figures");
    std::printf("tool_rss_kb=%ld\nlisting_rss_kb=%ld\nlisting_rss_growth_kb=%ld\n", toolKb,
                programKb, programKb - beforeKb);
    const bool met = listingMs <= 1.5 * toolMs + 100 && programKb - beforeKb <= 2 * toolKb;
    std::printf("targets_met=%s\n", met ? "yes" : "no");
    return 0;
}
