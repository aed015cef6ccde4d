#pragma once
// A lock file that says "in use" for as long as the process holding it lives: the system
// drops the lock when the holder ends, however it ends, so no process id is trusted.
#include <QString>

class QFileDevice;

class THeldLock {
public:
    THeldLock() = default;
    ~THeldLock();
    THeldLock(const THeldLock &) = delete;
    THeldLock &operator=(const THeldLock &) = delete;

    // Creates the file if needed and takes its lock without waiting; false when another
    // process holds it or the file cannot be made.
    bool Take(const QString &path);
    void Release();
    bool Held() const { return handle_ != -1; }

    // True when path is a plain file whose lock no living process holds: it was left by
    // one that ended without removing it. A missing file or a link is not abandoned.
    static bool Abandoned(const QString &path);
    // Makes a file this process has open read as in use (not Abandoned) for as long as
    // it stays open; false when that cannot be said for it.
    static bool HoldOpenFile(QFileDevice &file);

private:
    qintptr handle_ = -1;
};
