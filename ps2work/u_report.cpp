#include "u_report.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <utility>

#include "platform/dialogs.h"
#include "printpreview.h"
#include "client/u_listings.h"
#include "client/u_visibleoutput.h"
#include "platform/widgets/pictures.h"

namespace {

// The report's page and bands, in millimetres. Horizontal positions are measured from
// the band's left edge, which is the left margin.
constexpr double MarginLeft = 25.4;
constexpr double MarginTop = 12.7;
constexpr double MarginRight = 12.7;
constexpr double MarginBottom = 12.7;
constexpr double BandWidth = 171.9;

constexpr double HeaderHeight = 36.2;
constexpr double TitleLeft = 23.3;
constexpr double TitleTop = 5.3;
constexpr double TitleWidth = 117.2;
constexpr double PictureLeft = 142.9;
constexpr double PictureSide = 26.5;
constexpr double HeadingTop = 28.6;
constexpr double HeadAppLeft = 3.2;
constexpr double HeadSizeLeft = 83.6;
constexpr double HeadSizeWidth = 16.1;
constexpr double HeadTypeRight = 121.7;
constexpr double HeadIdLeft = 141.8;

constexpr double DetailHeight = 6.35;
constexpr double AppLeft = 3.2;
constexpr double SizeRight = 99.7;
constexpr double TypeLeft = 114.3;
constexpr double IdRight = 162.5;

constexpr double FooterHeight = 10.6;
constexpr double DiskLeft = 2.1;
constexpr double DiskTop = 4.2;

const char *const ReportTitle = "PS2 HDD Image List";

TfReport::PreviewHook &Hook()
{
    static TfReport::PreviewHook hook;
    return hook;
}

QPageLayout ReportLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MarginLeft, MarginTop, MarginRight, MarginBottom),
                       QPageLayout::Millimeter);
}

