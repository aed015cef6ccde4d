// The INI reader and writer: the platform's reading rules, and writes that keep every
// other byte of the file, through the platform's own file calls. The faults that need
// POSIX (pipes, links, a killed writer, mounts and limits) are in test_inifile_posix.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/inifile.h"
#include "platform/plainfile.h"
#include "tests/support/testenv.h"
#ifdef Q_OS_WIN
#include "tests/support/writefailure_win32.h"
#endif

using Pairs = QList<QPair<QString, QString>>;

namespace {

// Returns a marker text for a file that cannot be opened, so that a lost file is not mistaken for
// an empty one.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Replaces whatever the file held. It is opened without the text flag, so line ends reach the disk
// exactly as given, on Windows too, and a short write counts as failure.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The eight settings as a save stores them, in its order.
QList<QPair<QString, QString>> EightKeys(const QString &tag)
{
    return {{"IP", "10.0.0." + tag},      {"ISOPATH", "/iso/" + tag}, {"LANG", "LANG" + tag},
            {"RELEASE", tag.right(1)},    {"28bit", tag.right(1)},    {"ASPI", tag.right(1)},
            {"TOXIC", tag.right(1)},      {"COMPRESS", tag.right(1)}};
}

} // namespace

// Most tests write a file into a folder of their own, read or change it through TIniFile and
// compare the result byte for byte; a few work on TIniText in memory. init() runs before each row
// of each test, so rows never see one another's files. The _data slots run outside that cycle and
// must not use Path().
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
    void utf16FileKeepsEveryUnit_data();
    void utf16FileKeepsEveryUnit();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void newLettersTakeTheFilesEncoding_data();
    void newLettersTakeTheFilesEncoding();
    void refusedWriteLeavesFile_data();
    void refusedWriteLeavesFile();
    void unwritablePlaceLeavesOldFile();
    void oddFilesReadAsEmpty_data();
    void oddFilesReadAsEmpty();
#ifdef Q_OS_WIN
    void windowsRefusalsLeaveTheFile_data();
    void windowsRefusalsLeaveTheFile();
#endif

    void windowsAnswers_data();
    void windowsAnswers();
    void manyKeysLikeSingleWrites_data();
    void manyKeysLikeSingleWrites();
    void refusedKeyStopsTheWholeSave();
    void staleTemporaryFileIsTakenOver();

