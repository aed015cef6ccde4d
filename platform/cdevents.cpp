#include "cdevents.h"

#include <QRegularExpression>

CDEvents::CDEvents(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CDEvents1"));
}

CDEvents::~CDEvents() = default;

bool CDEvents::Start()
{
    if (Running())
        return true;
    source_ = CDEventsSource::Create(this);
    watching_ = source_ ? source_->Begin(pollMs_, preferPolling_) : Watching::Nothing;
    if (watching_ == Watching::Nothing)
        source_.reset();
    return watching_ != Watching::Nothing;
}

void CDEvents::Stop()
{
    source_.reset();
    watching_ = Watching::Nothing;
}

void CDEvents::SetPollInterval(int ms)
{
    pollMs_ = qMax(100, ms);
    if (source_)
        source_->SetPollInterval(pollMs_);
}

void CDEvents::PollNow()
{
    if (source_)
        source_->PollNow();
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
    static const QRegularExpression node(QStringLiteral("^(?:/dev/)?sr([0-9])$"));
    const QRegularExpressionMatch match = node.match(device);
    if (!match.hasMatch())
        return QString();
    const int number = match.captured(1).toInt();
    return QStringLiteral("cd%1:").arg(9 - number);
}
