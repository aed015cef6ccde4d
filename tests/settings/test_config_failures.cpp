// The preferences when a file cannot be written or read, or a path names nothing: the
// box says which file, why, and what was saved; nothing the user had is lost.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "client/u_toolpath.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/radiogroup.h"
#include "settings/f_config.h"
#include "settings/u_language.h"
#include "settings/u_settings.h"
#include "tests/support/boxes.h"
#include "tests/support/testenv.h"
#if !defined(_WIN32)
#include "tests/support/writefailure.h"
#endif

namespace {

using TestEnv::ReadAll;
using TestEnv::WriteAll;

QList<Dialogs::Kind> Kinds(const Dialogs::Recorder &recorder)
{
    QList<Dialogs::Kind> kinds;
    for (const Dialogs::Record &record : recorder.Records())
        kinds.append(record.kind);
    return kinds;
}

} // namespace

class TestConfigFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv::ProgramFolder> program_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<Dialogs::Recorder> dialogs_;
    std::unique_ptr<TLanguageHolder> main_;

    QString Ini() const { return program_->Path(QStringLiteral("garvo_gui.ini")); }
    QString Lang(const char *name) const
    {
        return program_->Folder() + QLatin1String(name) + QStringLiteral(".TESK");
    }

    // What is wrong with the box of a configuration file that could not be written after
    // the settings were: the file and the system's cause, then which file is new and which
    // old. Empty when nothing is.
    QString ConfKeptOld(const QString &box, const QString &path, const QString &where) const
    {
        const QString head = QStringLiteral("Can't write file ") + path + QLatin1Char('\r');
        const QString tail = QStringLiteral("\r\rThe settings were saved to:\r")
            + QDir::toNativeSeparators(Ini())
            + QStringLiteral("\rbut the tool's configuration file was left as it was:\r")
            + QDir::toNativeSeparators(path);
        if (!box.startsWith(head) || !box.endsWith(tail))
            return QStringLiteral("the box read: ") + box;
        const QString cause = box.mid(head.size(), box.size() - head.size() - tail.size());
        if (cause.isEmpty() || cause.contains(QLatin1Char('\r')))
            return QStringLiteral("no cause: ") + box;
#if !defined(_WIN32)
        const QHash<QString, QString> causes = {
            {QStringLiteral("missing/garvo.conf"), QStringLiteral("No such file or directory")},
            {QStringLiteral("folder.conf"), QStringLiteral("Is a directory")},
            {QStringLiteral("full"), QStringLiteral("No space left on device")},
            {QStringLiteral("read-only"), QStringLiteral("Read-only file system")}};
        if (causes.contains(where) && cause != causes.value(where)
            && !(where == QLatin1String("read-only") && cause == QStringLiteral("Permission denied")))
            return QStringLiteral("the cause read: ") + cause;
#else
        Q_UNUSED(where);
#endif
        return QString();
    }

private slots:
    // A program folder with the shipped languages, a home folder for the paths typed.
    void init()
    {
        program_ = std::make_unique<TestEnv::ProgramFolder>(false);
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        dialogs_ = std::make_unique<Dialogs::Recorder>();
        main_ = std::make_unique<TLanguageHolder>();
        main_->LanguageFile = Lang("ENGLISH");
    }

    void cleanup()
    {
        main_.reset();
        dialogs_.reset();
        program_.reset();
        home_.reset();
        TFolderEdit::SetLastFolder(QString());
    }

    void unwritableToolConfig_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("no such folder") << "missing/garvo.conf";
        QTest::newRow("a folder in its place") << "folder.conf";
    }
    // A configuration file that cannot be written: an error box names it with the
    // system's cause and says which file has the new settings and which the old, the keys
    // stay written, language and release are not applied and the window stays open.
    void unwritableToolConfig()
    {
        QFETCH(QString, where);
        QVERIFY(QDir(home_->path()).mkdir(QStringLiteral("folder.conf")));
        const QString path = home_->filePath(where);
        TfConfig config;
        config.SetLanguage(main_.get());
        QSignalSpy saved(&config, &TfConfig::LanguageSaved);
        config.show();
        dialogs_->Clear();
        config.df_teskconf->setText(path);
        config.cmb_lang->setCurrentIndex(config.cmb_lang->findData(QStringLiteral("DEUTSCH")));
        config.rb_tesk_release->SetItemIndex(1);

        config.pb_save->click();

        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Error});
        const QString problem = ConfKeptOld(dialogs_->Records()[0].text, path, where);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(Settings::Lang(Settings::Open()), QStringLiteral("DEUTSCH"));
        QCOMPARE(Settings::Release(Settings::Open()), 1);
        QCOMPARE(main_->Release, 0);
        QCOMPARE(main_->LanguageFile, Lang("ENGLISH"));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));
        QVERIFY(config.isVisible());
    }