private:
    QString Path(const QString &name) const { return QDir(dir_->path()).filePath(name); }
    // Owns the current row's folder; replacing it deletes the previous folder with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestIniFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // A failure here keeps the row from running against a folder that does not exist.
    QVERIFY(dir_->isValid());
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The same text that readString() passes as default, so the two must be changed together. A
    // row expecting it says that nothing was found; a row expecting "" says that the key is there
    // with an empty value.
    const QString def = QStringLiteral("<default>");
    const QByteArray long3000(3000, 'x');
    QTest::newRow("section and key ignore case") << QByteArray("[Common]\nLang=GERMAN\n") << "COMMON" << "lANG" << "GERMAN";
    QTest::newRow("blanks around key and value") << QByteArray("[S]\n \t key \t=  two words \t\n") << "S" << "key" << "two words";
    QTest::newRow("blanks in the header") << QByteArray("  [ S ]  \nk=v\n") << "S" << "k" << "v";
    // The outer blanks are trimmed first, then the quotes are taken off, and the blanks they
    // enclosed stay.
    QTest::newRow("double quotes removed") << QByteArray("[S]\nk=  \"  inner blanks \"  \n") << "S" << "k" << "  inner blanks ";
    QTest::newRow("single quotes removed") << QByteArray("[S]\nk='x'\n") << "S" << "k" << "x";
    QTest::newRow("only one pair removed") << QByteArray("[S]\nk=\"\"x\"\"\n") << "S" << "k" << "\"x\"";
    QTest::newRow("unmatched quotes kept") << QByteArray("[S]\nk=\"x'\n") << "S" << "k" << "\"x'";
    // A single quote mark is both the first and the last character, so a pair needs a length of at
    // least two.
    QTest::newRow("a lone quote kept") << QByteArray("[S]\nk=\"\n") << "S" << "k" << "\"";
    QTest::newRow("first of two equal keys") << QByteArray("[S]\nK=first\nk=second\n") << "S" << "k" << "first";
    QTest::newRow("value holding =") << QByteArray("[S]\nk=a=b = c\n") << "S" << "k" << "a=b = c";
    QTest::newRow("3000 characters cut to 2047") << QByteArray("[S]\nk=" + long3000 + "\n") << "S" << "k" << QString(2047, QLatin1Char('x'));
    // The raw value is 3002 characters, yet all 2047 returned are letters. Cutting first would
    // lose the closing quote and leave the opening one unmatched.
    QTest::newRow("quotes go before the cut") << QByteArray("[S]\nk=\"" + long3000 + "\"\n") << "S" << "k" << QString(2047, QLatin1Char('x'));
    QTest::newRow("empty value is not the default") << QByteArray("[S]\nk=\n") << "S" << "k" << "";
    QTest::newRow("missing key") << QByteArray("[S]\nother=1\n") << "S" << "k" << def;
    QTest::newRow("missing section") << QByteArray("[T]\nk=1\n") << "S" << "k" << def;
    QTest::newRow("key of the next section") << QByteArray("[S]\n[T]\nk=1\n") << "S" << "k" << def;
    QTest::newRow("pairs before any section") << QByteArray("k=1\n[S]\n") << "S" << "k" << def;
    // The empty name stands for the lines above the first header, and the later k=2 does not count
    // because it belongs to S.
    QTest::newRow("pairs before any section are section \"\"") << QByteArray("k=1\n[S]\nk=2\n") << "" << "k" << "1";
    // The search stops at the first section of that name, even when only a later one holds the
    // key.
    QTest::newRow("only the first of two equal sections counts") << QByteArray("[S]\na=1\n[T]\nk=0\n[s]\nk=2\n") << "S" << "k" << def;
    QTest::newRow("the first of two equal sections") << QByteArray("[S]\na=1\n[s]\na=2\n") << "s" << "a" << "1";
    QTest::newRow("comment line is no key") << QByteArray("[S]\n;k=commented\n  ; k=too\nk=real\n") << "S" << "k" << "real";
    QTest::newRow("line without = elsewhere") << QByteArray("[S]\nother\nk=v\n") << "S" << "k" << "v";
    // The bare "k" counts as the first match. The search ends there with the default and does not
    // go on to k=v.
    QTest::newRow("key without = has no value and hides a later one") << QByteArray("[S]\nk\nk=v\n") << "S" << "k" << def;
    QTest::newRow("lone CR ends a line") << QByteArray("[S]\rk=v\rn=w") << "S" << "k" << "v";
    // Besides space and tab, the bytes 0B, 0C and 1A are trimmed around both key and value; the
    // next row shows that 01 and 1F are not.
    QTest::newRow("VT, FF and ^Z are blanks") << QByteArray("[S]\n\x0b k\x1a=\x0c v \x1a\x0b\n") << "S" << "k" << "v";
    QTest::newRow("other control characters are not") << QByteArray("[S]\nk=\x01v\x1f\n") << "S" << "k" << "\x01v\x1f";
    // The length is given because the array would otherwise end at the zero byte in the literal.
    QTest::newRow("zero byte ends the value") << QByteArray("[S]\nk=a\0b\n", 10) << "S" << "k" << "a";
    // Since the value stops at the zero byte, its closing quote is never seen, and the opening one
    // stays as an unmatched quote.
    QTest::newRow("zero byte before the closing quote") << QByteArray("[S]\nk=\"a\0b\"\n", 12) << "S" << "k" << "\"a";
    // The limit counts bytes, not characters: 1500 letters of two bytes make 3000, and the cut at
    // 2047 leaves 1023 whole letters and half of one, which is dropped.
    QTest::newRow("3000 UTF-8 bytes cut at 2047 bytes") << QByteArray("[S]\nk=" + QString(1500, QChar(0xE9)).toUtf8() + "\n") << "S" << "k" << QString(1023, QChar(0xE9));
    // This value is 2049 bytes with its quotes and yields 2046 letters, one fewer than the
    // 3002-byte value further up. No single order of cutting and unquoting satisfies both rows, so
    // a simplification of that step has to be tried against the two together.
    QTest::newRow("cut first, then unquoted") << QByteArray("[S]\nk=\"" + QByteArray(2047, 'a') + "\"\n") << "S" << "k" << QString(2046, QLatin1Char('a'));
    // The broken header does not end section S either, so k is still found in it.
    QTest::newRow("header without ] ignored") << QByteArray("[S]\n[broken\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("text after the header") << QByteArray("[S] ; note\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("CR LF lines") << QByteArray("[S]\r\nk=v\r\nn=w\r\n") << "S" << "k" << "v";
    QTest::newRow("last line without line end") << QByteArray("[S]\nk=v") << "S" << "k" << "v";
    QTest::newRow("byte order mark skipped") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << "S" << "k" << "v";
    // The literal is split before the "e" because that letter would otherwise be read as another
    // hex digit of \x9F.
    QTest::newRow("UTF-8 value") << QByteArray("[S]\nk=Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC\n") << "S" << "k" << QString::fromUtf8("Größe €");
    QTest::newRow("Windows-1252 fallback") << QByteArray("[S]\nk=Gr\xF6\xDF" "e \x80\n") << "S" << "k" << QString::fromUtf8("Größe €");
    // Case is ignored for ASCII letters alone: R and E match r and e, and the ö is already the
    // same in both.
    QTest::newRow("1252 in a key") << QByteArray("[S]\nGr\xF6\xDF" "e=1\n") << "S" << QString::fromUtf8("GRößE") << "1";
    // Here the capital Ö is asked for and the file holds a small ö, so the key is not found.
    QTest::newRow("non-ASCII letters keep their case") << QByteArray("[S]\nGr\xF6\xDF" "e=1\n") << "S" << QString::fromUtf8("GRÖßE") << def;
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
    // Any number but zero is true; text that is not a number gives the default, which is true
    // here.
    QTest::addColumn<bool>("flag");     // ReadBool with default true

    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("positive") << QByteArray("12") << 12 << true;
    QTest::newRow("negative") << QByteArray("-3") << -3 << true;
    QTest::newRow("plus sign") << QByteArray("+1") << 1 << true;
    QTest::newRow("blanks") << QByteArray("  7  ") << 7 << true;
    QTest::newRow("quoted") << QByteArray("\"0\"") << 0 << false;
    // ReadString would return the empty text itself, but an empty value is no number, so the
    // default applies.
    QTest::newRow("empty") << QByteArray("") << 42 << true;
    QTest::newRow("word") << QByteArray("yes") << 42 << true;
    // The whole value has to be a number; leading digits are not picked out.
    QTest::newRow("digits then text") << QByteArray("12abc") << 42 << true;
    // The value is beyond the 2147483647 that a 32-bit int can hold, and it gives the default, not
    // a wrapped number.
    QTest::newRow("too large") << QByteArray("99999999999") << 42 << true;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, integer);
    QFETCH(bool, flag);
    QVERIFY(WriteBytes(Path("t.ini"), "[COMMON]\nK=" + value + "\n"));
    const TIniFile ini(Path("t.ini"));
    QCOMPARE(ini.ReadInteger("common", "k", 42), integer);
    QCOMPARE(ini.ReadBool("common", "k", true), flag);
    // The defaults differ from those above, to show that the caller's own value comes back for a
    // missing key.
    QCOMPARE(ini.ReadBool("common", "missing", false), false);
    QCOMPARE(ini.ReadInteger("common", "missing", -9), -9);
}

