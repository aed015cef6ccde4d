// Our INI reader and writer against Windows' own profile calls, as Wine implements them:
// generated and hostile files, the same lookups and writes on both sides, no difference
// allowed. Runs when wine and the cross-built probe are there.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>

#include "platform/inifile.h"
#include "platform/initext.h"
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

// A folder for the files and Wine's prefix, and the probe that answers requests about
// them. GARVO_KEEP_WINE_FILES keeps the files and requests for a look at a difference.
class TProbe {
public:
    TProbe() { dir_.setAutoRemove(false); }
    ~TProbe()
    {
        if (qEnvironmentVariableIsSet("GARVO_KEEP_WINE_FILES")) {
            qInfo("files kept in %s", qPrintable(dir_.path()));
            return;
        }
        // Wine leaves files without the right to write in its prefix.
        QDirIterator all(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::System
                                          | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext())
            QFile::setPermissions(all.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(dir_.path()).removeRecursively();
    }
    TProbe(const TProbe &) = delete;
    TProbe &operator=(const TProbe &) = delete;

    // Empty when the probe can run here, else why not.
    QString Missing() const
    {
        if (runner_.isEmpty())
            return QStringLiteral("wine is not installed");
        if (!QFile::exists(probe_))
            return QStringLiteral("the cross-built probe is missing");
        if (!dir_.isValid() || !QDir(dir_.path()).mkpath(QStringLiteral("prefix")))
            return QStringLiteral("no temporary folder");
        return QString();
    }
    QString Path(const QString &name) const { return dir_.filePath(name); }

    // The probe's answer lines to the requests, in order; false with why when it failed.
    bool Ask(const QByteArray &requests, QList<QByteArray> &answers, QString &why) const
    {
        const QString requestFile = Path(QStringLiteral("requests.txt"));
        QFile out(requestFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(requests) != requests.size()) {
            why = QStringLiteral("the requests could not be written");
            return false;
        }
        out.close();
        QProcess run;
        if (runner_ == QLatin1String("native")) {
            run.start(probe_, {WindowsPath(requestFile)});
        } else {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("WINEPREFIX"), Path(QStringLiteral("prefix")));
            env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
            env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
            env.remove(QStringLiteral("DISPLAY"));
            run.setProcessEnvironment(env);
            run.start(runner_, {probe_, WindowsPath(requestFile)});
        }
        if (!run.waitForStarted()) {
            why = QStringLiteral("wine did not start");
            return false;
        }
        if (!run.waitForFinished(240000)) {
            run.kill();
            run.waitForFinished();
            why = QStringLiteral("wine did not answer in four minutes");
            return false;
        }
        if (run.exitCode() != 0) {
            why = QStringLiteral("the probe ended with %1").arg(run.exitCode());
            return false;
        }
        answers.clear();
        for (const QByteArray &line : run.readAllStandardOutput().split('\n')) {
            const QByteArray answer = line.trimmed();   // the probe's output has CR LF lines
            if (!answer.isEmpty())
                answers.append(answer);
        }
        return true;
    }

private:
    QTemporaryDir dir_;
    QString runner_ = ProbeRunner();
    QString probe_ = qEnvironmentVariable("GARVO_INI_PROBE");
};

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace

class TestIniFileWine : public QObject {
    Q_OBJECT

private slots:
    void sameAnswersAsWindows();
    void markAtTheStartOfANameOrValueIsKept();
    void codePageLettersGoInAsWindowsWritesThem();
};

