// The PS2 window's image list: reading the table of contents into it, the disk's totals,
// the selection rules, the filter above it and the printed list.
#include "f_PS2PC.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "client/u_commands.h"
#include "jobs/u_jobs.h"
#include "client/u_listings.h"
#include "settings/u_settings.h"
#include "client/u_sizes.h"
#include "client/u_tesk.h"
#include "client/u_toclist.h"
#include "client/u_tocmodel.h"
#include "client/u_toolpath.h"
#include "client/u_visibleoutput.h"

namespace {

// The design's words; the language file may say it otherwise (key NOIMAGESELECTED).
const QString NoImageSelected = QStringLiteral("## No Image seleced ##");

// "%3.2n": two decimals with group separators, at least three characters wide.
QString Gb(double value)
{
    return FormatNumber(value, 2, 3, QLocale::system());
}

// Escape in a filter field that holds text clears it; in an empty one it goes on to the
// window, which closes as it does without the field.
class TEscapeClears : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        const bool key = event->type() == QEvent::KeyPress
            || event->type() == QEvent::ShortcutOverride;
        if (!field || !key || field->text().isEmpty())
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        if (press->key() != Qt::Key_Escape || press->modifiers() != Qt::NoModifier)
            return false;
        if (event->type() == QEvent::KeyPress)
            field->clear();
        event->accept();
        return true;
    }
};

} // namespace

void TfPS2PC::ConnectFilter()
{
    df_tocfilter->installEventFilter(new TEscapeClears(df_tocfilter));
    connect(df_tocfilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Without a selection there is nothing to follow: the Start buttons keep the
        // state the showing gave them.
        const bool selected = lv_toc->selectionModel()->hasSelection();
        TocModel->SetFilter(text.trimmed());
        if (selected)
            SelectionFiltered();
        // Only a list read counts; an empty line says none is.
        if (!l_hddspace->text().isEmpty())
            l_hddspace->setText(CountsText());
    });
}

QString TfPS2PC::ImageName(int image) const
{
    return TocModel->List().Name(image);
}

QByteArray TfPS2PC::RawImageName(int image) const
{
    return TocModel->List().RawName(image);
}

void TfPS2PC::ClearImageList()
{
    TocModel->Clear();
    HddTotal = HddUsed = HddFree = 0;
    pb_hdd_info->setEnabled(false);
    pb_hdd_info->setToolTip(QString());
    l_hddspace->clear();
    // The actions that want a selected image follow the now empty list.
    lv_tocSelectItem(-1, false);
    DeletePageUnselected();
}

void TfPS2PC::DeletePageUnselected()
{
    L_DelImage->setText(NoImageSelected);
    pb_delete->setEnabled(false);
}

QString TfPS2PC::SpaceText() const
{
    return FillPlaceholders(TextOr("S_HDDSPACE", QStringLiteral("%s GB total, %s GB free")),
                            {Gb(HddTotal).trimmed(), Gb(HddFree).trimmed()});
}

QString TfPS2PC::CountsText() const
{
    const QLocale locale = QLocale::system();
    return ImageCountText(*TocModel, LanguageCountTexts()) + QStringLiteral(", ")
        + Sizes::UsedFree(Sizes::FromGb(HddUsed), Sizes::FromGb(HddFree),
                          TextOr("S_USEDFREE", QStringLiteral("%s used, %s free")), locale,
                          Sizes::LanguageUnits());
}

void TfPS2PC::pb_hdd_infoClick()
{
    Dialogs::Information(SpaceText());
}

void TfPS2PC::RememberListed(const QByteArray &target) const
{
    TIniFile ini = Settings::Open();
    const QString listed = QString::fromLocal8Bit(target);
    // Only a change is written: the settings file is not rewritten on every reading.
    if (Settings::ReadText(ini, Settings::Key::Listed) != listed) {
        Settings::TStore store;
        store.Text(Settings::Key::Listed, listed);
        store.Write(ini);
    }
}

void TfPS2PC::ReadAgainOnShow()
{
    if (!isVisible())
        return;
    const QString listed = Settings::ReadText(Settings::Open(), Settings::Key::Listed);
    const QByteArray chosen = lan_mode ? df_ps2ip->text().trimmed().toLocal8Bit()
                                       : EntryTarget(cmb_ps2device->currentText());
    if (listed.isEmpty() || chosen != listed.toLocal8Bit())
        return;
    quietRead_ = true;
    pb_readtocClick();
    quietRead_ = false;
}