void TestIniFile::readSectionLines()
{
    // Holds a comment, a repeated key, an empty value, a quoted value, a line without "=" and a
    // repeated section, so one listing meets all these cases.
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
    // The list keeps file order and repeated keys, where ReadString would stop at the first. It
    // also trims more: the 01 and 02 bytes around pb_close are gone, and so are the blanks inside
    // the quotes of pb_quoted, both of which ReadString keeps.
    const Pairs expected{{"pb_cdgo", "Start Job"}, {"pb_close", "Close"}, {"caption", "a=b"},
                         {"pb_cdgo", "second"},    {"pb_empty", ""},      {"pb_quoted", "&Read TOC"}};
    // The later "[buttons]" is a second section of that name: it does not count.
    QCOMPARE(ini.ReadSectionLines("Buttons"), expected);
    QCOMPARE(ini.ReadSectionLines("LABEL"), (Pairs{{"l_ps2ip", "PS2 IP"}}));
    // An unknown section gives an empty list, not an error.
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
    // Reading must not create the file.
    QVERIFY(!QFileInfo::exists(Path("absent.ini")));
}

void TestIniFile::decodeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("plain") << QStringLiteral("plain");
    // Letters of two, three and four bytes; the last one lies outside the 16-bit range and becomes
    // a surrogate pair.
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xAE") << QString::fromUtf8("ä€🎮");
    QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x");
    // Ten bytes: the mark, x, the euro sign, and the pair D83C DFAE for U+1F3AE. The length is
    // given because x carries a zero byte.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEx\0\xAC\x20\x3C\xD8\xAE\xDF", 10) << QString::fromUtf8("x€🎮");
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0x\x20\xAC\xD8\x3C\xDF\xAE", 10) << QString::fromUtf8("x€🎮");
    QTest::newRow("1252 letters") << QByteArray("\xE4\xF6\xFC\xDF") << QString::fromUtf8("äöüß");
    // Between 80 and 9F, Windows-1252 differs from Latin-1, where these bytes are control
    // characters.
    QTest::newRow("1252 high table") << QByteArray("\x80\x8A\x99\x9F") << QString::fromUtf8("€Š™Ÿ");
    // Five bytes have no letter in the table and turn into the characters with the same numbers,
    // so decoding loses nothing.
    QTest::newRow("1252 undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                          << QString(QList<QChar>{QChar(0x81), QChar(0x8D), QChar(0x8F), QChar(0x90), QChar(0x9D)}.constData(), 5);
    // A lax decoder would read these two bytes as "/". As they are not valid UTF-8, the text is
    // read as 1252 instead.
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
    // Read as UTF-8 this would be U+D800, half of a surrogate pair, which the encoding does not
    // allow.
    QTest::newRow("encoded surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€");
    // These four bytes would give U+110000, one past the last code point.
    QTest::newRow("above U+10FFFF is not UTF-8") << QByteArray("\xF4\x90\x80\x80") << QString::fromUtf8("ô\u0090€€");
    // One incomplete sequence is enough to have the bytes read as 1252, where C3 is Ã.
    QTest::newRow("cut sequence at the end") << QByteArray("a\xC3") << QString::fromUtf8("aÃ");
    // Decoding keeps a zero byte; it is only the reading of a value that stops there.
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
    // Names a pair of data files: "replace" stands for replace.in.ini, the file before the write,
    // and replace.out.ini, the bytes expected after it.
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("replace the first occurrence in place") << "replace" << "common" << "LANG" << "DEUTSCH";
    QTest::newRow("new key after the section's last pair") << "append" << "COMMON" << "ISOPATH" << "/home/user/iso";
    QTest::newRow("new section at the end") << "section" << "NEW" << "KEY" << "value";
    // Ç and € both have a place in 1252, so the file need not change its encoding, unlike with the
    // Japanese text of the next row.
    QTest::newRow("1252 file stays 1252") << "cp1252" << "COMMON" << "LANG" << QString::fromUtf8("FRANÇAIS €");
    QTest::newRow("1252 file moves to UTF-8") << "toutf8" << "COMMON" << "LANG" << QString::fromUtf8("日本語");
    // The reader trims outer blanks, so without the quotes this value would come back as "padded".
    QTest::newRow("BOM kept, padded value quoted") << "bom" << "COMMON" << "IP" << " padded ";
    // Lines of a UTF-16 file keep their units, a lone surrogate and a pair among them.
    QTest::newRow("UTF-16 LE file stays UTF-16 LE") << "utf16le" << "COMMON" << "lang" << QString::fromUtf8("日本語");
    QTest::newRow("UTF-16 BE file stays UTF-16 BE") << "utf16be" << "COMMON" << "lang" << QString::fromUtf8("日本語");
    QTest::newRow("into the first of two equal sections") << "duplicate" << "COMMON" << "LANG" << "DEUTSCH";
    QTest::newRow("lone CR lines stay lone CR") << "lonecr" << "COMMON" << "LANG" << "DEUTSCH";
    QTest::newRow("section \"\" before the first header") << "nosection" << "" << "LANG" << "DEUTSCH";
    QTest::newRow("section \"\" made at the top") << "topsection" << "" << "LANG" << "DEUTSCH";
    QTest::newRow("key without = gets its value") << "novalue" << "COMMON" << "LANG" << "DEUTSCH";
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
    // The write goes to a copy in the temporary folder, which keeps the data files unchanged.
    QVERIFY(WriteBytes(Path("t.ini"), input));
    TIniFile ini(Path("t.ini"));
    QVERIFY(ini.WriteString(section, key, value));
    QCOMPARE(ReadBytes(Path("t.ini")), expected);
    // The object that wrote is asked again, so its own view of the file has to follow the write.
    QCOMPARE(ini.ReadString(section, key, "<default>"), value);
}

