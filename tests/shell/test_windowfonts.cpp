// The faces the windows are drawn in, as the system's own font database resolves them:
// the designed one where the system has it, else Tahoma, else a sans-serif face, never
// the serif a font database falls back to when it finds none of a font's families; and
// the log in a fixed-pitch face. On Windows this runs on the windows platform: offscreen
// draws there with a folder of fonts of the tests' own.
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include "jobs/f_Log.h"
#include "jobs/f_Status.h"
#include "jobs/f_jobqueue.h"
#include "jobs/f_wait.h"
#include "pcwork/f_PC2PS.h"
#include "ps2work/f_PS2PC.h"
#include "settings/f_config.h"
#include "tests/support/shellkit.h"

using ShellKit::TProgram;

namespace {

QString FaceOf(const QWidget *control)
{
    return QFontInfo(control->font()).family();
}

// The face that serif text gets here.
QString SerifFace()
{
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    return QFontInfo(serif).family();
}

QWidget *Control(const QString &name)
{
    const QHash<QString, QWidget *> controls = {
        {QStringLiteral("main window"), fMain},
        {QStringLiteral("PC window"), fPC2PS},
        {QStringLiteral("PS2 window"), fPS2PC},
        {QStringLiteral("preferences"), fConfig},
        {QStringLiteral("job queue"), fJobQueue},
        {QStringLiteral("status window"), fStatus},
        {QStringLiteral("wait window"), fWait},
        {QStringLiteral("about box title"), AboutBox ? AboutBox->l_title : nullptr},
        {QStringLiteral("image list"), fPS2PC ? fPS2PC->lv_toc : nullptr},
        {QStringLiteral("job list"), fJobQueue ? fJobQueue->lv_job : nullptr},
    };
    return controls.value(name);
}

} // namespace

class TestWindowFonts : public QObject {
    Q_OBJECT

    std::unique_ptr<TProgram> p_;

private slots:
    void init()
    {
        p_ = std::make_unique<TProgram>();
        p_->Start();
    }
    void cleanup() { p_.reset(); }

    void designedFaces_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("face");
        for (const char *window : {"main window", "PC window", "PS2 window", "preferences",
                                   "job queue", "status window", "wait window", "about box title"})
            QTest::newRow(window) << window << "Tahoma";
        QTest::newRow("image list") << "image list"
                                    << "MS Sans Serif";
        QTest::newRow("job list") << "job list"
                                  << "MS Sans Serif";
    }
    void designedFaces()
    {
        QFETCH(QString, control);
        QFETCH(QString, face);
        const QWidget *widget = Control(control);
        QVERIFY(widget);
        const QString got = FaceOf(widget);
        for (const QString &wanted : {face, QStringLiteral("Tahoma")}) {
            if (QFontDatabase::hasFamily(wanted)) {
                QCOMPARE(got, wanted);
                return;
            }
        }
        QVERIFY2(got != SerifFace(), qPrintable(got));
    }

    // The tool's lines keep their columns, as in a console.
    void logIsInAFixedPitchFace()
    {
        QVERIFY(fLog);
        const QFontInfo face(fLog->df_log->font());
        QVERIFY2(face.fixedPitch(), qPrintable(face.family()));
        QVERIFY2(face.family() != SerifFace(), qPrintable(face.family()));
    }
};

QTEST_MAIN(TestWindowFonts)
#include "test_windowfonts.moc"
