#pragma once
// The log file on disk: each finished run is one record, appended in one write and
// framed by an end line that gives the record's length, so that a record cut short by a
// kill or a full disk is recognised and cut off before the next one is appended.
#include <QByteArray>
#include <QString>

namespace ToolLogFile {

// The record of a run whose text (header and output) is given: the text, then
// "End of run <number>, <length of the text> bytes", then an empty line.
QByteArray Record(quint64 number, const QByteArray &text);

// Cuts a torn tail off the file: whatever follows the last whole record. A file of
// records written before they had end lines keeps its whole records as well. False when
// the file could not be read or cut.
bool Repair(const QString &path);

// Appends one record in one write. A write that fails part way is undone, so no half
// record stays behind. False when the record is not in the file, and why in why (the
// system's words) when given.
bool Append(const QString &path, const QByteArray &record, QString *why = nullptr);

} // namespace ToolLogFile
