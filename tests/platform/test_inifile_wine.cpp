// Our INI reader and writer against Windows' own profile calls, as Wine implements them:
// generated and hostile files, the same lookups and writes on both sides, no difference
// allowed. Runs when wine and the cross-built probe are there.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

#include "platform/inifile.h"
#include "tests/support/testenv.h"

namespace {

// A small deterministic generator, so that a difference found is found again.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33);
    }
    int Below(int n) { return int(Next() % uint32_t(n)); }
    template <typename T>
    const T &Pick(const QList<T> &list) { return list.at(Below(int(list.size()))); }

private:
    uint64_t state_;
};

const QList<QByteArray> Sections{"COMMON", "common", "S", "T", "", "a]b", "NEW"};
const QList<QByteArray> Keys{"IP", "ip", "LANG", "k", "K", ";IP", "", "I", "RELEASE", "[broken"};

QByteArray LineEnd(Dice &dice)
{
    static const QList<QByteArray> ends{"\n", "\r\n", "\r", "\r\r\n", "\n\n", "\n\r"};
    return dice.Pick(ends);
}

QByteArray Blanks(Dice &dice, bool wide)
{
    static const QList<QByteArray> blanks{"", "", " ", "\t", "\x0b", "\x0c", "\x1a", "  \t"};
    static const QList<QByteArray> others{"\xa0", "\x01", "\x1f"};
    // Characters that only look blank are kept out of files read as UTF-16.
    if (!wide && dice.Below(8) == 0)
        return dice.Pick(others);
    return dice.Pick(blanks);
}

QByteArray Value(Dice &dice, bool wide)
{
    static const QList<QByteArray> values{
        "x", "10.0.0.1", "a=b", "\"q\"", "'q'", "\"", "\"\"", "\"a'", "two words",
        "1", "0", "-1", "abc", "\"in side\" ", "; not a comment", "[z]"};
    switch (dice.Below(12)) {
    case 0:
        return QByteArray(2040 + dice.Below(12), 'a');
    case 1:
        return '"' + QByteArray(2044 + dice.Below(6), 'b') + '"';
    case 2:
        return QString(1020 + dice.Below(8), QChar(0xE9)).toUtf8();
    case 3:
        return wide ? QByteArray("\xc3\xa9t\xc3\xa9") : QByteArray("a\0b", 3);
    case 4:
        return wide ? QByteArray("'\xc3\xa9'") : QByteArray("Gr\xf6\xdf" "e");
    default:
        return dice.Pick(values);
    }
}

// A header of the section "" counts when reading, but Wine's own write leaves it out of
// the file it saves (real Windows keeps it), so files with one skip the comparison of
// writes.
QByteArray Header(Dice &dice, bool wide, bool &emptyName)
{
    static const QList<QByteArray> odd{"[]", "[broken", "[a]b]", "  [T]  junk", "[ S ]"};
    QByteArray header;
    if (dice.Below(5) == 0)
        header = dice.Pick(odd);
    else if (!wide && dice.Below(12) == 0)
        header = QByteArray("[S\0x]", 5);
    else
        header = Blanks(dice, wide) + '[' + dice.Pick(Sections) + ']' + Blanks(dice, wide);
    if (header.contains("[]"))
        emptyName = true;
    return header;
}

QByteArray KeyLine(Dice &dice, bool wide)
{
    QByteArray key = dice.Pick(Keys);
    if (!wide && dice.Below(15) == 0)
        key = QByteArray("I\0P", 3);
    if (dice.Below(10) == 0)
        return Blanks(dice, wide) + key + Blanks(dice, wide);   // no "=": no value
    return Blanks(dice, wide) + key + Blanks(dice, wide) + '=' + Blanks(dice, wide)
        + Value(dice, wide) + Blanks(dice, wide);
}

// A file with a byte order mark in one of the three encodings Windows knows by one; the
// encoding comes from dice of its own, so that the other files stay as they were.
QByteArray Marked(Dice &encodings, const QByteArray &utf8)
{
    const QByteArray body = utf8.mid(3);
    switch (encodings.Below(3)) {
    case 0:
        return utf8;
    case 1:
        return "\xff\xfe" + IniCodec::Utf8ToUtf16(body, false);
    default:
        return "\xfe\xff" + IniCodec::Utf8ToUtf16(body, true);
    }
}

