// Many images at once: chosen together in the image tab's dialog or dropped onto a
// window, each becomes one queued install with its title as its name.
#include "f_PC2PS.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "dialogs.h"
#include "f_Status.h"
#include "u_functions.h"
#include "u_imagebatch.h"
#include "u_toolpath.h"
#include "widgets/checkgroup.h"
#include "widgets/radiogroup.h"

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

QSet<QString> TfPC2PS::TakenNames(const QByteArray &target)
{
    QSet<QString> taken;
    // The console's own list, when it can be read; a console that does not answer now
    // still gets the job, and says so itself when the job runs.
    auto tool = TTesk::Create(target, lan_mode, nullptr, 0, ToolPath::Folder());
    tool->ReportErrors = false;
    QList<TTesk_Toc> table;
    int32_t count = 0;
    TDiskTotals totals;
    if (tool->ReadToc(table, count, totals) == 0 && tool->LastStatus == 0) {
        for (int i = 0; i < count && i < table.size(); ++i)
            taken.insert(table[i].ImageName);
    }
    tool.reset();
    // Jobs already waiting for the same console disk will take their names too.
    for (int k = 1; k <= status_->JobCount; ++k) {
        const TTesk_Job &job = status_->Jobs[size_t(k)];
        if (job.Target == target)
            taken.insert(QString::fromLocal8Bit(job.ImageName));
    }
    return taken;
}

void TfPC2PS::AddImages(const QStringList &paths, QWidget *over)
{
    if (!status_ || paths.isEmpty())
        return;
    TInstall install;
    if (!GetTarget(install.Target))
        return;
    install.Dvd = rb_iso_transfer->ItemIndex() == 0;
    install.Flags = FlagByte(*cb_modes_iso);

    const ImageBatch::TExpanded expanded = ImageBatch::Expand(paths);
    QStringList skipped;
    const auto skip = [&skipped](const QString &path, const QString &reason) {
        skipped << QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    };
    for (const QString &folder : expanded.EmptyFolders)
        skip(folder, Text("SKIPNOIMAGES", QStringLiteral("holds no image file")));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList &files = expanded.Files;
    QProgressDialog progress(Text("READINGIMAGES", QStringLiteral("Reading the images...")),
                             Text("CANCELREADING", QStringLiteral("Cancel")), 0,
                             int(files.size()) + 1, over ? over : this);
    progress.setObjectName(QStringLiteral("ProbeProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    progress.setAutoReset(false);
    progress.setValue(0);
    // The console's list comes first: over a slow network that alone may take a while.
    QSet<QString> taken = TakenNames(install.Target);

    int added = 0;
    bool noTool = false;
    job_mode = AddingToQueue;
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        progress.setValue(i + 1);
        progress.setLabelText(QFileInfo(path).fileName());
        if (progress.wasCanceled()) {
            skip(path, Text("SKIPCANCELLED", QStringLiteral("not read, cancelled")));
            continue;
        }
        if (noTool) {
            skip(path, Text("SKIPNOTOOL", QStringLiteral("the tool could not be started")));
            continue;
        }
        if (!status_->CanAddJob()) {
            skip(path, Text("SKIPQUEUEFULL",
                            QStringLiteral("the job queue is full (%1 jobs)").arg(MaxJobs)));
            continue;
        }
        if (!Readable(path)) {
            skip(path, Text("SKIPUNREADABLE", QStringLiteral("cannot be read")));
            continue;
        }
        const QByteArray source = path.toLocal8Bit();
        auto tool = TTesk::Create(QByteArray(), false, nullptr, 0, ToolPath::Folder());
        tool->ReportErrors = false;
        QByteArray startup;
        QByteArray title;
        const bool known = tool->DiscInfo(source, startup, title) && tool->LastStatus == 0;
        noTool = tool->LastStatus < 0;
        tool.reset();
        if (noTool) {
            skip(path, Text("SKIPNOTOOL", QStringLiteral("the tool could not be started")));
            continue;
        }
        if (!known || startup.isEmpty()) {
            skip(path, Text("SKIPNOPS2", QStringLiteral("not a PlayStation 2 image")));
            continue;
        }
        // A disc without a title is named after its file.
        QString name = ImageBatch::CutName(QString::fromLocal8Bit(title).trimmed());
        if (name.isEmpty())
            name = ImageBatch::CutName(QFileInfo(path).completeBaseName().trimmed());
        name = ImageBatch::UniqueName(name, taken);
        taken.insert(name);
        install.Name = name;
        install.Startup = startup;
        install.Source = QuoteArgument(source);
        HandOver(install);
        ++added;
    }
    job_mode = 0;
    // Gone before the summary, not standing over it.
    progress.reset();
    progress.hide();
    QApplication::restoreOverrideCursor();
    EnableStartButtons();

    QString summary = FillPlaceholders(
        Text("IMAGESADDED", QStringLiteral("Images added to the job queue: %s")),
        {QString::number(added)});
    if (!skipped.isEmpty()) {
        summary += QStringLiteral("\r\r") + Text("IMAGESSKIPPED", QStringLiteral("Skipped:"));
        for (qsizetype i = 0; i < skipped.size() && i < SkippedShown; ++i)
            summary += QLatin1Char('\r') + skipped[i];
        if (skipped.size() > SkippedShown)
            summary += QLatin1Char('\r') + FillPlaceholders(
                Text("DELETEMORE", QStringLiteral("and %s more")),
                {QString::number(skipped.size() - SkippedShown)});
    }
    Dialogs::Show(skipped.isEmpty() ? Dialogs::Kind::Information : Dialogs::Kind::Warning,
                  summary);
}
