// Not a test: the README's pictures of the checks before the queue and of its run, in one
// language. Starts the program's windows on a fresh demo world (as --demo does) with a few
// more games and a smaller console, drives them as a user would, and saves the image
// list with its count, the duplicate question, the free-space question and the status
// window during the queue. The boxes are the real ones, each shot and then answered.
// Run by scripts/screenshots under Xvfb and openbox:
//   queue_screens_driver OUTDIR LANGUAGE SUFFIX      (LANGUAGE: ENGLISH, DEUTSCH...)
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "jobs/f_Status.h"
#include "jobs/f_jobqueue.h"
#include "pcwork/f_PC2PS.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/shutdown.h"
#include "platform/widgets/fileedit.h"
#include "platform/widgets/flatbutton.h"
#include "platform/widgets/progressfill.h"
#include "ps2work/f_PS2PC.h"
#include "shell/f_Main.h"
#include "shell/u_demo.h"
#include "shell/u_windows.h"

namespace {

QString outDir;
QString suffix;
QString imageDir;

void Shoot(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    const QRect frame = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = outDir + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
    if (!shot.save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

bool Tool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(Paths::ProgramFolder() + QStringLiteral("garvo-standin"), arguments);
    const bool ok = tool.waitForFinished(120000) && tool.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "garvo %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
    return ok;
}

QString Image(const QString &file, const QString &startup, const QString &title, int mb)
{
    const QString path = imageDir + QLatin1Char('/') + file;
    QStringList arguments = {QStringLiteral("sim_image"), path, startup, title};
    if (mb > 0)
        arguments << QStringLiteral("--size-mb") << QString::number(mb);
    Tool(arguments);
    return path;
}

// The boxes to come, in order: what to call the picture of each (none: not shot) and
// the button to answer it with.
struct TBox {
    QString shot;
    QMessageBox::StandardButton answer;
};
QList<TBox> boxes;

void AnswerBoxes()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->property("answering").toBool())
            return;
        box->setProperty("answering", true);
        const TBox next = boxes.isEmpty() ? TBox{QString(), QMessageBox::No} : boxes.takeFirst();
        QTimer::singleShot(600, box, [box, next] {
            if (!next.shot.isEmpty())
                Shoot(box, next.shot);
            if (QAbstractButton *button = box->button(next.answer))
                button->click();
            else
                box->reject();
        });
    });
    poll->start(100);
}

void Then(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, qApp, std::move(step));
}

void AddImage(const QString &path)
{
    fPC2PS->pb_iso->click();
    fPC2PS->df_isofile->SetText(path);
    fPC2PS->pb_isoaddjob->click();
}

// Shoots the status window a few seconds into the third job, when its rate is measured.
void ShootQueueOnceAtJob3()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (!fStatus->isVisible() || !fStatus->p_statustext->Caption().startsWith("(3/"))
            return;
        poll->stop();
        QTimer::singleShot(6000, qApp, [] {
            Shoot(fStatus, QStringLiteral("queue-time-left"));
            QCoreApplication::exit(0);
        });
    });
    poll->start(100);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: queue_screens_driver OUTDIR LANGUAGE SUFFIX\n", stderr);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    const QString language = QString::fromLocal8Bit(argv[2]);
    suffix = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(outDir);
    Paths::SetProgramFolderOverride(QStringLiteral(GARVO_BUNDLE "/"));
    SetUpApplication();
    Shutdown::Recorder shutdown; // nothing here may power the machine off
    TDemoWorld world;
    QString error;
    if (!world.Make(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TIniFile(Paths::SettingsFile())
        .WriteString(QStringLiteral("COMMON"), QStringLiteral("LANG"), language);

    // More games on a smaller console, copied quickly; then a rate that a shot can catch.
    imageDir = world.Folder() + QStringLiteral("/images");
    QDir().mkpath(imageDir);
    Tool({QStringLiteral("sim_rate"), QStringLiteral("0")});
    Tool({QStringLiteral("sim_console"), QStringLiteral("192.168.0.10"), QStringLiteral("4000")});
    const QList<QStringList> games = {{"Arcade Classics", "SLES_510.01"},
                                      {"Kart Fever", "SLUS_210.77"},
                                      {"Ski Jump", "SCES_520.03"},
                                      {"Tennis Ace", "SLES_533.10"},
                                      {"Moon Base", "SLUS_209.40"}};
    for (const QStringList &game : games) {
        const QString iso = Image(game[0] + QStringLiteral(".iso"), game[1], game[0].toUpper(), 3);
        Tool({QStringLiteral("inject_cd"), QStringLiteral("192.168.0.10"), game[0], iso, game[1]});
    }
    const QString racer = Image(QStringLiteral("Demo Racer EU.iso"), QStringLiteral("SLES_501.23"),
                                QStringLiteral("DEMO RACER"), 0);
    const QString quest = Image(QStringLiteral("Small Quest.iso"), QStringLiteral("SCES_555.03"),
                                QStringLiteral("SMALL QUEST"), 40);
    const QString legends =
        Image(QStringLiteral("Racing Legends.iso"), QStringLiteral("SLES_555.01"),
              QStringLiteral("RACING LEGENDS"), 3000);
    const QString saga = Image(QStringLiteral("Space Saga.iso"), QStringLiteral("SLUS_555.02"),
                               QStringLiteral("SPACE SAGA"), 2600);
    Tool({QStringLiteral("sim_rate"), QString::number(20 * 1024 * 1024)});

    CreateWindows();
    fMain->show();
    AnswerBoxes();

    Then(1500, [] {
        fPS2PC->show();
        fPS2PC->pb_readtoc->click();
        fPS2PC->df_tocfilter->setText(QStringLiteral("demo"));
    });
    Then(3500, [] {
        Shoot(fPS2PC, QStringLiteral("ps2-counts"));
        fPS2PC->close();
        fPC2PS->show();
    });
    Then(5000, [racer] {
        boxes << TBox{QStringLiteral("duplicate-question"), QMessageBox::No};
        AddImage(racer);
    });
    Then(8000, [quest, legends, saga] {
        AddImage(quest);
        // The drive's disc, read as the user picks the drive.
        fPC2PS->pb_dvd->click();
        fPC2PS->cmd_opticaldevice->setCurrentIndex(0);
        emit fPC2PS->cmd_opticaldevice->activated(0);
        fPC2PS->pb_cdaddjob->click();
        AddImage(legends);
        boxes << TBox{QString(), QMessageBox::Yes}; // the same question on adding
        AddImage(saga);
    });
    Then(14000, [] {
        fPC2PS->close();
        boxes << TBox{QStringLiteral("queue-space-question"), QMessageBox::Yes};
        ShootQueueOnceAtJob3();
        fJobQueue->BuildJobWindow();
        fJobQueue->show();
        fJobQueue->pb_jobgo->click();
    });
    Then(90000, [] {
        std::fputs("queue_screens_driver: the queue did not reach its third job\n", stderr);
        QCoreApplication::exit(1);
    });
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
