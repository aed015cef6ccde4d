// The print preview comes from a module loaded on the first preview: the real module
// opens the real preview dialog, which lays the report out; a missing module is told in a
// box, and the program goes on.
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/dialogs.h"
#include "tests/support/testenv.h"
#include "ps2work/u_report.h"

namespace {

TReportSource OneRow(int &asked)
{
    TReportSource source;
    source.RowCount = [&asked] {
        ++asked;
        return 1;
    };
    source.GetTocRow = [](int) { return TReportRow{"Game", "SLUS_200.01", "DVD", "1.0 GB"}; };
    source.HddTotal = [] { return 40.0; };
    source.HddFree = [] { return 39.0; };
    return source;
}

} // namespace

class TestPrintModule : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TfReport::ModuleFolder().clear(); }

    // First, while nothing is loaded yet.
    void missingModuleIsTold()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        TfReport::ModuleFolder() = empty.path();
        Dialogs::Recorder boxes;
        int asked = 0;
        TfReport report(OneRow(asked), nullptr);
        report.Preview(nullptr);
        QCOMPARE(boxes.Records().size(), 1);
        QCOMPARE(boxes.Records().first().kind, Dialogs::Kind::Error);
        QVERIFY(boxes.Records().first().text.startsWith(QStringLiteral("Printing is not available:\r")));
        QVERIFY(boxes.Records().first().text.contains(QStringLiteral("garvo_print")));
        QCOMPARE(asked, 0);
    }

    void realModuleOpensThePreview()
    {
        TfReport::ModuleFolder() = TestEnv::BundleDir();
        Dialogs::Recorder boxes;
        int asked = 0;
        TfReport report(OneRow(asked), nullptr);
        QString shown;
        QObject guard;
        std::function<void()> closeIt = [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) {
                QTimer::singleShot(10, &guard, closeIt);
                return;
            }
            shown = QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        };
        QTimer::singleShot(0, &guard, closeIt);
        report.Preview(nullptr);
        QVERIFY(boxes.Records().isEmpty());
        QCOMPARE(shown, QStringLiteral("QPrintPreviewDialog"));
        // The preview asked the report for its pages.
        QVERIFY(asked > 0);
    }
};

QTEST_MAIN(TestPrintModule)
#include "test_printmodule.moc"
