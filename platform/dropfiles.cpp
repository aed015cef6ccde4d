#include "dropfiles.h"

#include "nativepath.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace DropFiles {

namespace {

QString LocalPath(QUrl url)
{
    // Some file managers name this computer as "localhost", which a local path leaves out.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    return url.isLocalFile() ? NativePath::Of(url.toLocalFile()) : QString();
}

// Takes the drags of files meant for one window from the window and from every field on
// it that would otherwise take them as text.
class TDropRoute : public QObject {
public:
    TDropRoute(QWidget *window, std::function<void(const QStringList &)> take)
        : QObject(window), window_(window), take_(std::move(take))
    {
        Watch();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // Fields made since the last look.
            if (watched == window_)
                Watch();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return Offer(static_cast<QDragMoveEvent *>(event));
        case QEvent::Drop:
            return Take(static_cast<QDropEvent *>(event));
        default:
            return false;
        }
    }

private:
    void Watch()
    {
        window_->setAcceptDrops(true);
        window_->installEventFilter(this);
        for (QWidget *child : window_->findChildren<QWidget *>()) {
            if (child->acceptDrops())
                child->installEventFilter(this);
        }
    }

    // A drag or drop of files is answered here with Copy or Link, or refused; any other
    // (text onto a field) goes on as before: false.
    static bool Answer(QDropEvent *event, const QStringList &paths)
    {
        if (paths.isEmpty())
            return false;
        const Qt::DropAction action = TakenAction(event->possibleActions());
        if (action == Qt::IgnoreAction) {
            event->ignore();
            return true;
        }
        event->setDropAction(action);
        event->accept();
        return true;
    }

    bool Offer(QDragMoveEvent *event) { return Answer(event, LocalPaths(event->mimeData())); }

    bool Take(QDropEvent *event)
    {
        const QStringList paths = LocalPaths(event->mimeData());
        if (!Answer(event, paths))
            return false;
        if (event->isAccepted())
            QMetaObject::invokeMethod(
                this, [this, paths] { take_(paths); }, Qt::QueuedConnection);
        return true;
    }

    QPointer<QWidget> window_;
    std::function<void(const QStringList &)> take_;
};

} // namespace

QStringList LocalPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // Only files of this computer: a web address is nothing to install from.
        const QString path = LocalPath(url);
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

Qt::DropAction TakenAction(Qt::DropActions offered)
{
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

void Route(QWidget *window, std::function<void(const QStringList &)> take)
{
    if (window)
        new TDropRoute(window, std::move(take));
}

} // namespace DropFiles