#if !defined(_WIN32)
    // The same on a disk that refuses the file in ways that hold for root too: a full
    // disk and a read-only folder. The old configuration stays as it was, and the box
    // says so.
    void toolConfigOnADiskThatRefuses_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a full disk") << "full";
        QTest::newRow("a read-only folder") << "read-only";
    }
    void toolConfigOnADiskThatRefuses()
    {
        QFETCH(QString, where);
        const QString folder = home_->filePath(QStringLiteral("conf"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/garvo.conf");
        const QByteArray old = "\"last_ip\" = \"10.0.0.1\"\r\n";
        const auto save = [&]() -> QByteArray {
            TfConfig config;
            config.SetLanguage(main_.get());
            config.show();
            dialogs_->Clear();
            config.df_teskconf->setText(path);
            config.df_ps2ip->setText(QStringLiteral("10.9.8.7"));
            QTest::mouseClick(config.pb_save, Qt::LeftButton);
            if (Kinds(*dialogs_) != QList<Dialogs::Kind>{Dialogs::Kind::Error})
                return "boxes: " + TestEnv::BoxTexts(*dialogs_).join(QLatin1String(" | ")).toUtf8();
            if (const QString problem = ConfKeptOld(dialogs_->Records()[0].text, path, where);
                !problem.isEmpty())
                return problem.toUtf8();
            if (ReadAll(path) != old)
                return "the old configuration changed: " + ReadAll(path);
            if (Settings::Ip(Settings::Open()) != QStringLiteral("10.9.8.7"))
                return "the settings were not saved";
            if (!config.isVisible())
                return "the window closed";
            return {};
        };
        if (where == QLatin1String("full")) {
            const auto problem =
                TestEnv::InFullFolder(folder, 0, [&] { return WriteAll(path, old); }, save);
            if (!problem && ::geteuid() != 0)
                QSKIP("no file system of its own can be mounted here");
            QVERIFY2(problem, "no full file system could be made");
            QVERIFY2(problem->isEmpty(), problem->constData());
            return;
        }
        QVERIFY(WriteAll(path, old));
        const TestEnv::ReadOnlyRun run = TestEnv::InReadOnlyFolder(folder, [&] {
            const QByteArray problem = save();
            if (!problem.isEmpty())
                qWarning("%s", problem.constData());
            return !problem.isEmpty();
        });
        QVERIFY2(run != TestEnv::ReadOnlyRun::NoReadOnlyFolder, "no read-only folder could be made");
        QVERIFY2(run == TestEnv::ReadOnlyRun::WriteRefused, "see the warning above");
    }
#endif

    // Saved with a Garvo Tool path where there is no tool, the path is kept, and Save says
    // so at once rather than the next job; a path to a tool says nothing.
    void missingToolIsKeptWithAWarning()
    {
        const QString missing = home_->filePath(QStringLiteral("not yet/") + ToolPath::DefaultName());
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        dialogs_->Clear();
        QLineEdit *edit = config.df_tool->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, missing);
        QTest::mouseClick(config.pb_save, Qt::LeftButton);

        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Warning});
        QCOMPARE(dialogs_->Records()[0].text,
                 QStringLiteral("Garvo Tool: there is no program at:\r")
                     + QDir::toNativeSeparators(missing)
                     + QStringLiteral("\rThe path was saved all the same; jobs can run once the "
                                      "tool is there."));
        QCOMPARE(TIniFile(Ini()).ReadString(QStringLiteral("COMMON"), QStringLiteral("TOOL"),
                                            QString()),
                 missing);
        QVERIFY(!config.isVisible());
        QCOMPARE(config.result(), int(QDialog::Accepted));

        // The tool put there: the same path saves without a word.
        QVERIFY(QDir().mkpath(QFileInfo(missing).path()));
        QVERIFY(WriteAll(missing, "#!/bin/sh\n"));
        QVERIFY(QFile(missing).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        config.show();
        dialogs_->Clear();
        QTest::mouseClick(config.pb_save, Qt::LeftButton);
        QVERIFY(dialogs_->Records().isEmpty());
        QVERIFY(!config.isVisible());
    }

    // A language file larger than any language file is not silently English: picking it
    // says which file and why, once.
    void unusableLanguageIsNamed()
    {
        QVERIFY(WriteAll(Lang("HUGE"), "[BUTTONS]\r\npb_save=Big\r\n"
                                           + QByteArray(1024 * 1024, ';')));
        TfConfig config;
        config.SetLanguage(main_.get());
        config.show();
        dialogs_->Clear();
        const int huge = config.cmb_lang->findData(QStringLiteral("HUGE"));
        QVERIFY(huge >= 0);
        const int english = config.cmb_lang->findData(QStringLiteral("ENGLISH"));
        for (const int picked : {huge, english, huge}) {
            config.cmb_lang->setCurrentIndex(picked);
            emit config.cmb_lang->activated(picked);
        }
        QCOMPARE(Kinds(*dialogs_), QList<Dialogs::Kind>{Dialogs::Kind::Warning});
        QCOMPARE(dialogs_->Records()[0].text,
                 QStringLiteral("The language file cannot be used:\r")
                     + QDir::toNativeSeparators(Lang("HUGE"))
                     + QStringLiteral("\rIt is larger than 1 MiB (%1 bytes), more than any "
                                      "language file holds.\rThe windows keep their English "
                                      "texts.")
                           .arg(QFileInfo(Lang("HUGE")).size()));
        QCOMPARE(config.pb_save->text(), QStringLiteral("Save Settings"));
    }
};

QTEST_MAIN(TestConfigFailures)
#include "test_config_failures.moc"