QFont ArialFont(int points, bool bold)
{
    QFont font(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Paints in millimetres on a device whose origin is the top left of the printable area.
// Printers of, say, 1200 x 600 dpi are common: the horizontal axis is scaled to the
// vertical one, so positions, text and pictures keep their size along both axes.
class TBandPainter {
public:
    TBandPainter(QPainter &painter, const QPaintDevice &device)
        : painter_(painter), perMm_(device.logicalDpiY() / 25.4)
    {
        painter_.scale(double(device.logicalDpiX()) / device.logicalDpiY(), 1.0);
    }

    double Px(double mm) const { return mm * perMm_; }

    // A label that sizes itself to its text, anchored at its left edge or its right edge.
    void LeftText(double left, double top, const QString &text)
    {
        const QRectF box(Px(left), Px(top), 0, 0);
        painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    void RightText(double right, double top, const QString &text)
    {
        const QRectF box(Px(right), Px(top), 0, 0);
        painter_.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
    }
    void CentredText(double left, double top, double width, const QString &text)
    {
        const QRectF box(Px(left), Px(top), Px(width), 0);
        painter_.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
    }
    void Line(double top)
    {
        painter_.drawLine(QPointF(0, Px(top)), QPointF(Px(BandWidth), Px(top)));
    }
    void Picture(double left, double top, double side, const QPixmap &picture)
    {
        painter_.drawPixmap(QRectF(Px(left), Px(top), Px(side), Px(side)), picture,
                            QRectF(picture.rect()));
    }

    QPainter &painter_;
    const double perMm_;
};

void PaintHeader(TBandPainter &band)
{
    band.painter_.setFont(ArialFont(20, true));
    band.CentredText(TitleLeft, TitleTop, TitleWidth, QString::fromLatin1(ReportTitle));
    band.Picture(PictureLeft, 0, PictureSide,
                 Pictures::ProgramPicture(int(band.Px(PictureSide))));
    band.painter_.setFont(ArialFont(10, true));
    band.LeftText(HeadAppLeft, HeadingTop, QStringLiteral("Application"));
    band.CentredText(HeadSizeLeft, HeadingTop, HeadSizeWidth, QStringLiteral("Size"));
    band.RightText(HeadTypeRight, HeadingTop, QStringLiteral("Type"));
    band.LeftText(HeadIdLeft, HeadingTop, QStringLiteral("Image ID"));
    band.Line(HeaderHeight);
}

void PaintDetail(TBandPainter &band, double top, const TfReport &report)
{
    band.painter_.setFont(ArialFont(10, false));
    // The band is taller than a line of text: the labels stand in its middle.
    const double textTop = top + (DetailHeight - band.painter_.fontMetrics().height()
                                                     / band.perMm_) / 2;
    band.LeftText(AppLeft, textTop, report.l_app);
    band.RightText(SizeRight, textTop, report.l_size);
    band.LeftText(TypeLeft, textTop, report.l_typ);
    band.RightText(IdRight, textTop, report.l_id);
}

// The list's last line, below its last row.
void PaintCount(TBandPainter &band, double top, const TfReport &report)
{
    band.painter_.setFont(ArialFont(10, true));
    const double textTop = top + (DetailHeight - band.painter_.fontMetrics().height()
                                                     / band.perMm_) / 2;
    band.LeftText(AppLeft, textTop, report.l_count);
}

void PaintFooter(TBandPainter &band, double top, const TfReport &report)
{
    band.Line(top);
    band.painter_.setFont(ArialFont(10, false));
    band.LeftText(DiskLeft, top + DiskTop, report.l_hdd);
}

} // namespace

QString DiskLine(double hddTotal, double hddFree, const QLocale &locale)
{
    return QStringLiteral("HDD Information: %1 GB Total - %2 GB Free")
        .arg(FormatSizeGb(hddTotal, locale), FormatSizeGb(hddFree, locale));
}

TfReport::TfReport(TReportSource source, QObject *owner)
    : QObject(owner), source_(std::move(source))
{
    setObjectName(QStringLiteral("fReport"));
}

void TfReport::QRSubDetail1NeedData(QObject *Sender, bool &MoreData)
{
    (void)Sender;
    // At or past the end: the list may have been read again, shorter, since the last
    // pass, and a row beyond it must never be asked for.
    if (RowIndex >= source_.RowCount() || RowIndex < 0) {
        MoreData = false;
        RowIndex = 0;
        return;
    }
    l_hdd = DiskLine(source_.HddTotal(), source_.HddFree(), Locale);
    MoreData = true;
    const TReportRow row = source_.GetTocRow(RowIndex);
    l_app = row.Name;
    l_size = row.Size;
    l_id = row.StartupId;
    l_typ = row.Type;
    ++RowIndex;
}

int TfReport::Print(QPagedPaintDevice *device)
{
    if (!device)
        return 0;
    // A printer whose page or margins cannot be A4 with these margins keeps its own
    // layout: the bands then stand from its printable area's corner, and the list still
    // prints rather than nothing.
    device->setPageLayout(ReportLayout());
    return PaintPages(*device, device->pageLayout().paintRect(QPageLayout::Millimeter).height(),
                      [device] { return device->newPage(); });
}

int TfReport::PrintPage(QPaintDevice *device)
{
    if (!device)
        return 0;
    const double heightMm = device->heightMM() > 0 ? device->height() * 25.4 / device->logicalDpiY()
                                                   : 0;
    return PaintPages(*device, heightMm, [] { return false; });
}

int TfReport::PaintPages(QPaintDevice &device, double pageHeightMm,
                         const std::function<bool()> &newPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    TBandPainter band(painter, device);
    const double footerTop = pageHeightMm - FooterHeight;

    int pages = 1;
    PaintHeader(band);
    double top = HeaderHeight;
    bool more = false;
    QRSubDetail1NeedData(this, more);
    while (more) {
        if (top + DetailHeight > footerTop) {
            PaintFooter(band, footerTop, *this);
            if (!newPage()) {
                // A device of one page: the rows that did not fit wait for the next pass.
                RowIndex = 0;
                painter.end();
                return pages;
            }
            ++pages;
            PaintHeader(band);
            top = HeaderHeight;
        }
        PaintDetail(band, top, *this);
        top += DetailHeight;
        QRSubDetail1NeedData(this, more);
    }
    l_count = source_.CountText ? source_.CountText() : QString();
    if (!l_count.isEmpty()) {
        // One detail row further down; a full page hands it to the next.
        top += DetailHeight / 2;
        if (top + DetailHeight > footerTop) {
            PaintFooter(band, footerTop, *this);
            if (newPage()) {
                ++pages;
                PaintHeader(band);
                top = HeaderHeight;
            }
        }
        if (top + DetailHeight <= footerTop)
            PaintCount(band, top, *this);
    }
    PaintFooter(band, footerTop, *this);
    painter.end();
    return pages;
}

void TfReport::Preview(QWidget *parent)
{
    if (Hook()) {
        Hook()(*this, parent);
        return;
    }
    QString why;
    const auto entry = reinterpret_cast<GarvoPrintPreviewEntry>(PrintModule(&why));
    if (!entry) {
        Dialogs::Error(CommonMessage(QStringLiteral("PRINTMISSING"),
                                     QStringLiteral("Printing is not available:"))
                       + QLatin1Char('\r') + why);
        return;
    }
    const QPageLayout layout = ReportLayout();
    entry(parent, &layout,
          [](void *context, QPagedPaintDevice *printer) {
              static_cast<TfReport *>(context)->Print(printer);
          },
          this);
}

QFunctionPointer TfReport::PrintModule(QString *why)
{
    // Beside the program; the module's own dependencies are found by the system as the
    // program's are.
    static QFunctionPointer entry = nullptr;
    if (entry)
        return entry;
    const QString folder = ModuleFolder().isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : ModuleFolder();
    QLibrary module(QDir(folder).filePath(QStringLiteral("garvo_print")));
    entry = module.resolve(GarvoPrintPreviewName);
    if (!entry && why)
        *why = module.errorString();
    return entry;
}

QString &TfReport::ModuleFolder()
{
    static QString folder;
    return folder;
}

void TfReport::SetPreviewHook(PreviewHook hook)
{
    Hook() = std::move(hook);
}
