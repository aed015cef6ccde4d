// The INI reader and writer: the platform's reading rules, and writes that keep every
// other byte of the file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "inifile.h"
#include "testenv.h"

using Pairs = QList<QPair<QString, QString>>;

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readSectionLines();
    void missingFileReadsEmpty();
    void decodeText_data();
    void decodeText();

    void writeKeepsOtherBytes_data();
    void writeKeepsOtherBytes();
    void writeIntoMissingFile();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void refusedWriteLeavesFile_data();
    void refusedWriteLeavesFile();
    void unwritablePlaceLeavesOldFile();
    void readOnlyFolderLeavesOldFile();

private:
    QString Path(const QString &name) const { return QDir(dir_->path()).filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestIniFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString def = QStringLiteral("<default>");
    const QByteArray long3000(3000, 'x');
    QTest::newRow("section and key ignore case") << QByteArray("[Common]\nLang=GERMAN\n") << "COMMON" << "lANG" << "GERMAN";
    QTest::newRow("blanks around key and value") << QByteArray("[S]\n \t key \t=  two words \t\n") << "S" << "key" << "two words";
    QTest::newRow("blanks in the header") << QByteArray("  [ S ]  \nk=v\n") << "S" << "k" << "v";
    QTest::newRow("double quotes removed") << QByteArray("[S]\nk=  \"  inner blanks \"  \n") << "S" << "k" << "  inner blanks ";
    QTest::newRow("single quotes removed") << QByteArray("[S]\nk='x'\n") << "S" << "k" << "x";
    QTest::newRow("only one pair removed") << QByteArray("[S]\nk=\"\"x\"\"\n") << "S" << "k" << "\"x\"";
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nk=\"x'\n") << "S" << "k" << "\"x'";
    QTest::newRow("a lone quote kept") << QByteArray("[S]\nk=\"\n") << "S" << "k" << "\"";
    QTest::newRow("first of two equal keys") << QByteArray("[S]\nK=first\nk=second\n") << "S" << "k" << "first";
    QTest::newRow("value holding =") << QByteArray("[S]\nk=a=b = c\n") << "S" << "k" << "a=b = c";
    QTest::newRow("3000 characters cut to 2047") << QByteArray("[S]\nk=" + long3000 + "\n") << "S" << "k" << QString(2047, QLatin1Char('x'));
    QTest::newRow("quotes go before the cut") << QByteArray("[S]\nk=\"" + long3000 + "\"\n") << "S" << "k" << QString(2047, QLatin1Char('x'));
    QTest::newRow("empty value is not the default") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
    QTest::newRow("missing key") << QByteArray("[S]\nother=1\n") << "S" << "k" << def;
    QTest::newRow("missing section") << QByteArray("[T]\nk=1\n") << "S" << "k" << def;
    QTest::newRow("key of the next section") << QByteArray("[S]\n[T]\nk=1\n") << "S" << "k" << def;
    QTest::newRow("pairs before any section") << QByteArray("k=1\n[S]\n") << "S" << "k" << def;
    QTest::newRow("section repeated later") << QByteArray("[S]\na=1\n[T]\nk=0\n[s]\nk=2\n") << "S" << "k" << "2";
    QTest::newRow("comment line is no key") << QByteArray("[S]\n;k=commented\n  ; k=too\nk=real\n") << "S" << "k" << "real";
    QTest::newRow("line without = ignored") << QByteArray("[S]\nk\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("header without ] ignored") << QByteArray("[S]\n[broken\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("text after the header") << QByteArray("[S] ; note\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("CR LF lines") << QByteArray("[S]\r\nk=v\r\nn=w\r\n") << "S" << "k" << "v";
    QTest::newRow("last line without line end") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
    QTest::newRow("byte order mark skipped") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("UTF-8 value") << QByteArray("[S]\nk=Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\n") << "S" << "k" << QString::fromUtf8("Größe €");
    QTest::newRow("Windows-1252 fallback") << QByteArray("[S]\nk=Gr\xF6\xDF" "e \x80\n") << "S" << "k" << QString::fromUtf8("Größe €");
    QTest::newRow("1252 in a key") << QByteArray("[S]\nGr\xF6\xDF" "e=1\n") << "S" << QString::fromUtf8("GRÖßE") << "1";
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(WriteBytes(Path("t.ini"), file));
    QCOMPARE(TIniFile(Path("t.ini")).ReadString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("integer");   // with default 42
    QTest::addColumn<bool>("boolean");  // with default true

    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("positive") << QByteArray("12") << 12 << true;
    QTest::newRow("negative") << QByteArray("-3") << -3 << true;
    QTest::newRow("plus sign") << QByteArray("+1") << 1 << true;
    QTest::newRow("blanks") << QByteArray("  7  ") << 7 << true;
    QTest::newRow("quoted") << QByteArray("\"0\"") << 0 << false;
    QTest::newRow("empty") << QByteArray("") << 42 << true;
    QTest::newRow("word") << QByteArray("yes") << 42 << true;
    QTest::newRow("digits then text") << QByteArray("12abc") << 42 << true;
    QTest::newRow("too large") << QByteArray("99999999999") << 42 << true;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    QVERIFY(WriteBytes(Path("t.ini"), "[COMMON]\nK=" + value + "\n"));
    const TIniFile ini(Path("t.ini"));
    QCOMPARE(ini.ReadInteger("common", "k", 42), integer);
    QCOMPARE(ini.ReadBool("common", "k", true), boolean);
    QCOMPARE(ini.ReadBool("common", "missing", false), false);
    QCOMPARE(ini.ReadInteger("common", "missing", -9), -9);
}

void TestIniFile::readSectionLines()
{
    QVERIFY(WriteBytes(Path("lang.ini"),
                       "[BUTTONS]\r\n"
                       "pb_cdgo=Start Job\r\n"
                       "; pb_hidden=comment\r\n"
                       "\x01 pb_close \t=\t Close\x02\r\n"
                       "caption=a=b\r\n"
                       "pb_cdgo=second\r\n"
                       "pb_empty=\r\n"
                       "pb_quoted=\" &Read TOC \"\r\n"
                       "no pair here\r\n"
                       "[LABEL]\r\n"
                       "l_ps2ip=PS2 IP\r\n"
                       "[buttons]\r\n"
                       "pb_late=Later\r\n"));
    const TIniFile ini(Path("lang.ini"));
    const Pairs expected{{"pb_cdgo", "Start Job"}, {"pb_close", "Close"}, {"caption", "a=b"},
                         {"pb_cdgo", "second"},    {"pb_empty", ""},      {"pb_quoted", "&Read TOC"},
                         {"pb_late", "Later"}};
    QCOMPARE(ini.ReadSectionLines("Buttons"), expected);
    QCOMPARE(ini.ReadSectionLines("LABEL"), (Pairs{{"l_ps2ip", "PS2 IP"}}));
    QCOMPARE(ini.ReadSectionLines("NONE"), Pairs());
}

void TestIniFile::missingFileReadsEmpty()
{
    const TIniFile ini(Path("absent.ini"));
    QCOMPARE(ini.ReadString("COMMON", "LANG", "ENGLISH"), QStringLiteral("ENGLISH"));
    QCOMPARE(ini.ReadInteger("COMMON", "RELEASE", 0), 0);
    QCOMPARE(ini.ReadBool("COMMON", "ASPI", true), true);
    QVERIFY(ini.ReadSectionLines("BUTTONS").isEmpty());
    // A folder in place of the file reads as empty too.
    const TIniFile folder(dir_->path());
    QCOMPARE(folder.ReadString("COMMON", "LANG", "x"), QStringLiteral("x"));
    QVERIFY(!QFileInfo::exists(Path("absent.ini")));
}

void TestIniFile::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("plain") << QStringLiteral("plain");
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xAE") << QString::fromUtf8("ä€🎮");
    QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
    QTest::newRow("1252 letters") << QByteArray("\xE4\xF6\xFC\xDF") << QString::fromUtf8("äöüß");
    QTest::newRow("1252 high table") << QByteArray("\x80\x8A\x99\x9F") << QString::fromUtf8("€Š™Ÿ");
    QTest::newRow("1252 undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                          << QString(QList<QChar>{QChar(0x81), QChar(0x8D), QChar(0x8F), QChar(0x90), QChar(0x9D)}.constData(), 5);
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
    QTest::newRow("encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€");
    QTest::newRow("above U+10FFFF is not UTF-8") << QByteArray("\xF4\x90\x80\x80") << QString::fromUtf8("ô\u0090€€");
    QTest::newRow("cut sequence at the end") << QByteArray("a\xC3") << QString::fromUtf8("aÃ");
    QTest::newRow("zero byte kept") << QByteArray("a\0b", 3) << QString(QList<QChar>{QChar('a'), QChar(0), QChar('b')}.constData(), 3);
}

void TestIniFile::decodeText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeText(bytes), text);
}