QByteArray File(Dice &dice, Dice &encodings, bool &emptyName)
{
    emptyName = false;
    const bool wide = dice.Below(8) == 0;   // with a byte order mark
    QByteArray text = wide ? QByteArray("\xef\xbb\xbf") : QByteArray();
    const int lines = 1 + dice.Below(12);
    for (int i = 0; i < lines; ++i) {
        const int kind = dice.Below(10);
        if (kind < 3)
            text += Header(dice, wide, emptyName);
        else if (kind < 9)
            text += KeyLine(dice, wide);
        else if (!wide)
            for (int n = dice.Below(20); n > 0; --n)   // noise, never a line end
                text += char(0x20 + dice.Below(0xE0));
        if (i + 1 < lines || dice.Below(2))
            text += LineEnd(dice);
    }
    if (wide)
        return Marked(encodings, text);
    // Noise that happens to start like UTF-16 would read as characters beyond the code
    // page, which the 8-bit call maps by a table of its own; UTF-16 files are made above.
    if (text.startsWith('\xff') || text.startsWith('\xfe'))
        text.prepend(' ');
    return text;
}

struct Lookup {
    QString file;
    QByteArray section;
    QByteArray key;
};

// Under Wine the Linux root is drive Z:; a Windows build's paths have their drive already.
QString WindowsPath(const QString &path)
{
    const QString drive = path.startsWith(QLatin1Char('/')) ? QStringLiteral("Z:") : QString();
    return drive + QDir::toNativeSeparators(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The probe through wine on Linux, as it is on Windows; empty when it cannot run here.
QString ProbeRunner()
{
#ifdef Q_OS_WIN
    return QStringLiteral("native");
#else
    return QStandardPaths::findExecutable(QStringLiteral("wine"));
#endif
}

QByteArray Request(char kind, const QString &file, const QList<QByteArray> &fields)
{
    QByteArray line(1, kind);
    line += ' ' + WindowsPath(file).toLatin1().toHex();
    for (const QByteArray &field : fields)
        line += ' ' + field.toHex();
    return line + '\n';
}

// Our answer as the 8-bit call would hand it out: a file with a byte order mark (UTF-8 or
// UTF-16) is read as Unicode there and answered in the 8-bit code page.
QByteArray Ours(const TIniText &text, bool wide, const Lookup &lookup)
{
    const std::optional<QByteArray> value = text.Value(lookup.section, lookup.key);
    if (!value)
        return "-";
    return (wide ? QString::fromUtf8(*value).toLatin1() : *value).toHex();
}

} // namespace

class TestIniFileWine : public QObject {
    Q_OBJECT

private slots:
    void sameAnswersAsWindows();
};

void TestIniFileWine::sameAnswersAsWindows()
{
    const QString wine = ProbeRunner();
    const QString probe = qEnvironmentVariable("GARVO_INI_PROBE");
    if (wine.isEmpty())
        QSKIP("wine is not installed");
    QVERIFY2(QFile::exists(probe), "the cross-built probe is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // GARVO_KEEP_WINE_FILES keeps the files and requests for a look at a difference.
    const bool keep = qEnvironmentVariableIsSet("GARVO_KEEP_WINE_FILES");
    dir.setAutoRemove(false);
    const auto cleanUp = qScopeGuard([&] {
        if (keep) {
            qInfo("files kept in %s", qPrintable(dir.path()));
            return;
        }
        // Wine leaves files without the right to write in its prefix.
        QDirIterator all(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System
                                         | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext())
            QFile::setPermissions(all.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir.path()).removeRecursively();
    });
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("prefix")));

    Dice dice(20261222);
    Dice encodings(20261226);
    QByteArray requests;
    QList<Lookup> lookups;              // in request order, reads only
    QList<QByteArray> expectedOurs;     // our answer for each read, in order
    QList<QString> lookupKinds;         // "read", "ours written", "wine written"
    int writes = 0;
    for (int n = 0; n < 600; ++n) {
        const QString name = dir.filePath(QStringLiteral("f%1.ini").arg(n, 4, 10, QLatin1Char('0')));
        bool emptyName = false;
        const QByteArray bytes = File(dice, encodings, emptyName);
        const bool wide = IniCodec::Detect(bytes) != IniCodec::Encoding::Bytes;
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();

        QList<QPair<QByteArray, QByteArray>> asks;
        for (const QByteArray &section : {QByteArray("COMMON"), QByteArray(), QByteArray("S")})
            for (const QByteArray &key : {QByteArray("IP"), QByteArray("k")})
                asks.append({section, key});
        for (int i = 0; i < 8; ++i)
            asks.append({dice.Pick(Sections), dice.Pick(Keys)});

        const TIniText text(bytes);
        for (const auto &ask : asks) {
            const Lookup lookup{name, ask.first, ask.second};
            requests += Request('R', name, {ask.first, ask.second});
            lookups.append(lookup);
            expectedOurs.append(Ours(text, wide, lookup));
            lookupKinds.append(QStringLiteral("read"));
        }

        // Every third file also takes a write, on each side its own copy; then both
        // copies are read by Windows and ours by us.
        if (n % 3 != 0 || emptyName)
            continue;
        static const QList<QByteArray> writeSections{"COMMON", "common", "", "S", "NEW"};
        static const QList<QByteArray> writeKeys{"IP", "LANG", "k", "NEWKEY", "I"};
        static const QList<QByteArray> writeValues{"10.0.0.1", "a=b", "x;y", "[z]", "1"};
        const QByteArray section = dice.Pick(writeSections);
        const QByteArray key = dice.Pick(writeKeys);
        const QByteArray value = dice.Pick(writeValues);
        const QString oursName = name + QStringLiteral(".ours");
        const QString wineName = name + QStringLiteral(".wine");
        QVERIFY(QFile::copy(name, oursName) && QFile::copy(name, wineName));
        TIniFile ours(oursName);
        QVERIFY2(ours.WriteString(QString::fromLatin1(section), QString::fromLatin1(key),
                                  QString::fromLatin1(value)),
                 qPrintable(name));
        requests += Request('W', wineName, {section, key, value});
        ++writes;
        const TIniText written(TestEnv::ReadAll(oursName));
        for (const auto &ask : asks) {
            for (const QString &copy : {wineName, oursName}) {
                const Lookup lookup{copy, ask.first, ask.second};
                requests += Request('R', copy, {ask.first, ask.second});
                lookups.append(lookup);
                expectedOurs.append(Ours(written, wide, lookup));
                lookupKinds.append(copy == wineName ? QStringLiteral("wine written")
                                                    : QStringLiteral("ours written"));
            }
        }
    }
    const QString requestFile = dir.filePath(QStringLiteral("requests.txt"));
    {
        QFile out(requestFile);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(requests) == requests.size());
    }

    QProcess run;
    if (wine == QLatin1String("native")) {
        run.start(probe, {WindowsPath(requestFile)});
    } else {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), dir.filePath(QStringLiteral("prefix")));
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        env.remove(QStringLiteral("DISPLAY"));
        run.setProcessEnvironment(env);
        run.start(wine, {probe, WindowsPath(requestFile)});
    }
    QVERIFY2(run.waitForStarted(), "wine did not start");
    if (!run.waitForFinished(240000)) {
        run.kill();
        run.waitForFinished();
        QFAIL("wine did not answer in four minutes");
    }
    QCOMPARE(run.exitCode(), 0);
    const QList<QByteArray> answers = run.readAllStandardOutput().split('\n');

    int at = 0;   // index into lookups
    int compared = 0;
    QByteArray lastWine;   // Windows' answer on Wine's own written copy
    for (const QByteArray &line : answers) {
        const QByteArray answer = line.trimmed();   // the probe's output has CR LF lines
        if (answer.startsWith("W ")) {
            QCOMPARE(answer, QByteArray("W 1"));
            continue;
        }
        if (!answer.startsWith("R"))
            continue;
        QVERIFY(at < lookups.size());
        const Lookup &lookup = lookups.at(at);
        const QByteArray windows = answer.mid(2).trimmed();
        const QString kind = lookupKinds.at(at);
        const QByteArray context = QFileInfo(lookup.file).fileName().toLatin1() + " [" + lookup.section
            + "] " + lookup.key + " (" + kind.toLatin1() + "): Windows " + windows.left(60)
            + ", ours ";
        // The file itself, to find the case again.
        const QByteArray shown = TestEnv::ReadAll(lookup.file).left(300).toPercentEncoding(" =[];\"'");
        if (kind == QStringLiteral("wine written")) {
            lastWine = windows;
        } else if (kind == QStringLiteral("ours written")) {
            // Our written file reads in Windows as Wine's own write does, and in ours too.
            QVERIFY2(windows == lastWine, (context + "Windows on Wine's write " + lastWine.left(60) + "\nfile: " + shown).constData());
        }
        if (kind != QStringLiteral("wine written")) {
            QVERIFY2(windows == expectedOurs.at(at), (context + expectedOurs.at(at).left(60) + "\nfile: " + shown).constData());
        }
        ++at;
        ++compared;
    }
    QCOMPARE(at, lookups.size());
    qInfo("%d answers compared, %d writes", compared, writes);
}

QTEST_GUILESS_MAIN(TestIniFileWine)
#include "test_inifile_wine.moc"
