#pragma once
// Files dragged from the desktop or a file manager onto a window.
#include <QStringList>
#include <Qt>
#include <functional>

class QMimeData;
class QWidget;

namespace DropFiles {

// The local files and folders a drag carries, in its order and in the system's
// separators; nothing for other data.
QStringList LocalPaths(const QMimeData *data);

// The action a drop of files is taken with: a copy, else a link; never a move, after
// which the file manager would delete the files it handed over. IgnoreAction when the
// source offers neither.
Qt::DropAction TakenAction(Qt::DropActions offered);

// Every drop of local files anywhere on the window, its edit fields included, goes to
// take. The call comes once the drop has ended, so that the file manager is not held
// while the images are read.
void Route(QWidget *window, std::function<void(const QStringList &)> take);

} // namespace DropFiles