void TestIniFile::utf16FileKeepsEveryUnit_data()
{
    QTest::addColumn<QByteArray>("file");   // UTF-16 LE without its byte order mark
    // Copies the 16-bit units in the machine's own byte order, which is little endian only on such
    // a machine. The length stops at the first zero unit, so the row holding one is put together
    // from pieces.
    const auto le = [](const char16_t *text) {
        return QByteArray(reinterpret_cast<const char *>(text),
                          qsizetype(std::char_traits<char16_t>::length(text) * 2));
    };
    // The literal is split after the surrogate because the "b" would count as a further hex digit.
    QTest::newRow("a lone high surrogate") << le(u"[S]\r\nk=a\xD800" u"b\r\n");
    QTest::newRow("a lone low surrogate at the end") << le(u"[S]\nk=v\n\xDC00");
    QTest::newRow("a pair and a reversed pair") << le(u"[S]\nk=\xD83C\xDFAE \xDFAE\xD83C\n");
    QTest::newRow("a zero unit") << le(u"[S]\nk=a") + QByteArray(2, '\0') + le(u"b\n");
    QTest::newRow("an odd last byte") << le(u"[S]\nk=v\n") + 'x';
    QTest::newRow("units that look like 8-bit bytes") << le(u"[S]\nk=\x00E9\x00FF\x0080\n");
}