void TestIniFile::writeKeepsOtherBytes_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("replace the first occurrence in place") << "replace" << "common" << "LANG" << "DEUTSCH";
    QTest::newRow("new key after the section's last pair") << "append" << "COMMON" << "ISOPATH" << "/home/user/iso";
    QTest::newRow("new section at the end") << "section" << "NEW" << "KEY" << "value";
    QTest::newRow("1252 file stays 1252") << "cp1252" << "COMMON" << "LANG" << QString::fromUtf8("FRANÇAIS €");
    QTest::newRow("1252 file moves to UTF-8") << "toutf8" << "COMMON" << "LANG" << QString::fromUtf8("日本語");
    QTest::newRow("BOM kept, padded value quoted") << "bom" << "COMMON" << "IP" << " padded ";
}

void TestIniFile::writeKeepsOtherBytes()
{
    QFETCH(QString, golden);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QDir data(TestEnv::DataDir() + QStringLiteral("/ini"));
    const QByteArray input = ReadBytes(data.filePath(golden + ".in.ini"));
    const QByteArray expected = ReadBytes(data.filePath(golden + ".out.ini"));
    QVERIFY(WriteBytes(Path("t.ini"), input));
    TIniFile ini(Path("t.ini"));
    QVERIFY(ini.WriteString(section, key, value));
    QCOMPARE(ReadBytes(Path("t.ini")), expected);
    QCOMPARE(ini.ReadString(section, key, "<default>"), value);
}

