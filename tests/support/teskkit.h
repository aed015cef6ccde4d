#pragma once
// What the client tests share: the tool stand-in of fake_garvo.cpp put into a program
// folder and what it prints read back, a window that counts the messages it gets, and
// forgetting what the last run left behind.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "platform/messages.h"
#include "client/u_tesk.h"

namespace FakeTool {

inline QString FileName()
{
#if defined(_WIN32)
    return QStringLiteral("garvo.exe");
#else
    return QStringLiteral("garvo");
#endif
}

inline bool InstallInto(const QString &folder)
{
    const QString path = QDir(folder).filePath(FileName());
    QFile::remove(path);
    return QFile::copy(QStringLiteral(FAKE_TOOL), path) &&
           QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The arguments the stand-in received, from its output of zero-ended texts.
inline QList<QByteArray> Arguments(const QByteArray &output)
{
    QList<QByteArray> arguments = output.split('\0');
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

} // namespace FakeTool

// The output of a run and the window it went to outlive the test that ran it.
inline void ForgetLastRun()
{
    ToolOutput.clear();
    OutputWindow = nullptr;
    OutputMessage = 0;
}

// Counts the window messages it receives and notes how much output had piled up at each.
class MessageCounter : public QObject {
public:
    QMap<int, int> counts;
    QList<qsizetype> outputSizes;

    bool event(QEvent *e) override
    {
        const int number = int(e->type());
        if (number >= Msg::WM_USER && number <= Msg::WM_STARTQUEUE) {
            ++counts[number];
            outputSizes.append(ToolOutput.size());
            return true;
        }
        return QObject::event(e);
    }
};