// A write into a UTF-16 file keeps each unit of the other lines, as Windows' own write
// does, whatever they hold.
void TestIniFile::utf16FileKeepsEveryUnit()
{
    QFETCH(QByteArray, file);
    // The same units are tried in both byte orders; swapping the bytes of each unit gives the
    // big-endian form.
    for (const bool big : {false, true}) {
        QByteArray body = file;
        if (big) {
            // The bound leaves an odd last byte where it is, since it has no partner to swap with.
            for (qsizetype i = 0; i + 1 < body.size(); i += 2)
                std::swap(body[i], body[i + 1]);
        }
        const QByteArray bytes = (big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE")) + body;
        // Parsing and writing out again without a change must give the same bytes, the odd last
        // one included.
        QCOMPARE(TIniText(bytes).Bytes(), bytes);
        TIniText text(bytes);
        // None of the rows has a section T, so the new lines go to the end and the old contents
        // must remain as the start of the file.
        QVERIFY(text.WriteString("T", "new", QString::fromUtf8("\u00e9")));
        const QByteArray written = text.Bytes();
        // An odd last byte is left out of the comparison: the row with the extra x has 2 + 16 + 1
        // = 19 bytes, of which the first 18 must survive the write.
        QVERIFY2(written.startsWith(bytes.left(bytes.size() - bytes.size() % 2)),
                 written.toHex().constData());
        QCOMPARE(TIniText(written).ReadString("t", "NEW", "<missing>"), QString::fromUtf8("\u00e9"));
    }
}

void TestIniFile::writeIntoMissingFile()
{
    TIniFile ini(Path("garvo_gui.ini"));
    // The first write creates the file; the later ones add to it or change it through the same
    // object.
    QVERIFY(ini.WriteString("COMMON", "IP", "192.168.0.10"));
    QVERIFY(ini.WriteInteger("COMMON", "RELEASE", 1));
    QVERIFY(ini.WriteBool("COMMON", "ASPI", false));
    QVERIFY(ini.WriteBool("Other", "COMPRESS", true));
    // Section and key are found in spite of the small letters. The line is changed in place, so IP
    // stays first and the names keep their first spelling.
    QVERIFY(ini.WriteString("common", "ip", "10.0.0.1"));
    // A new file takes the platform's line end, as Windows' own profile calls write it.
    QByteArray expected("[COMMON]\nIP=10.0.0.1\nRELEASE=1\nASPI=0\n\n[Other]\nCOMPRESS=1\n");
#ifdef Q_OS_WIN
    expected.replace("\n", "\r\n");
#endif
    QCOMPARE(ReadBytes(Path("garvo_gui.ini")), expected);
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
    // The reader takes one pair of quotes off, so this value has to be stored inside a further
    // pair to come back with its own.
    QTest::newRow("double quoted") << "\"quoted\"";
    QTest::newRow("single quoted") << "'single'";
    QTest::newRow("holding =") << "a=b";
    QTest::newRow("empty") << "";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Größe € 日本");
    // The longest value that the reader returns uncut.
    QTest::newRow("2047 characters") << QString(2047, QLatin1Char('y'));
    // A semicolon starts a comment only at the start of a line; here it follows "ISOPATH=". The
    // same goes for the bracket in the next row.
    QTest::newRow("semicolon first") << "; not a comment";
    QTest::newRow("bracket first") << "[not a section]";
}

void TestIniFile::writtenValuesReadBack()
{
    QFETCH(QString, value);
    TIniFile ini(Path("t.ini"));
    QVERIFY(ini.WriteString("COMMON", "ISOPATH", value));
    // A second key behind the odd value shows that the value does not swallow or break the line
    // after it.
    QVERIFY(ini.WriteString("COMMON", "AFTER", "kept"));
    QCOMPARE(ini.ReadString("COMMON", "ISOPATH", "<default>"), value);
    QCOMPARE(ini.ReadString("COMMON", "AFTER", "<default>"), QStringLiteral("kept"));
    QVERIFY(ini.WriteString("COMMON", "ISOPATH", value));   // the same again changes nothing
    // Still two lines: the repeated write found the key again and did not append another. The
    // empty value counts as a line too.
    QCOMPARE(ini.ReadSectionLines("COMMON").size(), 2);
}

// A file without a byte order mark takes new letters in its own encoding: one of ASCII
// alone is in the code page on Windows (as its own calls write it) and UTF-8 elsewhere;
// a letter the code page has no place for moves the whole file to UTF-8.
void TestIniFile::newLettersTakeTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("before");   // "<none>": no file
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("onWindows");
    QTest::addColumn<QByteArray>("elsewhere");
    const QString spiele = QString::fromUtf8("C:\\Spiele \u00fc\\");
    const QByteArray ascii("[COMMON]\r\nIP=1\r\n");
    // The old lines end in CR LF, so the new line does the same on both platforms; only the bytes
    // for ü differ, FC against C3 BC.
    QTest::newRow("ASCII file, a code-page letter")
        << ascii << spiele << QByteArray(ascii + "ISOPATH=C:\\Spiele \xFC\\\r\n")
        << QByteArray(ascii + "ISOPATH=C:\\Spiele \xC3\xBC\\\r\n");
    // With no lines to follow, the line end is the platform's own, so here the two results differ
    // in that as well.
    QTest::newRow("no file, a code-page letter")
        << QByteArray("<none>") << spiele
        << QByteArray("[COMMON]\r\nISOPATH=C:\\Spiele \xFC\\\r\n")
        << QByteArray("[COMMON]\nISOPATH=C:\\Spiele \xC3\xBC\\\n");
    QTest::newRow("ASCII file, a letter beyond the code page")
        << ascii << QString::fromUtf8("\u65e5\u672c")
        << QByteArray(ascii + "ISOPATH=\xE6\x97\xA5\xE6\x9C\xAC\r\n")
        << QByteArray(ascii + "ISOPATH=\xE6\x97\xA5\xE6\x9C\xAC\r\n");
    // The Ç is already stored as two bytes, which marks the file as UTF-8, so ü is written as two
    // bytes on Windows too.
    const QByteArray utf8("[COMMON]\r\nLANG=FRAN\xC3\x87" "AIS\r\n");
    QTest::newRow("UTF-8 file stays UTF-8")
        << utf8 << spiele << QByteArray(utf8 + "ISOPATH=C:\\Spiele \xC3\xBC\\\r\n")
        << QByteArray(utf8 + "ISOPATH=C:\\Spiele \xC3\xBC\\\r\n");
}

void TestIniFile::newLettersTakeTheFilesEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, onWindows);
    QFETCH(QByteArray, elsewhere);
    // No file and an empty file are different starting points, hence a marker and not an empty
    // array.
    if (before != "<none>")
        QVERIFY(WriteBytes(Path("t.ini"), before));
    TIniFile ini(Path("t.ini"));
    QVERIFY(ini.WriteString("COMMON", "ISOPATH", value));
#ifdef Q_OS_WIN
    QCOMPARE(ReadBytes(Path("t.ini")), onWindows);
#else
    QCOMPARE(ReadBytes(Path("t.ini")), elsewhere);
#endif
    // A new object reads from disk and has to recognise the encoding from the bytes alone.
    QCOMPARE(TIniFile(Path("t.ini")).ReadString("COMMON", "ISOPATH", "<missing>"), value);
}

void TestIniFile::refusedWriteLeavesFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it stands, this value would become two lines, and the second would be a LANG
    // setting of its own.
    QTest::newRow("line feed in the value") << "COMMON" << "IP" << "1.2.3.4\nLANG=EVIL";
    // A lone CR also ends a line for the reader, so it could open a new section here.
    QTest::newRow("carriage return in the value") << "COMMON" << "IP" << "1.2.3.4\r[X]";
    // The reader ends a value at a zero byte, so this one could not be read back whole.
    QTest::newRow("zero in the value") << "COMMON" << "IP" << QString(QList<QChar>{QChar('a'), QChar(0)}.constData(), 2);
    // The line "LANG=X=v" would read back as key LANG with the value "X=v".
    QTest::newRow("= in the key") << "COMMON" << "LANG=X" << "v";
    // Blanks around a key are trimmed, which leaves nothing of this one.
    QTest::newRow("empty key") << "COMMON" << "  " << "v";
    // A line starting with a bracket is taken for a header and one starting with a semicolon for a
    // comment, so neither of these two keys could be found again.
    QTest::newRow("key opening a section") << "COMMON" << "[X]" << "v";
    QTest::newRow("key starting a comment") << "COMMON" << ";x" << "v";
    QTest::newRow("line break in the key") << "COMMON" << "A\nB" << "v";
    // A header ends at its first "]", so "[A]B]" would open section A.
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
    // The refused value must not stay in the object either: it still reads the old settings.
    QCOMPARE(ini.ReadString("COMMON", "LANG", ""), QStringLiteral("ENGLISH"));
}

void TestIniFile::unwritablePlaceLeavesOldFile()
{
    // A folder that does not exist: no file and no folder appear.
    TIniFile nowhere(Path("missing/garvo_gui.ini"));
    // The folder is not created on demand; the write just reports failure.
    QVERIFY(!nowhere.WriteString("COMMON", "IP", "1"));
    QVERIFY(!QFileInfo::exists(Path("missing")));

    // A name so long that no temporary file beside it can be made: the write must fail
    // before it touches the old file (this holds for root as well).
    const QString longName = QString(248, QLatin1Char('g')) + QStringLiteral(".ini");
    const QByteArray before("[COMMON]\nIP=192.168.0.10\n; comment\n");
    // The name has 252 characters, inside the 255 that common file systems allow, so the file
    // itself can be made while little room is left for a longer name beside it.
    QVERIFY(WriteBytes(Path(longName), before));
    TIniFile ini(Path(longName));
    QVERIFY(!ini.WriteString("COMMON", "IP", "10.0.0.1"));
    QCOMPARE(ReadBytes(Path(longName)), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{longName});

    // A folder in place of the file.
    QVERIFY(QDir(dir_->path()).mkdir("folder.ini"));
    TIniFile folder(Path("folder.ini"));
    QVERIFY(!folder.WriteString("COMMON", "IP", "1"));
    // The failed save must not have put a file in the folder's place.
    QVERIFY(QFileInfo(Path("folder.ini")).isDir());
}

