// Many images at once: chosen together in the image tab's dialog or dropped onto a
// window, each becomes one queued install with its title as its name.
#include "f_PC2PS.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/nativepath.h"
#include "jobs/u_jobs.h"
#include "client/u_commands.h"
#include "u_imagebatch.h"
#include "client/u_listings.h"
#include "client/u_tesk.h"
#include "client/u_toolpath.h"
#include "client/u_disklistings.h"
#include "client/u_visibleoutput.h"
#include "jobs/u_queueguard.h"
#include "platform/widgets/checkgroup.h"
#include "platform/widgets/radiogroup.h"

namespace {

// The progress dialog shows only when probing takes longer than this.
constexpr int ProgressDelayMs = 500;
// The summary names at most this many skipped files; the rest are counted.
constexpr int SkippedShown = 20;

// A plain file that can be opened for reading. A pipe or a device of an image's name is
// never opened: reading it could wait for ever.
bool Readable(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

QString TfPC2PS::Text(const char *key, const QString &english) const
{
    return Lookup([&](const TVisibleOutput &texts) { return texts.TextOr(key, english); });
}

QSet<QString> TfPC2PS::TakenNames(const QByteArray &target, const TDiskListing *disk)
{
    QSet<QString> taken;
    // The console's own list, when it can be read; a console that does not answer now
    // still gets the job, and says so itself when the job runs.
    if (disk) {
        for (int i = 0; i < disk->Images.Count(); ++i)
            taken.insert(disk->Images.Name(i));
    }
    // Jobs already waiting for the same console disk will take their names too.
    for (int k = 1; k <= Jobs()->JobCount; ++k) {
        const TTesk_Job &job = Jobs()->Jobs[size_t(k)];
        if (job.Target == target)
            taken.insert(QString::fromLocal8Bit(job.ImageName));
    }
    return taken;
}

// One reading of many images: what every image shares and what has come of them.
struct TfPC2PS::TBatch {
    TInstall Install;        // target and flags; name, source and media per image
    std::shared_ptr<const TDiskListing> Disk;  // the console disk as last listed
    QList<TJobEffect> Queued; // the jobs pending, read
    QSet<QString> Taken;     // names on the console disk and in the queue for it
    struct TGame {
        TInstall Install;
        bool Twice = false;  // the disk or the queue has it already
    };
    QList<TGame> Games;      // the games read, in the order read
    QStringList TwiceText;   // "file: why" for each game the disk or the queue has
    QStringList Skipped;     // "file: why", in the order met
    bool NoTool = false;     // once the tool cannot start, no further image is read

    void Skip(const QString &path, const QString &reason)
    {
        Skipped << VisibleText(NativePath::Of(path)) + QStringLiteral(": ") + reason;
    }
    int Read() const { return int(Games.size()); }
    // The games to queue, in the order read.
    QList<TInstall> Adding(bool twiceToo) const
    {
        QList<TInstall> adding;
        for (const TGame &game : Games) {
            if (twiceToo || !game.Twice)
                adding << game.Install;
        }
        return adding;
    }
};

void TfPC2PS::AddImages(const QStringList &paths, QWidget *over)
{
    if (!Jobs() || paths.isEmpty())
        return;
    TBatch batch;
    if (!GetTarget(batch.Install.Target))
        return;
    batch.Install.Flags = FlagByte(*cb_modes_iso);

    const ImageBatch::TExpanded expanded = ImageBatch::Expand(paths);
    for (const QString &folder : expanded.EmptyFolders)
        batch.Skip(folder, Text("SKIPNOIMAGES", QStringLiteral("holds no image file")));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QProgressDialog progress(Text("READINGIMAGES", QStringLiteral("Reading the images...")),
                                 Text("CANCELREADING", QStringLiteral("Cancel")), 0,
                                 int(expanded.Files.size()) + 1, over ? over : this);
        progress.setObjectName(QStringLiteral("ProbeProgress"));
        progress.setWindowTitle(windowTitle());
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(ProgressDelayMs);
        progress.setAutoReset(false);
        progress.setValue(0);
        // The console's list comes first: over a slow network that alone may take a while.
        batch.Disk = DiskListings::Latest(batch.Install.Target, lan_mode, Jobs());
        batch.Taken = TakenNames(batch.Install.Target, batch.Disk.get());
        batch.Queued = ReadJobs(*Jobs());
        ReadImages(expanded.Files, batch, progress);
        // Gone before the summary, not standing over it.
        progress.reset();
        progress.hide();
    }
    QApplication::restoreOverrideCursor();

    const bool twice = !batch.TwiceText.isEmpty();
    QList<TInstall> adding = batch.Adding(false);
    if (twice && ShowBatchSummary(batch, int(adding.size())))
        adding = batch.Adding(true);
    QList<TJobEffect> effects;
    for (const TInstall &install : adding)
        effects << Effect(install);
    // One question for them all: a queue that does not fit stops hours in.
    if (!adding.isEmpty()
        && !QueueGuard::MayAdd(*Jobs(), effects,
                               Text("QADDTHEM", QStringLiteral("Add them anyway?"))))
        adding.clear();
    job_mode = AddingToQueue;
    for (const TInstall &install : adding)
        HandOver(install, false);
    job_mode = 0;
    EnableStartButtons();
    if (!twice)
        ShowBatchSummary(batch, int(adding.size()));
}

void TfPC2PS::ReadImages(const QStringList &files, TBatch &batch, QProgressDialog &progress)
{
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        progress.setValue(i + 1);
        progress.setLabelText(QFileInfo(path).fileName());
        if (progress.wasCanceled())
            batch.Skip(path, Text("SKIPCANCELLED", QStringLiteral("not read, cancelled")));
        else if (batch.NoTool)
            batch.Skip(path, Text("SKIPNOTOOL", QStringLiteral("the tool could not be started")));
        else if (Jobs()->JobCount + batch.Read() >= MaxJobs)
            batch.Skip(path, Text("SKIPQUEUEFULL",
                                  QStringLiteral("the job queue is full (%1 jobs)").arg(MaxJobs)));
        else if (HoldsControlCharacter(path))
            batch.Skip(path, Text("SKIPCONTROLCHARS",
                                  QStringLiteral("its name holds a line break or another "
                                                 "control character")));
        else if (!Readable(path))
            batch.Skip(path, Text("SKIPUNREADABLE", QStringLiteral("cannot be read")));
        else
            ReadImage(path, batch);
    }
}

