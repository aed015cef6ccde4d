#pragma once
// The output of the log's finished runs, kept in a temporary file instead of memory:
// appended when a run ends, read back in pieces when a run is shown or saved, and
// copied into a fresh file once the runs dropped from the log make up most of it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;

class TToolLogSpool {
public:
    TToolLogSpool();
    ~TToolLogSpool();
    TToolLogSpool(const TToolLogSpool &) = delete;
    TToolLogSpool &operator=(const TToolLogSpool &) = delete;

    // The folder a new spool file is made in; the system's temporary folder when it is
    // empty or takes no file.
    void SetFolder(const QString &folder) { folder_ = folder; }
    // Removes the spool files that killed programs left in that folder and in the
    // temporary folder, once for each folder; those of programs still running stay.
    void Sweep();

    // Keeps the bytes; returns where they are kept, or -1 when the spool cannot take
    // them (the caller then keeps them itself).
    qint64 Put(const QByteArray &bytes);
    // Reads back length bytes kept at the place Put returned (or within them).
    bool Read(qint64 at, qint64 length, QByteArray &bytes);
    // Nothing before this place will be read again.
    void Release(qint64 before);
    // Forgets everything.
    void Clear();

    // What the spool file holds, kept or released: for tests and benchmarks.
    qint64 FileSize() const;

private:
    std::unique_ptr<QTemporaryFile> NewFile(const QString &folder);
    bool Open();
    void Compact();

    QString folder_;
    QString where_;         // the folder of the spool file in use
    QStringList swept_;     // folders where killed programs' spools were removed
    std::unique_ptr<QTemporaryFile> file_;
    qint64 base_ = 0;       // the place of the file's first byte
    qint64 released_ = 0;   // every place before this is free
};