void TestIniFile::oddFilesReadAsEmpty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a file larger than any settings file") << "large";
#ifdef Q_OS_WIN
    // Windows' own devices, found in every folder under these names.
    QTest::newRow("the null device") << "NUL";
    QTest::newRow("the console, with an extension") << "CON.ini";
#endif
}

// Reading gives the defaults, and a save reports the failure and leaves the thing in
// place.
void TestIniFile::oddFilesReadAsEmpty()
{
    QFETCH(QString, kind);
    // The first two kinds describe what is put at the usual name; the Windows kinds are themselves
    // the file name to open.
    const QString path = Path(kind == "folder" || kind == "large" ? QStringLiteral("garvo_gui.ini") : kind);
    QByteArray large;
    if (kind == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir("garvo_gui.ini"));
    } else if (kind == "large") {
        // The settings come first and the filling pushes the file 22 bytes past the limit. LANG
        // stands right at the start, so getting the default below shows that not even the
        // beginning is used.
        large = "[COMMON]\nLANG=DEUTSCH\n" + QByteArray(PlainFile::MaxSize, ';');
        QVERIFY(WriteBytes(path, large));
    }
    const TIniFile ini(path);
    QCOMPARE(ini.ReadString("COMMON", "LANG", "ENGLISH"), QStringLiteral("ENGLISH"));
    QCOMPARE(ini.ReadInteger("COMMON", "RELEASE", 0), 0);
    QCOMPARE(ini.ReadSectionLines("COMMON").size(), 0);
    // Starting from "reads as empty" and saving would wipe out what is there, so the write has to
    // fail.
    QVERIFY(!TIniFile(path).WriteString("COMMON", "LANG", "X"));
    if (kind == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == "large")
        QCOMPARE(ReadBytes(path), large);
    QVERIFY(!QFileInfo::exists(PlainFile::TemporaryName(path)));
    // Only plain files are listed: the large file is one, while a folder or a device name adds
    // nothing.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), kind == "large" ? 1 : 0);
}

#ifdef Q_OS_WIN
void TestIniFile::windowsRefusalsLeaveTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the read-only attribute") << "read-only";
    QTest::newRow("held open by another program") << "held";
}

// A settings file Windows will not let us replace stays byte for byte; one that cannot
// even be read is not rewritten from nothing, which would lose its other keys.
void TestIniFile::windowsRefusalsLeaveTheFile()
{
    QFETCH(QString, kind);
    const QString path = Path("garvo_gui.ini");
    const QByteArray before("[COMMON]\r\nIP=192.168.0.10\r\nLANG=DEUTSCH\r\n");
    QVERIFY(WriteBytes(path, before));
    if (kind == "read-only")
        QVERIFY(TestEnv::SetReadOnly(path));
    TestEnv::HeldOpen held(kind == "held" ? path : QString());
    // Makes sure the obstacle is really in place for the held row, and absent for the other,
    // before the writes are judged.
    QCOMPARE(held.Held(), kind == "held");
    TIniFile ini(path);
    QVERIFY(!ini.WriteString("COMMON", "IP", "10.0.0.1"));
    // The single write and the write of many keys both have to refuse.
    QVERIFY(!ini.WriteStrings("COMMON", EightKeys("3")));
    // A read-only file can still be read, so its settings remain available after the failed save.
    if (kind == "read-only")
        QCOMPARE(ini.ReadString("COMMON", "LANG", ""), QStringLiteral("DEUTSCH"));
    // The file has to be let go before its bytes are compared, as it might not open for reading
    // until then.
    held.Release();
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"garvo_gui.ini"});
    // The save must not clear the attribute to get its way.
    QCOMPARE(TestEnv::IsReadOnly(path), kind == "read-only");
}
#endif

void TestIniFile::windowsAnswers_data()
{
    QTest::addColumn<QString>("name");
    const QDir data(TestEnv::DataDir() + QStringLiteral("/ini/windows"));
    // Each .answers file in the data folder becomes a row, so a new case needs a pair of files
    // there and no new code.
    const QStringList answers = data.entryList({"*.answers"}, QDir::Files, QDir::Name);
    // Without this check, a wrong data folder would leave the test with no rows to run.
    QVERIFY(!answers.isEmpty());
    for (const QString &file : answers) {
        const QString name = file.chopped(QStringLiteral(".answers").size());
        QTest::newRow(name.toLatin1().constData()) << name;
    }
}