void TfPC2PS::ReadImage(const QString &path, TBatch &batch)
{
    // A file of a dropped or chosen folder has Qt's "/" after the folder.
    const QByteArray source = NativePath::Of(path).toLocal8Bit();
    auto tool = TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder(), Jobs());
    tool->ReportErrors = false;
    QByteArray startup;
    QByteArray title;
    const bool known = tool->DiscInfo(source, startup, title) && tool->LastStatus == 0;
    batch.NoTool = tool->LastStatus < 0;
    tool.reset();
    if (batch.NoTool) {
        batch.Skip(path, Text("SKIPNOTOOL", QStringLiteral("the tool could not be started")));
        return;
    }
    if (!known || startup.isEmpty()) {
        batch.Skip(path, Text("SKIPNOPS2", QStringLiteral("not a PlayStation 2 image")));
        return;
    }
    // A disc without a title is named after its file.
    // A control character in a disc's title would go into the command line.
    QString name = QString::fromLocal8Bit(title);
    std::replace_if(name.begin(), name.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }, QLatin1Char(' '));
    name = ImageBatch::CutName(name.trimmed());
    if (name.isEmpty())
        name = ImageBatch::CutName(QFileInfo(path).completeBaseName().trimmed());
    name = ImageBatch::UniqueName(name, batch.Taken);
    batch.Taken.insert(name);
    TInstall install = batch.Install;
    install.Name = name;
    install.Startup = startup;
    install.File = source;
    install.Source = QuoteArgument(source);
    // Each image by its own size: a page set for one kind of disc would send a CD's
    // image as a DVD install.
    install.Dvd = !ImageBatch::IsCdImage(path);
    // The same game on the disk, in the queue or earlier in this batch.
    const TJobEffect effect = Effect(install);
    const TDuplicate twice = FindDuplicate(effect, batch.Disk.get(), batch.Queued);
    if (twice)
        batch.TwiceText << NativePath::Of(path) + QStringLiteral(": ")
                + DuplicateText(twice);
    batch.Games.append({install, bool(twice)});
    batch.Queued << effect;
}

bool TfPC2PS::ShowBatchSummary(const TBatch &batch, int added)
{
    QString summary = FillPlaceholders(
        Text("IMAGESADDED", QStringLiteral("Images added to the job queue: %s")),
        {QString::number(added)});
    // At most SkippedShown lines of a list, the rest counted.
    const auto list = [&](const QString &heading, const QStringList &lines) {
        summary += QStringLiteral("\r\r") + heading;
        for (qsizetype i = 0; i < lines.size() && i < SkippedShown; ++i)
            summary += QLatin1Char('\r') + lines[i];
        if (lines.size() > SkippedShown)
            summary += QLatin1Char('\r') + FillPlaceholders(
                Text("DELETEMORE", QStringLiteral("and %s more")),
                {QString::number(lines.size() - SkippedShown)});
    };
    if (!batch.Skipped.isEmpty())
        list(Text("IMAGESSKIPPED", QStringLiteral("Skipped:")), batch.Skipped);
    if (batch.TwiceText.isEmpty()) {
        Dialogs::Show(batch.Skipped.isEmpty() ? Dialogs::Kind::Information : Dialogs::Kind::Warning,
                      summary);
        return true;
    }
    list(Text("IMAGESTWICE", QStringLiteral("Left out, as the console disk or the job queue has "
                                            "them already:")),
         batch.TwiceText);
    summary += QStringLiteral("\r\r") + Text("QADDTHEM", QStringLiteral("Add them anyway?"));
    return Dialogs::Show(Dialogs::Kind::Question, summary, Dialogs::Buttons::YesNo,
                         Dialogs::Answer::No)
        == Dialogs::Answer::Yes;
}
