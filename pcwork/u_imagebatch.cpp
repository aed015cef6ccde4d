#include "u_imagebatch.h"

#include <QDir>
#include <QFile>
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

// The bytes one sector of a cue sheet's track mode takes in its file.
int SectorBytes(const QString &mode)
{
    const qsizetype slash = mode.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        const int bytes = mode.mid(slash + 1).toInt(&ok);
        if (ok && bytes >= 2048)
            return bytes;
    }
    // AUDIO, CDG and every raw mode without a size: whole 2352-byte sectors.
    return mode.compare(QLatin1String("CDG"), Qt::CaseInsensitive) == 0 ? 2448 : 2352;
}

// The file a cue sheet's FILE line names, quoted or not, without its type word.
QString CueFileName(const QString &rest)
{
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        return close > 0 ? rest.mid(1, close - 1) : QString();
    }
    return rest.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

qint64 CueDataBytes(const QString &path)
{
    QFile sheet(path);
    // A sheet is a few lines; one far larger is no sheet and is taken by its own size.
    constexpr qint64 LargestSheet = qint64(64) * 1024;
    if (sheet.size() > LargestSheet || !sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        return QFileInfo(path).size();
    const QDir folder = QFileInfo(path).absoluteDir();
    qint64 total = 0;
    qint64 fileBytes = -1;  // the last FILE's size, until its first track gives the mode
    const auto count = [&](int sectorBytes) {
        if (fileBytes >= 0)
            total += fileBytes / sectorBytes * 2048;
        fileBytes = -1;
    };
    while (!sheet.atEnd()) {
        const QString line = QString::fromLocal8Bit(sheet.readLine()).trimmed();
        const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
        if (word == QLatin1String("FILE")) {
            count(2352);
            const QString name = CueFileName(line.mid(4).trimmed());
            const QFileInfo track(folder.filePath(name));
            fileBytes = !name.isEmpty() && track.isFile() ? track.size() : 0;
        } else if (word == QLatin1String("TRACK")) {
            count(SectorBytes(line.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty)));
        }
    }
    count(2352);
    return total;
}

} // namespace

qint64 DataBytes(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("cue"), Qt::CaseInsensitive) == 0)
        return CueDataBytes(path);
    return QFileInfo(path).size();
}

bool IsCdImage(const QString &path)
{
    return DataBytes(path) <= LargestCd;
}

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
        QString candidate =
            TrimEnd(FirstCharacters(name, NameLength - Characters(suffix))) + suffix;
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace ImageBatch
