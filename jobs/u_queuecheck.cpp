/*
 * Works out from each queued job's argument string what it will write, then checks that against
 * the console disks: is there room, and is the game there already. ReadJob splits the string into
 * a TJobEffect, and the later steps work from these effects, not from the jobs. For room,
 * DiskNeeds adds up JobBytes per target disk and SpaceQuestion words the shortfalls its caller
 * passes in. For duplicates, the result of FindDuplicate goes to DuplicateText or
 * DuplicateQuestion. Nothing here changes the host or its queue.
 */
#include "u_queuecheck.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "bridge/cmdline.h"
#include "client/u_address.h"
#include "client/u_commands.h"
#include "client/u_disklistings.h"
#include "client/u_sizes.h"
#include "client/u_visibleoutput.h"
#include "pcwork/u_imagebatch.h"

namespace {

// The startup ID column of the listing holds this many characters.
constexpr qsizetype ListedStartup = 11;

// The arguments the tool receives for an argument string, split as runpipe splits it.
QList<QByteArray> Arguments(const QByteArray &executeString)
{
    // The splitter gets a full command line, so a program name stands in front; the loop below
    // starts at 1 to leave it out again.
    const QByteArray line = "garvo " + executeString;
    std::vector<char> storage(size_t(line.size()) + 1);
    // Arguments with a character between them number at most (size + 1) / 2, so a slot stays
    // spare: 11 characters hold at most 6 arguments and get 7 entries.
    std::vector<char *> argv(size_t(line.size()) / 2 + 2);
    const int count = runpipe_split(line.constData(), storage.data(), argv.data());
    QList<QByteArray> arguments;
    for (int i = 1; i < count; ++i)
        arguments << QByteArray(argv[size_t(i)]);
    return arguments;
}

// Takes the whole text in lower case only: "cd0:" is a drive, "cd0:game" and "CD0:" are not.
bool IsDrive(const QByteArray &source)
{
    static const QRegularExpression drive(QStringLiteral("^cd[0-9]+:$"));
    return drive.match(QString::fromLatin1(source)).hasMatch();
}

// A copy's destination names a console disk when the text before its first ":" is a
// console address (a drive letter is no address) or a local disk "hddN".
bool ConsoleDestination(const QByteArray &destination, QByteArray &disk, QByteArray &name)
{
    const qsizetype colon = destination.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray prefix = destination.left(colon);
    static const QRegularExpression local(QStringLiteral("^hdd[0-9]+$"));
    QByteArray rest;
    // A local disk keeps its colon in disk, a console address loses it, and ReadJob tells them
    // apart by that. "hdd0::game.iso" gives disk "hdd0:" and name "game": the second colon goes,
    // then the ending.
    if (local.match(QString::fromLatin1(prefix)).hasMatch()) {
        disk = prefix + ':';
        rest = destination.mid(colon + 1);
        if (rest.startsWith(':'))
            rest.remove(0, 1);
    } else if (prefix.size() > 1 && IsConsoleAddress(QString::fromLocal8Bit(prefix))) {
        disk = prefix;
        rest = destination.mid(colon + 1);
    } else {
        return false;
    }
    name = rest.endsWith(".iso") ? rest.chopped(4) : rest;
    return true;
}

// The listing's size of an image, by its name as the tool sent it.
qint64 ListedBytes(const TDiskListing &listing, const QByteArray &name)
{
    // The bytes must match exactly. An entry of 2048 KB gives 2,097,152 bytes; -1 means not
    // listed, which differs from a size of 0.
    const TTocList &images = listing.Images;
    for (int i = 0; i < images.Count(); ++i) {
        if (images.RawName(i) == name)
            return images.At(i).SizeKb * 1024;
    }
    return -1;
}

// Empty IDs never match, not even each other; otherwise two installs without an ID would pass for
// the same game.
bool SameStartup(const QByteArray &a, const QByteArray &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Local(const QByteArray &bytes)
{
    return QString::fromLocal8Bit(bytes);
}

} // namespace

TJobEffect ReadJob(const TTesk_Job &job)
{
    // The kind stays Other unless a known command brings at least four arguments, so any other
    // line takes no part in the sums.
    TJobEffect effect;
    const QList<QByteArray> args = Arguments(job.ExecuteString);
    if (args.isEmpty())
        return effect;
    const QByteArray &command = args[0];
    if ((command == "inject_cd" || command == "inject_dvd") && args.size() >= 4) {
        effect.kind = TJobEffect::Kind::Install;
        effect.Disk = args[1];
        effect.Lan = job.Lan;
        effect.Name = args[2];
        effect.Source = args[3];
        effect.FromDrive = IsDrive(args[3]);
        // An empty startup ID vanishes in the splitting: what follows the source is the
        // startup ID unless it is the flag text.
        if (args.size() >= 5 && !args[4].startsWith('+'))
            effect.Startup = args[4];
    } else if (command == "extract" && args.size() >= 4) {
        effect.Source = args[1];
        effect.SourceImage = args[2];
        QByteArray disk;
        QByteArray name;
        if (ConsoleDestination(args[3], disk, name)) {
            effect.kind = TJobEffect::Kind::CopyToDisk;
            effect.Disk = disk;
            // Only a local disk comes back with a colon at its end: "hdd0:" gives false, an
            // address true.
            effect.Lan = !disk.endsWith(':');
            effect.Name = name;
        } else {
            effect.kind = TJobEffect::Kind::CopyToFile;
        }
    }
    return effect;
}

QList<TJobEffect> ReadJobs(const TJobHost &host)
{
    QList<TJobEffect> jobs;
    // Jobs is counted from 1. The clamp keeps a JobCount below 0 or above MaxJobs from indexing
    // outside it.
    for (int k = 1; k <= std::clamp(host.JobCount, 0, MaxJobs); ++k)
        jobs << ReadJob(host.Jobs[size_t(k)]);
    return jobs;
}

qint64 JobBytes(const TJobEffect &job)
{
    switch (job.kind) {
    // A disc in a drive has no file to measure, so its size is looked up by startup ID. A path
    // that is no existing file gives -1, which DiskNeeds counts as unknown.
    case TJobEffect::Kind::Install: {
        if (job.FromDrive)
            return DiskListings::DiscBytes(job.Startup);
        const QString path = Local(job.Source);
        return QFileInfo(path).isFile() ? ImageBatch::DataBytes(path) : -1;
    }
    case TJobEffect::Kind::CopyToDisk:
    case TJobEffect::Kind::CopyToFile: {
        const auto listing = DiskListings::Find(job.Source);
        return listing ? ListedBytes(*listing, job.SourceImage) : -1;
    }
    case TJobEffect::Kind::Other: break;
    }
    return -1;
}

QList<TDiskNeed> DiskNeeds(const QList<TJobEffect> &jobs)
{
    QList<TDiskNeed> needs;
    for (const TJobEffect &job : jobs) {
        if (!job.Writes())
            continue;
        auto need = std::find_if(needs.begin(), needs.end(),
                                 [&](const TDiskNeed &n) { return n.Disk == job.Disk; });
        if (need == needs.end()) {
            needs.append(TDiskNeed{job.Disk, job.Lan, 0, 0});
            // Appending may move the list's storage, so the iterator from the search is no longer
            // valid and is taken anew.
            need = needs.end() - 1;
        }
        // Each image is rounded before it is added: two of 1.5 MB take 2 MB each, 4 MB together,
        // where rounding the sum would give 3.
        const qint64 bytes = JobBytes(job);
        if (bytes < 0)
            ++need->Unknown;
        else
            need->Bytes += Sizes::WholeMb(bytes);
    }
    return needs;
}

QString SpaceQuestion(const QList<TShortfall> &shortfalls, const QString &ask,
                      const QLocale &locale)
{
    const Sizes::TUnitNames units = Sizes::LanguageUnits();
    QStringList disks;
    // Summed over the disks and told once at the end: counts of 1 and 2 give one sentence about 3
    // discs.
    int unknown = 0;
    for (const TShortfall &shortfall : shortfalls) {
        disks << FillPlaceholders(
            CommonMessage(QStringLiteral("QSPACENEED"),
                          QStringLiteral("The queued images need %s on %s, which has %s free.")),
            {Sizes::Text(shortfall.Needed, locale, units), Local(shortfall.Disk),
             Sizes::Text(shortfall.Free, locale, units)});
        unknown += shortfall.Unknown;
    }
    QString text = disks.join(QLatin1Char('\r'));
    if (unknown == 1)
        text += QLatin1Char(' ')
            + CommonMessage(
                    QStringLiteral("SPACEUNKNOWNONE"),
                    QStringLiteral("The size of one disc is not known; it is not counted."));
    else if (unknown > 1)
        text += QLatin1Char(' ')
            + FillPlaceholders(CommonMessage(QStringLiteral("SPACEUNKNOWN"),
                                             QStringLiteral("The sizes of %s discs are not "
                                                            "known; they are not counted.")),
                               {QString::number(unknown)});
    return text + QLatin1Char(' ') + ask;
}

// Makes four passes and stops at the first match: ID on the disk, ID in the queue, name on the
// disk, name in the queue. The order decides which question the user gets. A null disk skips its
// two passes; otherwise it must be the listing of install.Disk, which is not checked here. Leave
// the install itself out of queued, or it matches itself.
TDuplicate FindDuplicate(const TJobEffect &install, const TDiskListing *disk,
                         const QList<TJobEffect> &queued)
{
    TDuplicate found;
    found.Startup = install.Startup;
    const auto match = [&](TDuplicate::Where where, TDuplicate::By by, const QString &other) {
        found.where = where;
        found.by = by;
        found.Other = other;
        return found;
    };
    // Cut to the column's width, since a longer ID would never equal a listed one. The pass over
    // the queue compares whole IDs, because jobs hold them uncut.
    const QByteArray listedStartup = install.Startup.left(ListedStartup);
    if (disk && !install.Startup.isEmpty()) {
        for (int i = 0; i < disk->Images.Count(); ++i) {
            if (SameStartup(listedStartup, disk->Images.StartupId(i).toLocal8Bit()))
                return match(TDuplicate::Where::OnDisk, TDuplicate::By::Startup,
                             disk->Images.Name(i));
        }
    }
    for (const TJobEffect &job : queued) {
        if (job.kind == TJobEffect::Kind::Install && job.Disk == install.Disk
            && SameStartup(install.Startup, job.Startup))
            return match(TDuplicate::Where::InQueue, TDuplicate::By::Startup, Local(job.Name));
    }
    if (disk) {
        for (int i = 0; i < disk->Images.Count(); ++i) {
            if (disk->Images.RawName(i) == install.Name)
                return match(TDuplicate::Where::OnDisk, TDuplicate::By::Name, disk->Images.Name(i));
        }
    }
    // Copies count here too, because they also store a name on the disk; the ID pass takes
    // installs only, as ReadJob gives a copy no startup ID.
    for (const TJobEffect &job : queued) {
        if (job.Writes() && job.Disk == install.Disk && job.Name == install.Name)
            return match(TDuplicate::Where::InQueue, TDuplicate::By::Name, Local(job.Name));
    }
    return found;
}

// Call this only for a match: a where of None would get the wording for the queue.
QString DuplicateText(const TDuplicate &duplicate)
{
    const bool onDisk = duplicate.where == TDuplicate::Where::OnDisk;
    if (duplicate.by == TDuplicate::By::Startup)
        return FillPlaceholders(
            onDisk ? CommonMessage(QStringLiteral("DUPONDISK"),
                                   QStringLiteral("%s is already on the console disk as \"%s\"."))
                   : CommonMessage(QStringLiteral("DUPINQUEUE"),
                                   QStringLiteral("%s is already in the job queue as \"%s\".")),
            {Local(duplicate.Startup), duplicate.Other});
    return FillPlaceholders(
        onDisk
            ? CommonMessage(QStringLiteral("NAMEONDISK"),
                            QStringLiteral("An image named \"%s\" is already on the console "
                                           "disk; the tool refuses a second one."))
            : CommonMessage(QStringLiteral("NAMEINQUEUE"),
                            QStringLiteral("A job in the queue already puts an image named "
                                           "\"%s\" on this disk; the tool refuses a second one.")),
        {duplicate.Other});
}

QString DuplicateQuestion(const TDuplicate &duplicate)
{
    const QString ask = duplicate.by == TDuplicate::By::Startup
        ? CommonMessage(QStringLiteral("QINSTALLAGAIN"), QStringLiteral("Install it again?"))
        : CommonMessage(QStringLiteral("QADDANYWAY"), QStringLiteral("Add the job anyway?"));
    return DuplicateText(duplicate) + QLatin1Char(' ') + ask;
}
