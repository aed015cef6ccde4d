// Not a test: a window that starts a drag of the files named on its command line when
// pressed, offering the actions a file manager offers, so that a drop onto the program
// can be tried on a real screen (xdotool presses here and releases over the target).
//   dragsource [--actions=copy,move,link] [--default=move] FILE...
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

Qt::DropAction Action(const QString &name)
{
    if (name == QLatin1String("move"))
        return Qt::MoveAction;
    if (name == QLatin1String("link"))
        return Qt::LinkAction;
    return Qt::CopyAction;
}

class TDragSource : public QLabel {
public:
    TDragSource(const QList<QUrl> &urls, Qt::DropActions actions, Qt::DropAction preferred)
        : urls_(urls), actions_(actions), preferred_(preferred)
    {
        setText(QStringLiteral("drag me"));
        setAlignment(Qt::AlignCenter);
        resize(160, 80);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(actions_, preferred_);
        std::printf("drop action: %d\n", int(done));
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
    Qt::DropActions actions_;
    Qt::DropAction preferred_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    Qt::DropAction preferred = Qt::MoveAction;
    QList<QUrl> urls;
    const QStringList args = app.arguments().mid(1);
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--actions="))) {
            actions = {};
            for (const QString &name : arg.mid(10).split(QLatin1Char(',')))
                actions |= Action(name);
        } else if (arg.startsWith(QLatin1String("--default="))) {
            preferred = Action(arg.mid(10));
        } else {
            urls << QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath());
        }
    }
    TDragSource source(urls, actions, preferred);
    source.setWindowTitle(QStringLiteral("dragsource"));
    source.show();
    return app.exec();
}
