#pragma once
// The checks before a job joins the queue and before the queue starts, as far as they
// need no window: what each job writes onto which console disk, how much room that
// takes beside the disk's free space, and whether the game is there already.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "u_jobs.h"

class QLocale;
struct TDiskListing;

// What a job does, read from the argument string it hands to the tool, so that a string
// the user has changed is read as it will run.
struct TJobEffect {
    enum class Kind { Other, Install, CopyToDisk, CopyToFile };
    Kind kind = Kind::Other;
    QByteArray Disk;        // the console disk written: an install's target, a copy's second disk
    bool Lan = false;       // Disk is reached over the network
    QByteArray Name;        // the image name stored on Disk
    QByteArray Startup;     // an install's startup ID; empty when the line gives none
    QByteArray Source;      // an install's drive or image file; a copy's console disk
    bool FromDrive = false; // an install from a drive of the PC
    QByteArray SourceImage; // the image a copy reads
    bool Writes() const { return kind == Kind::Install || kind == Kind::CopyToDisk; }
};
TJobEffect ReadJob(const TTesk_Job &job);
// The pending jobs 1 to JobCount, read.
QList<TJobEffect> ReadJobs(const TJobHost &host);

// The bytes a job copies: an image file's size (for a cue sheet its tracks'), a disc's
// as the tool told it when it read the disc, an image on a console disk as the disk's
// latest listing gives it; -1 when not known.
qint64 JobBytes(const TJobEffect &job);

// The room the jobs take on one console disk: each image in whole MB, rounded up, as
// the tool takes it; Unknown counts the jobs of no known size, which are left out.
struct TDiskNeed {
    QByteArray Disk;
    bool Lan = false;
    qint64 Bytes = 0;
    int Unknown = 0;
};
// One entry per disk that the jobs write to, in the order the jobs first name it.
QList<TDiskNeed> DiskNeeds(const QList<TJobEffect> &jobs);

// A disk that the jobs do not fit on.
struct TShortfall {
    QByteArray Disk;
    qint64 Needed = 0;
    qint64 Free = 0;
    int Unknown = 0;
};
// The question for the disks that do not fit: one sentence per disk ("The queued images
// need 23.4 GB on 192.168.0.10, which has 12.1 GB free."), what was left out of the sums,
// then ask.
QString SpaceQuestion(const QList<TShortfall> &shortfalls, const QString &ask,
                      const QLocale &locale);

// The same game, or the same name, on the target disk or in a job for it.
struct TDuplicate {
    enum class Where { None, OnDisk, InQueue };
    enum class By { Startup, Name };
    Where where = Where::None;
    By by = By::Startup;
    QByteArray Startup; // the install's startup ID
    QString Other;      // the name of the image or job it matches
    explicit operator bool() const { return where != Where::None; }
};
// The first match for an install: by startup ID (letter case aside; the listing keeps
// 11 characters of it), then by name (exactly, as the tool compares), on the disk first.
TDuplicate FindDuplicate(const TJobEffect &install, const TDiskListing *disk,
                         const QList<TJobEffect> &queued);
// What a duplicate is, in a sentence of its own ("SLUS_201.11 is already on the console
// disk as "Gran Turismo"."), without the question.
QString DuplicateText(const TDuplicate &duplicate);
// The question for one install: the sentence, then "Install it again?" (a name that the
// tool would refuse: "Add the job anyway?").
QString DuplicateQuestion(const TDuplicate &duplicate);
