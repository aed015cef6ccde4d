#include "plainfile.h"

namespace PlainFile {

QString TemporaryName(const QString &path)
{
    return path + QStringLiteral(".saving");
}

} // namespace PlainFile
