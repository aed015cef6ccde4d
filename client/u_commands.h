#pragma once
// Forming the tool's command lines and queueing jobs: quoting an argument, the room in
// the job list, the texts that tell of a queued job.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TJobHost;
class TVisibleOutput;

// The file or drive an install reads, from its source argument (a quoted image path or
// a drive name), as a run's error box names it.
QByteArray SourceSubject(const QByteArray &source);

// Puts a piece of an argument string between double quotes so that the tool receives
// exactly that text as one argument: a quote and the backslashes before it, and trailing
// backslashes, are escaped by the rules the argument splitting undoes. Text without such
// characters comes out as "text".
QByteArray QuoteArgument(const QByteArray &text);

// Whether the tool can be given this text as it stands: everything reaches it as the
// program's 8-bit text (UTF-8 on Linux, the ANSI code page on Windows), and a character
// that text has no byte for would arrive as another one.
bool ToolTakesText(const QString &text);

// Whether the text holds a control character (a line break, a tab, a zero...): the
// command line would be cut or split there, and the saved queue could not keep it.
bool HoldsControlCharacter(const QString &text);
// The text with each control character shown as a question mark, for a box or a list.
QString VisibleText(QString text);
// The box that refuses a job whose field, named by its caption, holds a control
// character: which field and why (language key CONTROLCHARS).
QString ControlCharacterText(const QString &fieldCaption);

// Whether one more job fits in the pending list; when it does not, the user is told so
// (language key QUEUEFULL). A window that queues a job asks this before it writes the
// job's name into the next slot. Without a host there is no list and no room.
bool CheckJobRoom(const TJobHost *host);

// The "Job Status" notice's text for count pending jobs.
QString JobAddedText(const TVisibleOutput &texts, int count);
// A message text on one line, for a window's status line: line breaks become blanks.
QString StatusLine(QString text);
// Why a window's "Start Job" is greyed while jobs wait in the queue.
QString QueueWaitsText();

// Fills the "%s" placeholders of a language text with the values in order, safely: a
// placeholder without a value is left out, a value without a placeholder is ignored, and
// no other character of the text has a meaning.
QString FillPlaceholders(const QString &text, const QStringList &values);