void TestIniFile::windowsAnswers()
{
    QFETCH(QString, name);
    const QDir data(TestEnv::DataDir() + QStringLiteral("/ini/windows"));
    const TIniText text(ReadBytes(data.filePath(name + ".ini")));
    // Each line holds section, key and answer, parted by tabs. The answer is "missing" or "="
    // followed by the value, so an empty value ("=") and a value that reads "missing" ("=missing")
    // both differ from no value at all.
    const QList<QByteArray> lines = ReadBytes(data.filePath(name + ".answers")).split('\n');
    int checked = 0;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split('\t');
        QCOMPARE(parts.size(), 3);
        // The value is compared as raw bytes, before any decoding to text.
        const std::optional<QByteArray> value = text.Value(parts[0], parts[1]);
        const QByteArray got = value ? '=' + *value : QByteArray("missing");
        // The message shows 40 bytes of either side, which keeps very long values readable.
        QVERIFY2(got == parts[2], QByteArray("[" + parts[0] + "] " + parts[1] + ": " + got.left(40)
                                             + " instead of " + parts[2].left(40)).constData());
        ++checked;
    }
    // An answers file with nothing but blank lines must not count as passed.
    QVERIFY(checked > 0);
}

void TestIniFile::manyKeysLikeSingleWrites_data()
{
    QTest::addColumn<QByteArray>("before");   // "<none>": no file
    QTest::newRow("no file") << QByteArray("<none>");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("some keys already") << QByteArray("[COMMON]\r\nLANG=ENGLISH\r\nIP=1\r\n");
    // The RELEASE in the second section does not count, so both ways of writing have to add one to
    // the first section.
    QTest::newRow("section twice") << QByteArray("[COMMON]\nIP=1\n[common]\nRELEASE=1\n");
    // The last line has no line end, so one must be added before anything can follow it.
    QTest::newRow("other section first") << QByteArray("; settings\n[Other]\nIP=x");
    QTest::newRow("lone CR lines") << QByteArray("[COMMON]\rTOXIC=0\r");
    QTest::newRow("1252 file that moves to UTF-8") << QByteArray("[COMMON]\nLANG=Gr\xF6\xDF" "e\n");
}

void TestIniFile::manyKeysLikeSingleWrites()
{
    QFETCH(QByteArray, before);
    auto keys = EightKeys("7");
    // This is the second of eight keys, so in the 1252 file the move to UTF-8 comes after the
    // first key and before the others.
    keys[1].second = QString::fromUtf8("/home/日本/iso");   // no room in 1252
    // Ç has a place in 1252, but in the same save ISOPATH has none. The result must hold both in
    // UTF-8, whether the keys are written one by one or together.
    keys[2].second = QString::fromUtf8("FRANÇAIS");
    const bool none = before == "<none>";
    if (!none) {
        QVERIFY(WriteBytes(Path("one.ini"), before));
        QVERIFY(WriteBytes(Path("all.ini"), before));
    }
    TIniFile one(Path("one.ini"));
    for (const auto &key : keys)
        QVERIFY(one.WriteString("COMMON", key.first, key.second));
    QVERIFY(TIniFile(Path("all.ini")).WriteStrings("COMMON", keys));
    // Eight single writes are the measure for the one combined write: the files must be equal to
    // the byte, including the order of new keys.
    QCOMPARE(ReadBytes(Path("all.ini")), ReadBytes(Path("one.ini")));
    for (const auto &key : keys)
        QCOMPARE(TIniFile(Path("all.ini")).ReadString("common", key.first, "<missing>"), key.second);
}

void TestIniFile::refusedKeyStopsTheWholeSave()
{
    const QByteArray before("[COMMON]\nIP=1\n");
    QVERIFY(WriteBytes(Path("t.ini"), before));
    auto keys = EightKeys("2");
    // The third key is the bad one. The two good ones before it must not reach the file, so the
    // keys are saved together or not at all.
    keys[2].second = "line\nbreak";
    QVERIFY(!TIniFile(Path("t.ini")).WriteStrings("COMMON", keys));
    QCOMPARE(ReadBytes(Path("t.ini")), before);
}

void TestIniFile::staleTemporaryFileIsTakenOver()
{
    const QString path = Path("garvo_gui.ini");
    // The temporary name follows from the path alone, which is why a later save meets the file
    // that an earlier one left.
    const QString temp = PlainFile::TemporaryName(path);
    QVERIFY(WriteBytes(path, "[COMMON]\nIP=1\n"));
    // Left by a save that was killed after writing more than the next one writes.
    QVERIFY(WriteBytes(temp, QByteArray(4096, 'x')));
    // The leftover is read-only for its owner as well, so an ordinary user cannot simply open it
    // again for writing.
    QVERIFY(QFile::setPermissions(temp, QFile::ReadOwner));
    QVERIFY(TIniFile(path).WriteString("COMMON", "IP", "2"));
    QCOMPARE(ReadBytes(path), QByteArray("[COMMON]\nIP=2\n"));
    // The temporary name is gone after the save, leaving the settings file alone in the folder.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"garvo_gui.ini"});
}

// These tests use no widgets, so this main makes do with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