void TestIniFile::writeIntoMissingFile()
{
    TIniFile ini(Path("garvo_gui.ini"));
    QVERIFY(ini.WriteString("COMMON", "IP", "192.168.0.10"));
    QVERIFY(ini.WriteInteger("COMMON", "RELEASE", 1));
    QVERIFY(ini.WriteBool("COMMON", "ASPI", false));
    QVERIFY(ini.WriteBool("Other", "COMPRESS", true));
    QVERIFY(ini.WriteString("common", "ip", "10.0.0.1"));
    QCOMPARE(ReadBytes(Path("garvo_gui.ini")),
             QByteArray("[COMMON]\nIP=10.0.0.1\nRELEASE=1\nASPI=0\n\n[Other]\nCOMPRESS=1\n"));
    QCOMPARE(ini.ReadInteger("COMMON", "RELEASE", 0), 1);
    QCOMPARE(ini.ReadBool("COMMON", "ASPI", true), false);
    QCOMPARE(ini.ReadBool("OTHER", "compress", false), true);
    // Nothing but the file itself is left in the folder (no temporary file).
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"garvo_gui.ini"});
}

void TestIniFile::writtenValuesReadBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "C:\\Games\\ISO\\";
    QTest::newRow("leading and trailing blanks") << "  padded\t";
    QTest::newRow("double quoted") << "\"quoted\"";
    QTest::newRow("single quoted") << "'single'";
    QTest::newRow("holding =") << "a=b";
    QTest::newRow("empty") << "";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Größe € 日本");
    QTest::newRow("2047 characters") << QString(2047, QLatin1Char('y'));
    QTest::newRow("semicolon first") << "; not a comment";
    QTest::newRow("bracket first") << "[not a section]";
}