void TestIniFileWine::sameAnswersAsWindows()
{
    const TProbe probe;
    if (const QString missing = probe.Missing(); !missing.isEmpty()) {
        if (ProbeRunner().isEmpty())
            QSKIP(qPrintable(missing));
        QFAIL(qPrintable(missing));
    }
    Dice dice(20261222);
    Dice encodings(20261226);
    QByteArray requests;
    QList<Lookup> lookups;              // in request order, reads only
    QList<QByteArray> expectedOurs;     // our answer for each read, in order
    QList<QString> lookupKinds;         // "read", "ours written", "wine written"
    int writes = 0;
    for (int n = 0; n < 600; ++n) {
        const QString name = probe.Path(QStringLiteral("f%1.ini").arg(n, 4, 10, QLatin1Char('0')));
        bool emptyName = false;
        const QByteArray bytes = File(dice, encodings, emptyName);
        const bool wide = IniCodec::Detect(bytes) != IniCodec::Encoding::Bytes;
        QVERIFY(WriteFile(name, bytes));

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
    QList<QByteArray> answers;
    QString why;
    QVERIFY2(probe.Ask(requests, answers, why), qPrintable(why));

    int at = 0;   // index into lookups
    int compared = 0;
    QByteArray lastWine;   // Windows' answer on Wine's own written copy
    for (const QByteArray &answer : answers) {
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

// A U+FEFF at the start of a value or key of a Unicode file is a character of the text,
// which Windows' wide call hands out; only the file's own first one is its mark.
void TestIniFileWine::markAtTheStartOfANameOrValueIsKept()
{
    const TProbe probe;
    if (const QString missing = probe.Missing(); !missing.isEmpty()) {
        if (ProbeRunner().isEmpty())
            QSKIP(qPrintable(missing));
        QFAIL(qPrintable(missing));
    }
    const auto utf16 = [](const QString &text) {
        return QByteArray("\xFF\xFE") + IniCodec::Utf8ToUtf16(text.toUtf8(), false);
    };
    const auto utf8 = [](const QString &text) { return QByteArray("\xEF\xBB\xBF") + text.toUtf8(); };
    const QString lines = QStringLiteral(
        "[S]\r\nk=\uFEFFx\r\nq=\"\uFEFFquoted\"\r\nonly=\uFEFF\r\n\uFEFFkey=1\r\nmid=a\uFEFFb\r\n");
    const struct {
        QString key;
        QString value;
    } asks[] = {
        {QStringLiteral("k"), QStringLiteral("\uFEFFx")},
        {QStringLiteral("q"), QStringLiteral("\uFEFFquoted")},
        {QStringLiteral("only"), QStringLiteral("\uFEFF")},
        {QStringLiteral("\uFEFFkey"), QStringLiteral("1")},
        {QStringLiteral("mid"), QStringLiteral("a\uFEFFb")},
    };
    QByteArray requests;
    QList<QPair<QString, QString>> expected;   // what we read, and where
    for (const QByteArray &bytes : {utf16(lines), utf8(lines)}) {
        const QString file = probe.Path(QStringLiteral("mark%1.ini").arg(expected.size()));
        QVERIFY(WriteFile(file, bytes));
        const TIniText text(bytes);
        for (const auto &ask : asks) {
            QCOMPARE(text.ReadString(QStringLiteral("S"), ask.key, QStringLiteral("<missing>")), ask.value);
            requests += Request('U', file, {"S", ask.key.toUtf8()});
            expected.append({ask.value, QFileInfo(file).fileName() + QLatin1Char(' ') + ask.key});
        }
        // The key as the list of a section gives it, which the language files are read by.
        QCOMPARE(text.ReadSectionLines(QStringLiteral("S")).at(3).first, QStringLiteral("\uFEFFkey"));
    }
    QList<QByteArray> answers;
    QString why;
    QVERIFY2(probe.Ask(requests, answers, why), qPrintable(why));
    QCOMPARE(answers.size(), expected.size());
    for (qsizetype i = 0; i < answers.size(); ++i)
        QVERIFY2(answers[i] == "U " + expected[i].first.toUtf8().toHex(),
                 qPrintable(expected[i].second + QStringLiteral(": Windows ")
                            + QString::fromLatin1(answers[i])));
}

// On Windows a settings file of ASCII alone is in the code page: a new letter goes in as
// Windows' own call writes it, and letters another program writes later in the code page
// read back beside it.
void TestIniFileWine::codePageLettersGoInAsWindowsWritesThem()
{
#ifndef Q_OS_WIN
    QSKIP("elsewhere a file of ASCII alone is UTF-8, as the text files around it");
#endif
    const TProbe probe;
    if (const QString missing = probe.Missing(); !missing.isEmpty())
        QFAIL(qPrintable(missing));
    const QString value = QString::fromUtf8("C:\\Spiele \u00fc\\");
    const QByteArray codePage("C:\\Spiele \xFC\\");
    const QByteArray other("FRAN\xC7" "AIS");
    const struct {
        const char *name;
        const char *before;   // nullptr: no file
    } cases[] = {
        {"ascii", "[COMMON]\r\nIP=10.0.0.1\r\n"},
        {"none", nullptr},
        {"empty", ""},
        {"codepage", "[COMMON]\r\nTITLE=Gr\xF6\xDF" "e\r\n"},
    };
    QByteArray requests;
    QList<QByteArray> expected;
    for (const auto &c : cases) {
        const QString ours = probe.Path(QLatin1String(c.name) + QStringLiteral(".ours.ini"));
        const QString wine = probe.Path(QLatin1String(c.name) + QStringLiteral(".wine.ini"));
        if (c.before)
            QVERIFY(WriteFile(ours, c.before) && WriteFile(wine, c.before));
        QVERIFY(TIniFile(ours).WriteString(QStringLiteral("COMMON"), QStringLiteral("ISOPATH"), value));
        requests += Request('W', wine, {"COMMON", "ISOPATH", codePage});
        requests += Request('R', wine, {"COMMON", "ISOPATH"});
        requests += Request('R', ours, {"COMMON", "ISOPATH"});
        requests += Request('W', ours, {"COMMON", "LANG", other});
        expected << "W 1" << "R " + codePage.toHex() << "R " + codePage.toHex() << "W 1";
    }
    QList<QByteArray> answers;
    QString why;
    QVERIFY2(probe.Ask(requests, answers, why), qPrintable(why));
    QCOMPARE(answers, expected);
    for (const auto &c : cases) {
        const TIniFile ours(probe.Path(QLatin1String(c.name) + QStringLiteral(".ours.ini")));
        QCOMPARE(ours.ReadString(QStringLiteral("COMMON"), QStringLiteral("ISOPATH"), QString()), value);
        QCOMPARE(ours.ReadString(QStringLiteral("COMMON"), QStringLiteral("LANG"), QString()),
                 QString::fromUtf8("FRAN\u00c7AIS"));
    }
}

QTEST_GUILESS_MAIN(TestIniFileWine)
#include "test_inifile_wine.moc"
