// Captions from caption sections, fixed keys with defaults, the current language holder.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/inifile.h"
#include "platform/widgets/progressfill.h"
#include "settings/u_language.h"

// A file or folder field: marked as an edit field, it takes its text.
class TPathField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    // The constructor sets editField as a dynamic property, since no Q_PROPERTY declares it. The
    // class also has a caption property, so this mark is what tells a language line to write the
    // text instead.
    explicit TPathField(QWidget *parent) : QWidget(parent) { setProperty("editField", true); }
    QString Text() const { return text_; }
    void SetText(const QString &text) { text_ = text; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }

private:
    // Text and caption are stored apart, so a value written to the wrong property stays out of
    // Text() and the test notices.
    QString text_;
    QString caption_;
};

namespace {

// A window with one control of each kind, each with a design text.
struct TTestWindow {
    // The only member held by value. Everything below hangs under it as a QObject child and is
    // deleted with it, so the pointers own nothing.
    QWidget window;
    QPushButton *pb_cdgo;
    QLabel *l_startup;
    QLineEdit *df_ps2ip;
    QCheckBox *cb_aspi;
    QGroupBox *rb_dvd_transfer;
    TProgressFill *p_status; // a drawn widget of ours: its caption is a property
    TPathField *df_iso;
    QFrame *panel;
    QPushButton *pb_nested;
    QComboBox *cmb_lang;
    QAction *PO_Delete;
    QDialog *other;        // another window parented to this one
    QPushButton *pb_other; // a control of that other window

    TTestWindow()
    {
        // Language lines find controls by object name, not by member name, so every control that a
        // test line should reach needs one.
        window.setObjectName(QStringLiteral("fTest"));
        window.setWindowTitle(QStringLiteral("Design title"));
        pb_cdgo = Make<QPushButton>(&window, "pb_cdgo");
        pb_cdgo->setText(QStringLiteral("Start Job"));
        l_startup = Make<QLabel>(&window, "l_startup");
        l_startup->setText(QStringLiteral("Startup:"));
        df_ps2ip = Make<QLineEdit>(&window, "df_ps2ip");
        df_ps2ip->setText(QStringLiteral("192.168.0.10"));
        cb_aspi = Make<QCheckBox>(&window, "cb_aspi");
        cb_aspi->setText(QStringLiteral("Enable ASPI"));
        rb_dvd_transfer = Make<QGroupBox>(&window, "rb_dvd_transfer");
        rb_dvd_transfer->setTitle(QStringLiteral("Transfer Options"));
        p_status = Make<TProgressFill>(&window, "p_status");
        p_status->SetCaption(QStringLiteral("Waiting"));
        df_iso = Make<TPathField>(&window, "df_iso");
        df_iso->SetText(QStringLiteral("/images"));
        // The panel puts pb_nested two levels below the window, so a search of the direct children
        // alone would miss it.
        panel = Make<QFrame>(&window, "Panel1");
        pb_nested = Make<QPushButton>(panel, "pb_nested");
        pb_nested->setText(QStringLiteral("Nested"));
        cmb_lang = Make<QComboBox>(&window, "cmb_lang");
        // The first item added to an empty combo box becomes the current one, so currentText() is
        // ENGLISH without selecting it.
        cmb_lang->addItem(QStringLiteral("ENGLISH"));
        // An action is a QObject child of the window but not a widget. It carries a name and a
        // text like a button, yet a caption section must pass it by.
        PO_Delete = new QAction(QStringLiteral("Delete Job"), &window);
        PO_Delete->setObjectName(QStringLiteral("PO_Delete"));
        window.addAction(PO_Delete);
        // A dialog stays a window of its own even with a parent, so it and its button turn up
        // among the children of the test window but belong to another window. Its title is left
        // unset, which is why a test later expects an empty one.
        other = Make<QDialog>(&window, "fOther");
        pb_other = Make<QPushButton>(other, "pb_other");
        pb_other->setText(QStringLiteral("Other"));
    }

