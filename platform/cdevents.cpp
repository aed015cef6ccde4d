/*
 * Runs the platform's drive watcher and, when GARVO_SIM is set, the simulated drives beside it.
 * Both report through RaiseArrival and RaiseRemove, so listeners get the same two signals. Stop
 * drops both, and a later Start builds them anew with the kept interval.
 */
#include "cdevents.h"

#include <QRegularExpression>

#include "cdevents_sim.h"

CDEvents::CDEvents(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CDEvents1"));
}

// Defined here because deleting sim_ needs the complete CDSimDrives, which the header only
// declares.
CDEvents::~CDEvents() = default;

bool CDEvents::Start()
{
    if (Running())
        return true;
    source_ = CDEventsSource::Create(this);
    watching_ = source_ ? source_->Begin(pollMs_, preferPolling_) : Watching::Nothing;
    if (watching_ == Watching::Nothing)
        source_.reset();
    // The demo's and the tests' drives: `garvo sim_insert` must end a disc wait as a real
    // disc would.
    const QString world = qEnvironmentVariable("GARVO_SIM");
    if (!world.isEmpty())
        sim_ = std::make_unique<CDSimDrives>(this, world, pollMs_);
    return Running();
}

void CDEvents::Stop()
{
    source_.reset();
    sim_.reset();
    watching_ = Watching::Nothing;
}

void CDEvents::SetPollInterval(int ms)
{
    // Kept even while stopped, for the next Start; 20 becomes 100.
    pollMs_ = qMax(100, ms);
    if (source_)
        source_->SetPollInterval(pollMs_);
    if (sim_)
        sim_->SetPollInterval(pollMs_);
}

void CDEvents::PollNow()
{
    if (source_)
        source_->PollNow();
    if (sim_)
        sim_->Scan();
}

void CDEvents::RaiseArrival(const QString &drive)
{
    emit AfterArrival(drive);
}

void CDEvents::RaiseRemove(const QString &drive)
{
    emit AfterRemove(drive);
}

QString CDEvents::DriveName(const QString &device)
{
    // One digit only, so sr10 gets an empty name, while sr3 gives 9 - 3, "cd6:".
    static const QRegularExpression node(QStringLiteral("^(?:/dev/)?sr([0-9])$"));
    const QRegularExpressionMatch match = node.match(device);
    if (!match.hasMatch())
        return QString();
    const int number = match.captured(1).toInt();
    return QStringLiteral("cd%1:").arg(9 - number);
}
