// Message texts from the language file and tray balloon notices.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/trayicon.h"
#include "client/u_visibleoutput.h"

namespace {

// A notice object that is closed the way the windows close it.
struct Notices {
    // The destructor ends the object through CloseLanguage() and not with delete. A copied Notices
    // would close the same object a second time, so keep each one a local that is not copied.
    TVisibleOutput *output;
    Notices(TTrayIcon *tray, const QString &file) : output(TVisibleOutput::Create(tray, file)) {}
    ~Notices() { output->CloseLanguage(); }
    TVisibleOutput *operator->() const { return output; }
};

// The keys of section COMMON in message-number order, as the language files spell them.
const char *const kKeys[20] = {
    "ERRORTOC",      "TOCEMTPY",      "GARVOACTIV",        "EXCTRACTPC",  "READINGTOC",
    "READINGDEVICE", "NOLOCALDEVICE", "SELECTLOCALDEVICE", "DELETEIMAGE", "ERRORDELETE",
    "SWITCHTOLAN",   "NOVALIDPS2",    "READINFO",          "QFORMATDEVICE", "FORMATING",
    "SAMEDEVICE",    "EXTRACTPS2",    "S_EXCTRACTPC",      "S_TRANSFERPS2", "JOBADDED"};

} // namespace

// The message tests write a small language file, open a notice object on it and compare the text
// that comes back; the balloon tests give the object a real TTrayIcon and read the outcome from
// the tray, not from the object. The "_data" functions supply the rows that the function of the
// same name fetches.
class TestVisibleOutput : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay from one test function to the next.
    // NOSUCH.TESK must therefore never be written by a test here.
    QTemporaryDir dir_;
    // Without a name, each call replaces the TEST.TESK of the call before. The text is taken as
    // bytes so that a row can hold 8-bit characters.
    QString WriteLanguage(const QByteArray &content, const QString &name = QStringLiteral("TEST.TESK"))
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // Ends the program, since QVERIFY leaves with a bare return and cannot stand in a function
        // that returns a value.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        // The write is buffered; the QFile destructor closes the file on return, so the text is on
        // disk before a caller looks it up.
        file.write(content);
        return path;
    }