    // T needs a constructor that takes just the parent. The parent owns the new widget, so the
    // caller may drop the pointer.
    template <typename T> static T *Make(QWidget *parent, const char *name)
    {
        auto *widget = new T(parent);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    // The text a language line sets on the named control, read the way each kind shows it.
    QString Shown(const QString &name) const
    {
        // These comparisons respect case, so a data row must spell the control as here even when
        // its language line uses other letters.
        if (name == QLatin1String("fTest"))
            return window.windowTitle();
        if (name == QLatin1String("pb_cdgo"))
            return pb_cdgo->text();
        if (name == QLatin1String("l_startup"))
            return l_startup->text();
        if (name == QLatin1String("df_ps2ip"))
            return df_ps2ip->text();
        if (name == QLatin1String("cb_aspi"))
            return cb_aspi->text();
        if (name == QLatin1String("rb_dvd_transfer"))
            return rb_dvd_transfer->title();
        if (name == QLatin1String("p_status"))
            return p_status->Caption();
        if (name == QLatin1String("df_iso"))
            return df_iso->Text();
        if (name == QLatin1String("pb_nested"))
            return pb_nested->text();
        // A control name misspelt in a data row returns this text and fails the comparison.
        return QStringLiteral("<unknown control>");
    }
};

} // namespace

// Tests of ApplySection and LanguageText against real files: each case writes its bytes to a
// temporary folder and reads them back through TIniFile. Caption tests build a new TTestWindow
// each time, so no text carries over from one row to the next.
class TestLanguage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Counts up over the whole run, giving L1.TESK, L2.TESK and so on, so no case overwrites the
    // file of another.
    int files_ = 0;

    // A language file with exactly these bytes.
    QString LanguageFile(const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("L%1.TESK").arg(++files_));
        QFile file(path);
        // Opened without the Text flag, so "\r\n" and "\n" reach the disk as given on every
        // platform. The helper returns a value, which rules out QVERIFY, so a failed write ends
        // the program.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // The local QFile closes as the function returns, which flushes the bytes before the
        // caller opens the path.
        return path;
    }