void TfPS2PC::pb_readtocClick()
{
    pb_hdd_info->setEnabled(false);
    QByteArray target;
    if (!SourceTarget(target))
        return;
    auto tool = TTesk::Create(target, lan_mode, this, Msg::WM_PROGRESS, ToolPath::Folder(),
                              status_);
    tool->Sentence = Text(ERRORTOC);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Notice(Text(READINGTOC));

    TTocReader reader;
    int32_t count = 0;
    TDiskTotals totals;
    int read = 0;
    {
        const RunningTool running(*this);
        reading_ = &reader;
        read = ReadToc(*tool, reader, count, totals);
        reading_ = nullptr;
    }
    QApplication::restoreOverrideCursor();
    if (read < 0) {
        // A tool that failed has said so in its own box, under the same sentence.
        if (!tool->Reported())
            tool->ReportError(Text(ERRORTOC));
        ClearNotice();
        // What is listed would pass for the contents of the disk that failed.
        ClearImageList();
        return;
    }
    HddTotal = totals.Total;
    HddUsed = totals.Used;
    HddFree = totals.Free;
    ClearNotice();
    pb_hdd_info->setEnabled(true);
    // The hint's lines end in CR, which a tooltip shows only as a line feed.
    pb_hdd_info->setToolTip(QStringLiteral("Total: %1 GB\nUsed: %2 GB\nFree: %3 GB")
                                .arg(Gb(HddTotal), Gb(HddUsed), Gb(HddFree)));
    TocModel->SetList(std::move(reader.List()));
    l_hddspace->setText(CountsText());
    DeletePageUnselected();
    RememberListed(target);

    if (count <= 0 && quietRead_)
        l_status->setText(StatusLine(Text(TOCEMTPY)));
    else if (count <= 0)
        Dialogs::Warning(Text(TOCEMTPY));
    else
        pb_printlist->setEnabled(true);
}

QList<int> TfPS2PC::SelectedImages() const
{
    QModelIndexList rows = lv_toc->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<int> images;
    images.reserve(rows.size());
    for (const QModelIndex &row : rows)
        images << TocModel->ImageAt(row.row());
    return images;
}

int TfPS2PC::FirstSelected() const
{
    const QList<int> images = SelectedImages();
    return images.isEmpty() ? -1 : images.first();
}

void TfPS2PC::ListSelectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected)
{
    // One call per row that changed, as the platform's list view reports them: the rows
    // left first, so that the row picked last is the one the label names.
    for (const QModelIndex &index : deselected.indexes()) {
        if (index.column() == 0)
            lv_tocSelectItem(TocModel->ImageAt(index.row()), false);
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == 0)
            lv_tocSelectItem(TocModel->ImageAt(index.row()), true);
    }
}

void TfPS2PC::SelectionFiltered()
{
    // Rows the filter hid have left the selection without a word from the view: the
    // actions follow what is still selected, so nothing hidden is acted on.
    const QList<int> images = SelectedImages();
    if (images.isEmpty()) {
        lv_tocSelectItem(-1, false);
        return;
    }
    lv_tocSelectItem(images.last(), true);
}

void TfPS2PC::lv_tocSelectItem(int image, bool selected)
{
    const bool any = lv_toc->selectionModel()->hasSelection();
    const bool none = PendingJobs() == 0;
    if (Pages->currentWidget() == TAB_ISO) {
        pb_isoaddjob->setEnabled(any);
        pb_isogo->setEnabled(any && none);
    } else if (Pages->currentWidget() == TAB_PS2) {
        pb_ps2ps2job->setEnabled(any);
        pb_ps2ps2go->setEnabled(any && none);
    } else if (Pages->currentWidget() == TAB_DELETE) {
        L_DelImage->setText(selected && image >= 0 ? ImageName(image)
                                                   : TextOr("NOIMAGESELECTED", NoImageSelected));
        pb_delete->setEnabled(any);
    }
}

TReportRow TfPS2PC::GetTocRow(int index) const
{
    TReportRow row;
    if (index < 0 || index >= TocModel->rowCount())
        return row;
    const int image = TocModel->ImageAt(index);
    const TTocList &list = TocModel->List();
    row.Name = list.Name(image);
    row.StartupId = list.StartupId(image);
    row.Type = list.MediaType(image);
    row.Size = list.SizeText(image, QLocale::system());
    return row;
}

void TfPS2PC::pb_printlistClick()
{
    if (TocModel->ImageCount() == 0)
        pb_readtocClick();
    if (TocModel->rowCount() == 0)
        return;
    TReportSource source;
    source.RowCount = [this] { return TocModel->rowCount(); };
    source.GetTocRow = [this](int index) { return GetTocRow(index); };
    source.HddTotal = [this] { return HddTotal; };
    source.HddFree = [this] { return HddFree; };
    source.CountText = [this] { return ImageCountText(*TocModel, LanguageCountTexts()); };
    // The preview returns once it is closed; the report has nothing left to do then, so
    // it goes instead of piling up with the window.
    TfReport report(source, this);
    report.RowIndex = 0;
    report.Preview(this);
}
