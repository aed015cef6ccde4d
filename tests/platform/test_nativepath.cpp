// Paths as the system writes them: its separators, and one between a folder and a name.
#include <QTest>

#include "platform/nativepath.h"

// Checks that FolderPrefix turns a folder into text a file name can be appended to directly, with
// native separators and exactly one at the end. Qt Test runs folderPrefix once per row of its
// _data slot, and the platform macro picks the rows.
class TestNativePath : public QObject {
    Q_OBJECT

private slots:
    void folderPrefix_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("prefix");
#ifdef Q_OS_WIN
        QTest::newRow("Qt's separators") << "C:/Spiele \u00fc"
                                         << "C:\\Spiele \u00fc\\";
        QTest::newRow("one at the end") << "C:\\Spiele \u00fc\\"
                                        << "C:\\Spiele \u00fc\\";
        QTest::newRow("two at the end") << "C:\\Spiele\\\\"
                                        << "C:\\Spiele\\";
        QTest::newRow("mixed at the end") << "C:\\Spiele/\\"
                                          << "C:\\Spiele\\";
        QTest::newRow("a drive's root") << "C:\\"
                                        << "C:\\";
        // The doubled separator that starts a share's name must survive; only the end is reduced
        // to one.
        QTest::newRow("a share") << "//server/share/"
                                 << "\\\\server\\share\\";
#else
        QTest::newRow("none at the end") << "/home/u/Spiele \u00fc"
                                         << "/home/u/Spiele \u00fc/";
        QTest::newRow("one at the end") << "/home/u/Spiele/"
                                        << "/home/u/Spiele/";
        QTest::newRow("two at the end") << "/home/u/Spiele//"
                                        << "/home/u/Spiele/";
        // Outside Windows a backslash is part of the name, so it does not count as the closing
        // separator and a slash still follows.
        QTest::newRow("a backslash is a letter") << "/home/u/a\\"
                                                 << "/home/u/a\\/";
        // The root is its own separator: dropping it would leave an empty path, doubling it two
        // slashes.
        QTest::newRow("the root") << "/"
                                  << "/";
#endif
    }
    void folderPrefix()
    {
        QFETCH(QString, folder);
        QFETCH(QString, prefix);
        QCOMPARE(NativePath::FolderPrefix(folder), prefix);
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "test_nativepath.moc"