private slots:
    // Runs before the other tests; if the folder could not be made, Qt Test runs none of them.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void setsTheNamedControl_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");

        QTest::newRow("button") << QByteArray("pb_cdgo=Go") << "pb_cdgo" << "Go";
        QTest::newRow("name case ignored") << QByteArray("PB_CdGo=Go") << "pb_cdgo" << "Go";
        // Blanks and tabs go from around the key and the value, but the blank inside "Go on"
        // stays.
        QTest::newRow("blanks dropped") << QByteArray("  pb_cdgo \t=  Go on \t") << "pb_cdgo"
                                        << "Go on";
        // A hex escape takes in every hex digit after it. "\x01Go" works because G is not one; a
        // caption starting with A to F would need the literal split.
        QTest::newRow("control characters dropped")
            << QByteArray("pb_cdgo=\x01Go\x7f") << "pb_cdgo" << "Go";
        QTest::newRow("only the first = splits") << QByteArray("pb_cdgo=a=b") << "pb_cdgo"
                                                 << "a=b";
        // An empty value is not a missing key: it replaces "Start Job" with nothing.
        QTest::newRow("empty value empties") << QByteArray("pb_cdgo=") << "pb_cdgo" << "";
        QTest::newRow("accelerator kept") << QByteArray("pb_cdgo=&Read TOC") << "pb_cdgo"
                                          << "&Read TOC";
        // Within one section the first key wins, even when the second differs in case. Between
        // sections applied in turn it is the reverse, see laterSectionWins.
        QTest::newRow("first of two equal keys counts")
            << QByteArray("pb_cdgo=First\r\nPB_CDGO=Second") << "pb_cdgo" << "First";
        QTest::newRow("label") << QByteArray("l_startup=Start-ID:") << "l_startup"
                               << "Start-ID:";
        QTest::newRow("edit field gets its text") << QByteArray("df_ps2ip=10.0.0.7")
                                                  << "df_ps2ip" << "10.0.0.7";
        QTest::newRow("check box") << QByteArray("cb_aspi=ASPI on") << "cb_aspi" << "ASPI on";
        QTest::newRow("group title") << QByteArray("rb_dvd_transfer=Options")
                                     << "rb_dvd_transfer" << "Options";
        QTest::newRow("caption property") << QByteArray("p_status=Now") << "p_status" << "Now";
        // TPathField offers both properties. Writing the caption first would leave Text() at
        // "/images".
        QTest::newRow("marked edit field gets text, not caption")
            << QByteArray("df_iso=/games") << "df_iso" << "/games";
        QTest::newRow("control inside a panel") << QByteArray("pb_nested=Deep") << "pb_nested"
                                                << "Deep";
        QTest::newRow("the window itself") << QByteArray("FTEST=Title") << "fTest" << "Title";
        QTest::newRow("quotes removed") << QByteArray("pb_cdgo=\"Go\"") << "pb_cdgo" << "Go";
    }

    void setsTheNamedControl()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        TTestWindow w;
        const TIniFile language(LanguageFile("[BUTTONS]\r\n" + lines + "\r\n"));
        // Every row expects a text other than the design text, so a line that was ignored cannot
        // pass.
        ApplySection(&w.window, language, QStringLiteral("BUTTONS"));
        QCOMPARE(w.Shown(control), shown);
    }

    void leavesWhatItDoesNotName()
    {
        TTestWindow w;
        // Each line here must have no effect: an action, an unknown name, a combo box, another
        // window and its button, an empty key, a line without "=", and a button named only under a
        // different section.
        const TIniFile language(LanguageFile("[BUTTONS]\n"
                                             "PO_Delete=Erase\n"
                                             "pb_nothing=Ghost\n"
                                             "cmb_lang=GERMAN\n"
                                             "pb_other=Stolen\n"
                                             "fOther=Stolen title\n"
                                             "=no key\n"
                                             "no equals sign\n"
                                             "[LABEL]\n"
                                             "pb_cdgo=Not this section\n"));
        ApplySection(&w.window, language, QStringLiteral("buttons"));
        QCOMPARE(w.PO_Delete->text(), QStringLiteral("Delete Job"));
        QCOMPARE(w.cmb_lang->currentText(), QStringLiteral("ENGLISH"));
        // The count shows that GERMAN was not added as an item either.
        QCOMPARE(w.cmb_lang->count(), 1);
        QCOMPARE(w.pb_other->text(), QStringLiteral("Other"));
        QCOMPARE(w.other->windowTitle(), QString());
        QCOMPARE(w.pb_cdgo->text(), QStringLiteral("Start Job"));
        QCOMPARE(w.window.windowTitle(), QStringLiteral("Design title"));
    }

    void missingFileOrSectionChangesNothing_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no file") << false;
        QTest::newRow("no such section") << true;
    }

    void missingFileOrSectionChangesNothing()
    {
        QFETCH(bool, fileExists);
        TTestWindow w;
        // LanguageFile only makes names of L and a number, so NONE.TESK cannot exist.
        const QString path = fileExists ? LanguageFile("[LABEL]\npb_cdgo=Go\n")
                                        : dir_.filePath(QStringLiteral("NONE.TESK"));
        ApplySection(&w.window, TIniFile(path), QStringLiteral("BUTTONS"));
        QCOMPARE(w.pb_cdgo->text(), QStringLiteral("Start Job"));
        QCOMPARE(w.df_ps2ip->text(), QStringLiteral("192.168.0.10"));
    }

    void laterSectionWins()
    {
        TTestWindow w;
        const TIniFile language(LanguageFile("[BUTTONS]\npb_cdgo=From buttons\n"
                                             "[CHECKBOX]\npb_cdgo=From check boxes\n"));
        ApplySection(&w.window, language, QStringLiteral("BUTTONS"));
        // Sections are not tied to a kind of control: [CHECKBOX] may name a push button, and the
        // order of the calls decides which text stays.
        ApplySection(&w.window, language, QStringLiteral("CHECKBOX"));
        QCOMPARE(w.pb_cdgo->text(), QStringLiteral("From check boxes"));
    }

    void switchingFilesKeepsUnnamedCaptions()
    {
        TTestWindow w;
        const TIniFile first(LanguageFile("[BUTTONS]\npb_cdgo=Los\npb_nested=Innen\n"));
        const TIniFile second(LanguageFile("[BUTTONS]\npb_nested=Inside\n"));
        ApplySection(&w.window, first, QStringLiteral("BUTTONS"));
        ApplySection(&w.window, second, QStringLiteral("BUTTONS"));
        // The second file does not name pb_cdgo, so it keeps "Los" from the first; ApplySection
        // does not go back to the design text "Start Job".
        QCOMPARE(w.pb_cdgo->text(), QStringLiteral("Los"));
        QCOMPARE(w.pb_nested->text(), QStringLiteral("Inside"));
    }

    void decodesBothEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // In UTF-8 the byte E4 must be followed by continuation bytes. Here "h" follows, so the
        // file cannot be UTF-8 and has to be read as Windows-1252.
        QTest::newRow("Windows-1252") << QByteArray("[BUTTONS]\r\npb_cdgo=W\xe4hlen\r\n"
                                                    "[COMMON]\r\nS_WAITING=Gr\xfc\xdf\r\n");
        // These bytes are also legal Windows-1252, where C3 A4 would show as two characters. The
        // reader therefore has to prefer UTF-8 whenever the whole file is valid as such.
        QTest::newRow("UTF-8") << QByteArray("[BUTTONS]\r\npb_cdgo=W\xc3\xa4hlen\r\n"
                                             "[COMMON]\r\nS_WAITING=Gr\xc3\xbc\xc3\x9f\r\n");
    }

    void decodesBothEncodings()
    {
        QFETCH(QByteArray, bytes);
        TTestWindow w;
        const TIniFile language(LanguageFile(bytes));
        ApplySection(&w.window, language, QStringLiteral("BUTTONS"));
        QCOMPARE(w.pb_cdgo->text(), QStringLiteral("W\u00e4hlen"));
        // The second way to read a file must decode alike. With an empty default, a key that was
        // not found fails the comparison.
        QCOMPARE(LanguageText(language, QStringLiteral("COMMON"), QStringLiteral("S_WAITING"),
                              QString()),
                 QStringLiteral("Gr\u00fc\u00df"));
    }

    void languageText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Key 1 exists only under [JOBQ], key 3 nowhere, and key 11 is there without a value, so
        // each row below separates one of these cases.
        const QByteArray file("[TOCLIST]\n0=Anwendung\n11=\nx=a#LF#b\n[JOBQ]\n1=Auftrag\n");
        QTest::newRow("present") << file << "0" << "Anwendung";
        QTest::newRow("missing gives the default") << file << "3" << "Default";
        QTest::newRow("present but empty") << file << "11" << "";
        QTest::newRow("other section's key") << file << "1" << "Default";
        QTest::newRow("line marker kept as written") << file << "x" << "a#LF#b";
        // A null QByteArray stands for no file at all; languageText() tests isNull(), which an
        // empty but non-null array would not meet.
        QTest::newRow("missing file") << QByteArray() << "0" << "Default";
    }

    void languageText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path =
            bytes.isNull() ? dir_.filePath(QStringLiteral("ABSENT.TESK")) : LanguageFile(bytes);
        // The section is asked for in lower case while the file has [TOCLIST], so finding
        // "Anwendung" also shows that case is ignored.
        QCOMPARE(LanguageText(TIniFile(path), QStringLiteral("toclist"), key,
                              QStringLiteral("Default")),
                 expected);
    }
};

// The window tests need the application object that this macro creates. The moc file follows
// because Q_OBJECT classes defined in a .cpp need their generated code included after them.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