private slots:
    // A failure here makes Qt Test skip the test functions, which could not write their files.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void everyNumberReadsItsOwnKey()
    {
        // Each value carries its own number, so two swapped keys would show: number 3 must find
        // EXCTRACTPC and give "text 3".
        QByteArray content = "[COMMON]\n";
        for (int n = 0; n < 20; ++n)
            content += QByteArray(kKeys[n]) + "=text " + QByteArray::number(n) + "\n";
        Notices notices(nullptr, WriteLanguage(content));
        for (int n = 0; n < 20; ++n)
            QCOMPARE(notices->MessageText(n), QStringLiteral("text %1").arg(n));
    }

    // Numbers go in as int because the column is declared int and Qt Test checks the streamed
    // type; an enum value without the cast would not match.
    void messageText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");

        // The marker turns into a carriage return, not a line feed, which is why the expected
        // texts hold \r.
        QTest::newRow("one line break") << QByteArray("[COMMON]\nSWITCHTOLAN=first#LF#second\n")
                                        << int(SWITCHTOLAN) << QStringLiteral("first\rsecond");
        QTest::newRow("two line breaks")
            << QByteArray("[COMMON]\nQFORMATDEVICE=a#LF#b#LF#c\n") << int(QFORMATDEVICE)
            << QStringLiteral("a\rb\rc");
        // Two markers in a row give two returns, so the empty line between them is not swallowed.
        QTest::newRow("breaks side by side")
            << QByteArray("[COMMON]\nERRORTOC=#LF##LF#x\n") << int(ERRORTOC) << QStringLiteral("\r\rx");
        QTest::newRow("lower-case marker stays")
            << QByteArray("[COMMON]\nERRORTOC=a#lf#b\n") << int(ERRORTOC) << QStringLiteral("a#lf#b");
        QTest::newRow("placeholder kept for the caller")
            << QByteArray("[COMMON]\nJOBADDED=Jobs: %s\n") << int(JOBADDED) << QStringLiteral("Jobs: %s");
        QTest::newRow("number 3 unused but looked up")
            << QByteArray("[COMMON]\nEXCTRACTPC=three\n") << 3 << QStringLiteral("three");
        QTest::newRow("number 16 unused but looked up")
            << QByteArray("[COMMON]\nEXTRACTPS2=sixteen\n") << 16 << QStringLiteral("sixteen");
        // The last key belongs to number 19. The line "20=y" is there to catch a lookup that would
        // use the number itself as the key.
        QTest::newRow("number 20 has no key")
            << QByteArray("[COMMON]\nJOBADDED=x\n20=y\n") << 20 << QString();
        QTest::newRow("negative number has no key")
            << QByteArray("[COMMON]\nERRORTOC=x\n-1=y\n") << -1 << QString();
        // Number 1 asks for TOCEMTPY, while the file holds just the key of number 0.
        QTest::newRow("missing key") << QByteArray("[COMMON]\nERRORTOC=x\n") << 1 << QString();
        QTest::newRow("key in another section")
            << QByteArray("[BUTTONS]\nERRORTOC=x\n") << 0 << QString();
        // The byte E4 stands alone, which is not valid UTF-8, and must arrive as U+00E4. The
        // marker at the very end still gives its return.
        QTest::newRow("8-bit file") << QByteArray("[COMMON]\nREADINFO=Lese Titel\xe4#LF#\n")
                                    << int(READINFO) << QStringLiteral("Lese Titel\u00e4\r");
    }

    void messageText()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, number);
        QFETCH(QString, expected);
        Notices notices(nullptr, WriteLanguage(content));
        QCOMPARE(notices->MessageText(number), expected);
    }

    void missingFileGivesEmptyTexts()
    {
        Notices notices(nullptr, dir_.filePath(QStringLiteral("NOSUCH.TESK")));
        QCOMPARE(notices->MessageText(ERRORTOC), QString());
        QCOMPARE(notices->CommonText(QStringLiteral("QUEUEFULL")), QString());
        // The path is kept as it was given, even though nothing can be read from it.
        QCOMPARE(notices->LanguageFile, dir_.filePath(QStringLiteral("NOSUCH.TESK")));
    }

    void commonTextKeepsTheMarker()
    {
        Notices notices(nullptr, WriteLanguage("[COMMON]\nQUEUEFULL=full#LF#start\n"));
        // The same marker that MessageText() turns into a return comes through CommonText()
        // untouched.
        QCOMPARE(notices->CommonText(QStringLiteral("QUEUEFULL")), QStringLiteral("full#LF#start"));
        QCOMPARE(notices->CommonText(QStringLiteral("NOSUCHKEY")), QString());
    }

    void eachLookupReadsTheFileAgain()
    {
        const QString path = WriteLanguage("[COMMON]\nREADINGTOC=before\n", QStringLiteral("CHANGING.TESK"));
        Notices notices(nullptr, path);
        QCOMPARE(notices->MessageText(READINGTOC), QStringLiteral("before"));
        // Rewrites the file while the notice object is open; "after" can come back only if the
        // text of the first lookup was not kept.
        WriteLanguage("[COMMON]\nREADINGTOC=after\n", QStringLiteral("CHANGING.TESK"));
        QCOMPARE(notices->MessageText(READINGTOC), QStringLiteral("after"));
    }

    // Kinds 1, 2 and 3 choose information, warning and error; the other kinds tried, 0, 4 and -1,
    // leave the icon of the notice before. That is why each row sends two notices.
    void notifyIcon_data()
    {
        QTest::addColumn<int>("firstKind");
        QTest::addColumn<int>("secondKind");
        QTest::addColumn<int>("expectedIcon");
        using Icon = TTrayIcon::BalloonIcon;
        // Starts with an error, so that the information icon must come from the second notice and
        // not be left from the first.
        QTest::newRow("information") << 3 << 1 << int(Icon::Information);
        QTest::newRow("warning") << 1 << 2 << int(Icon::Warning);
        QTest::newRow("error") << 1 << 3 << int(Icon::Error);
        QTest::newRow("kind 0 after an error keeps it") << 3 << 0 << int(Icon::Error);
        QTest::newRow("kind 4 after a warning keeps it") << 2 << 4 << int(Icon::Warning);
        QTest::newRow("negative kind keeps information") << 1 << -1 << int(Icon::Information);
    }

    void notifyIcon()
    {
        QFETCH(int, firstKind);
        QFETCH(int, secondKind);
        QFETCH(int, expectedIcon);
        // Declared before the notice object, so it is destroyed after it and the object's pointer
        // to the tray stays good.
        TTrayIcon tray(nullptr);
        Notices notices(&tray, dir_.filePath(QStringLiteral("NOSUCH.TESK")));
        notices->Notify(firstKind, QStringLiteral("first title"), QStringLiteral("first"), 1000);
        notices->Notify(secondKind, QStringLiteral("second title"), QStringLiteral("second"), 2000);
        QCOMPARE(int(tray.LastBalloon().icon), expectedIcon);
    }

    void secondNoticeReplacesTheFirst()
    {
        TTrayIcon tray(nullptr);
        Notices first(&tray, dir_.filePath(QStringLiteral("NOSUCH.TESK")));
        Notices second(&tray, dir_.filePath(QStringLiteral("NOSUCH.TESK")));

        first->Notify(2, QStringLiteral("Reading"), QStringLiteral("line one\rline two"), 3000);
        // Must be stored now, since LastBalloon() tells of the latest notice alone and the next
        // Notify() replaces it.
        const int firstSerial = tray.LastBalloon().serial;
        QVERIFY(firstSerial > 0);
        QCOMPARE(tray.LastBalloon().title, QStringLiteral("Reading"));
        QCOMPARE(tray.LastBalloon().text, QStringLiteral("line one\rline two"));
        QCOMPARE(tray.LastBalloon().timeout, 3000);

        // Another notice object shares the one tray icon.
        second->Notify(1, QStringLiteral("Job Status"), QStringLiteral("queued"), 5000);
        // The serial is counted by the tray and not by the notice object: the other object's first
        // notice follows on with the next number.
        QCOMPARE(tray.LastBalloon().serial, firstSerial + 1);
        QCOMPARE(int(tray.LastBalloon().icon), int(TTrayIcon::BalloonIcon::Information));
        QCOMPARE(tray.LastBalloon().title, QStringLiteral("Job Status"));
        QCOMPARE(tray.LastBalloon().text, QStringLiteral("queued"));
        QCOMPARE(tray.LastBalloon().timeout, 5000);
    }

    void refreshTakesTheBalloonAway()
    {
        TTrayIcon tray(nullptr);
        tray.Show();
        Notices notices(&tray, dir_.filePath(QStringLiteral("NOSUCH.TESK")));
        // The long timeout keeps the balloon from running out by itself before RefreshTrayIcon()
        // is tried.
        notices->Notify(1, QStringLiteral("Garvo"), QStringLiteral("working"), 10000);
        QVERIFY(tray.BalloonShowing());
        notices->RefreshTrayIcon();
        QVERIFY(!tray.BalloonShowing());
        QVERIFY(tray.IsVisible());
    }

    void closingLeavesTheTrayIcon()
    {
        TTrayIcon tray(nullptr);
        tray.Show();
        // A plain pointer and not Notices, whose destructor would close the object again after the
        // call below.
        TVisibleOutput *notices = TVisibleOutput::Create(&tray, dir_.filePath(QStringLiteral("X.TESK")));
        notices->Notify(3, QStringLiteral("t"), QStringLiteral("x"), 100);
        const int serial = tray.LastBalloon().serial;
        notices->CloseLanguage();
        QVERIFY(tray.IsVisible());
        // An unchanged serial shows that closing raised no further balloon.
        QCOMPARE(tray.LastBalloon().serial, serial);
    }
};

QTEST_MAIN(TestVisibleOutput)
#include "test_visibleoutput.moc"
