// Running the tool on Windows: arguments through QProcess (quoted by the C runtime's
// rules), output and error merged, no signals.
#include "tests/support/toolkit.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace ToolKit {
namespace {

// A stuck tool fails its test instead of hanging the suite.
constexpr int kPatienceMs = 120000;

// Runs child programs through QProcess, for a tool in the background as well as for
// World::RunProgram. Start copies this process's environment as it is at that moment, so extra
// variables must be set before the call. It reports no failure itself: Collect then finds no
// process to wait for and returns the default status of -1. Output taken early by ReadSome gathers
// in output_, and Finish appends what Collect still finds.
void Start(QProcess &process, const QString &program, const QList<QByteArray> &args, const QByteArray &sim,
           const QByteArray &cwd)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GARVO_SIM"), QString::fromLocal8Bit(sim));
    env.insert(QStringLiteral("GARVO_REAL_DRIVES"), QStringLiteral("0"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!cwd.isEmpty())
        process.setWorkingDirectory(QString::fromLocal8Bit(cwd));
    QStringList arguments;
    for (const QByteArray &arg : args)
        arguments << QString::fromLocal8Bit(arg);
    process.start(program, arguments);
    process.waitForStarted(kPatienceMs);
}

Result Collect(QProcess &process)
{
    Result result;
    // QProcess buffers the output while it waits, so a talkative child does not block. After a
    // timeout the result keeps status -1 and no output.
    if (!process.waitForFinished(kPatienceMs))
        return result;
    result.output = process.readAll();
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
    return result;
}

} // namespace

struct Running::Child {
    QProcess process;
};

Running::Running(const QList<QByteArray> &args, const QByteArray &sim, const QByteArray &cwd)
    : child_(std::make_unique<Child>())
{
    Start(child_->process, StandIn(), args, sim, cwd);
}

Running::~Running()
{
    if (child_->process.state() != QProcess::NotRunning) {
        child_->process.kill();
        child_->process.waitForFinished(kPatienceMs);
    }
}

bool Running::ReadSome()
{
    // Buffered bytes are looked for first, since waitForReadyRead waits for new data and would not
    // return for what has already arrived.
    if (child_->process.bytesAvailable() == 0 && !child_->process.waitForReadyRead(kPatienceMs))
        return false;
    output_ += child_->process.readAll();
    return true;
}

void Running::Signal(int)
{
    child_->process.kill();
}

Result Running::Finish()
{
    Result result = Collect(child_->process);
    // Collect returns just the bytes ReadSome has not taken, so they are appended and the whole
    // text is handed out.
    output_ += result.output;
    result.output = output_;
    return result;
}

Result World::RunProgram(const QString &program, const QList<QByteArray> &args,
                         const QList<QByteArray> &env) const
{
    QProcess process;
    for (const QByteArray &entry : env) {
        const qsizetype eq = entry.indexOf('=');
        qputenv(entry.left(eq).constData(), entry.mid(eq + 1));
    }
    Start(process, program, args, sim(), QFile::encodeName(path(QString())));
    for (const QByteArray &entry : env)
        qunsetenv(entry.left(entry.indexOf('=')).constData());
    return Collect(process);
}

} // namespace ToolKit