void TestIniFile::writtenValuesReadBack()
{
    QFETCH(QString, value);
    TIniFile ini(Path("t.ini"));
    QVERIFY(ini.WriteString("COMMON", "ISOPATH", value));
    QVERIFY(ini.WriteString("COMMON", "AFTER", "kept"));
    QCOMPARE(ini.ReadString("COMMON", "ISOPATH", "<default>"), value);
    QCOMPARE(ini.ReadString("COMMON", "AFTER", "<default>"), QStringLiteral("kept"));
    QVERIFY(ini.WriteString("COMMON", "ISOPATH", value));   // the same again changes nothing
    QCOMPARE(ini.ReadSectionLines("COMMON").size(), 2);
}

void TestIniFile::refusedWriteLeavesFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line feed in the value") << "COMMON" << "IP" << "1.2.3.4\nLANG=EVIL";
    QTest::newRow("carriage return in the value") << "COMMON" << "IP" << "1.2.3.4\r[X]";
    QTest::newRow("zero in the value") << "COMMON" << "IP" << QString(QList<QChar>{QChar('a'), QChar(0)}.constData(), 2);
    QTest::newRow("= in the key") << "COMMON" << "LANG=X" << "v";
    QTest::newRow("empty key") << "COMMON" << "  " << "v";
    QTest::newRow("key opening a section") << "COMMON" << "[X]" << "v";
    QTest::newRow("key starting a comment") << "COMMON" << ";x" << "v";
    QTest::newRow("line break in the key") << "COMMON" << "A\nB" << "v";
    QTest::newRow("] in the section") << "A]B" << "K" << "v";
    QTest::newRow("line break in the section") << "A\r\nB" << "K" << "v";
}

void TestIniFile::refusedWriteLeavesFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[COMMON]\r\nIP=192.168.0.10\r\nLANG=ENGLISH\r\n");
    QVERIFY(WriteBytes(Path("t.ini"), before));
    TIniFile ini(Path("t.ini"));
    QVERIFY(!ini.WriteString(section, key, value));
    QCOMPARE(ReadBytes(Path("t.ini")), before);
    QCOMPARE(ini.ReadString("COMMON", "LANG", ""), QStringLiteral("ENGLISH"));
}

void TestIniFile::unwritablePlaceLeavesOldFile()
{
    // A folder that does not exist: no file and no folder appear.
    TIniFile nowhere(Path("missing/garvo_gui.ini"));
    QVERIFY(!nowhere.WriteString("COMMON", "IP", "1"));
    QVERIFY(!QFileInfo::exists(Path("missing")));

    // A name so long that no temporary file beside it can be made: the write must fail
    // before it touches the old file (this holds for root as well).
    const QString longName = QString(248, QLatin1Char('g')) + QStringLiteral(".ini");
    const QByteArray before("[COMMON]\nIP=192.168.0.10\n; comment\n");
    QVERIFY(WriteBytes(Path(longName), before));
    TIniFile ini(Path(longName));
    QVERIFY(!ini.WriteString("COMMON", "IP", "10.0.0.1"));
    QCOMPARE(ReadBytes(Path(longName)), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{longName});

    // A folder in place of the file.
    QVERIFY(QDir(dir_->path()).mkdir("folder.ini"));
    TIniFile folder(Path("folder.ini"));
    QVERIFY(!folder.WriteString("COMMON", "IP", "1"));
    QVERIFY(QFileInfo(Path("folder.ini")).isDir());
}

void TestIniFile::readOnlyFolderLeavesOldFile()
{
    if (::geteuid() == 0)
        QSKIP("root may write into a read-only folder");
    QVERIFY(QDir(dir_->path()).mkdir("ro"));
    const QByteArray before("[COMMON]\nIP=192.168.0.10\n");
    QVERIFY(WriteBytes(Path("ro/t.ini"), before));
    QVERIFY(QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::ExeOwner));
    TIniFile ini(Path("ro/t.ini"));
    const bool written = ini.WriteString("COMMON", "IP", "10.0.0.1");
    QFile::setPermissions(Path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(ReadBytes(Path("ro/t.ini")), before);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
