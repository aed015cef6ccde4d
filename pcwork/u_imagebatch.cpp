#include "u_imagebatch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ImageBatch {

namespace {

const QStringList Suffixes = {QStringLiteral("iso"), QStringLiteral("cue"),
                              QStringLiteral("nrg"), QStringLiteral("gi")};

int Characters(const QString &text)
{
    return int(text.toUcs4().size());
}

QString FirstCharacters(const QString &text, int count)
{
    const QList<uint> ucs4 = text.toUcs4();
    const QList<uint> head = ucs4.mid(0, std::min<qsizetype>(count, ucs4.size()));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(head.constData()), head.size());
}

QString TrimEnd(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Names in the order a person reads them: runs of digits by their value, so that
// "Game 2" comes before "Game 10"; letters without regard to case.
bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    return a < b;  // equal but for case: still one fixed order
}

} // namespace

bool IsImageFile(const QString &path)
{
    return Suffixes.contains(QFileInfo(path).suffix().toLower());
}

TExpanded Expand(const QStringList &paths)
{
    TExpanded expanded;
    QSet<QString> seen;
    const auto add = [&](const QString &path) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (seen.contains(absolute))
            return;
        seen.insert(absolute);
        expanded.Files << path;
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            add(path);
            continue;
        }
        QStringList inside;
        // System too: a broken link or a pipe of an image's name is reported, not passed
        // over in silence.
        const QDir folder(path);
        for (const QFileInfo &entry :
             folder.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (IsImageFile(entry.fileName()))
                inside << entry.filePath();
        }
        std::sort(inside.begin(), inside.end(), [](const QString &a, const QString &b) {
            return NaturalLess(QFileInfo(a).fileName(), QFileInfo(b).fileName());
        });
        if (inside.isEmpty())
            expanded.EmptyFolders << path;
        for (const QString &file : inside)
            add(file);
    }
    return expanded;
}

QString CutName(const QString &text)
{
    return TrimEnd(FirstCharacters(text, NameLength));
}

QString UniqueName(const QString &name, const QSet<QString> &taken)
{
    if (!taken.contains(name))
        return name;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString candidate =
            TrimEnd(FirstCharacters(name, NameLength - Characters(suffix))) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace ImageBatch
