#pragma once
// Files dragged from the desktop or a file manager onto a window.
#include <QStringList>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace DropFiles {

// The local files and folders a drag carries, in its order; nothing for other data.
QStringList LocalPaths(const QMimeData *data);
// Accepts a drag that carries at least one local file or folder.
void AcceptDrag(QDragEnterEvent *event);
// The paths of a drop, accepted when there are any.
QStringList TakeDrop(QDropEvent *event);

} // namespace DropFiles
