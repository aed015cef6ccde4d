#pragma once
// Reading and replacing files that only ever should be plain files (settings, language
// files, the saved queue, a saved log): a pipe, device or folder in their place must
// neither hang nor flood the program, and a save must never leave half a file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace PlainFile {

// Far above any real settings or language file.
inline constexpr qint64 MaxSize = qint64(1024) * 1024;

enum class ReadResult {
    Read,      // a plain file of at most MaxSize bytes, read whole
    Missing,   // nothing there (also: a parent that is no folder)
    Refused,   // something else: a pipe, device, folder, a larger or unreadable file
};

// Checks the kind before opening, opens without blocking and reads at most MaxSize bytes.
ReadResult Read(const QString &path, QByteArray &bytes);

// For the platform's half of Read: reads an open plain file that had `size` bytes when
// it was looked at, through `read` (the bytes read into the room given, 0 at the end, -1
// on an error). Refused when it holds more than MaxSize bytes by then.
ReadResult ReadUpToMax(qint64 size, QByteArray &bytes,
                       const std::function<qint64(char *into, qint64 room)> &read);

// A replacement of one file, written piece by piece. The pieces go to a file beside the
// target under a fixed name (so a save cut short by a kill leaves one known file that
// the next save takes over), and Commit flushes it to the disk and renames it over the
// target. A symbolic link is followed; only a plain file or nothing is replaced. Every
// step is checked: after a failure the rest is skipped, the old file stays as it was,
// the temporary file goes, and Error() tells why in the system's words.
class Replacement {
public:
    explicit Replacement(const QString &path);
    // Without a Commit that worked, the old file stays and the temporary file goes.
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool Write(QByteArrayView piece);
    bool Commit();

    bool Failed() const { return !error_.isEmpty(); }
    const QString &Error() const { return error_; }

private:
    // The platform's half: each sets error_ when it fails.
    bool Open();
    bool WriteOs(QByteArrayView piece);
    bool CommitOs();
    void Abandon();

    QString path_;        // the file replaced, links followed
    QString error_;
    qintptr handle_ = -1;
    bool replacing_ = false;
    unsigned mode_ = 0;   // the rights of the file replaced
    bool done_ = false;
};

// The whole file in one replacement. False (and why in why, when given) when it cannot
// be done; the old file is then untouched.
bool Replace(const QString &path, QByteArrayView bytes, QString *why = nullptr);

// Whether a file can be made in the folder: it exists, is a folder, and takes a small
// file that is written to the disk and removed again (only that shows a full or
// read-only disk). False, and why in why when given, when not.
bool FolderTakesFiles(const QString &folder, QString *why = nullptr);

// The name the bytes of a save are written under before the rename.
QString TemporaryName(const QString &path);

} // namespace PlainFile
