#pragma once
// The printed image list: one line per image of the PS2 window's list (name, size, type,
// startup ID) under a title and headings, with the disk's totals at the foot of each page.
// A4 portrait, laid out in millimetres with QPainter; previewed with QPrintPreviewDialog
// from a module loaded on the first preview.
#include <QLocale>
#include <QObject>
#include <QtGlobal>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QWidget;

// The four texts of one row of the image list, as the list shows them.
struct TReportRow {
    QString Name;
    QString StartupId;
    QString Type;
    QString Size;
};

// Where the report takes its rows and totals from: the PS2 window's list view and the
// totals of its last successful reading. Asked again for every pass, never cached.
struct TReportSource {
    std::function<int()> RowCount;
    std::function<TReportRow(int index)> GetTocRow;
    std::function<double()> HddTotal;
    std::function<double()> HddFree;
    // The line after the last row: how many images ("37 images", "12 of 37 images");
    // none when not given.
    std::function<QString()> CountText;
};

// Never shown itself; it only lays out pages. Owned by the window that made it.
class TfReport : public QObject {
    Q_OBJECT
public:
    TfReport(TReportSource source, QObject *owner);

    // Index of the next row to print; 0 before the first row and again after the last.
    int RowIndex = 0;
    // Formats the disk line; the system's locale unless a test sets another.
    QLocale Locale = QLocale::system();

    // What the detail band and the footer print, as QRSubDetail1NeedData leaves them.
    QString l_app;
    QString l_size;
    QString l_typ;
    QString l_id;
    QString l_hdd;
    // The line after the last row, as the last pass printed it.
    QString l_count;

    // Asked for each further row: MoreData false (and RowIndex back to 0) after the last
    // row, so the report can be produced again; otherwise the labels hold the next row.
    void QRSubDetail1NeedData(QObject *Sender, bool &MoreData);

    // Lays out every page on the device (a QPrinter, or a QPdfWriter in tests): sets A4
    // portrait with the report's margins (a device that refuses them keeps its own), then
    // header, detail rows and footer per page, taking rows from RowIndex on.
    // Returns the number of pages, 0 when the device could not be painted on.
    int Print(QPagedPaintDevice *device);
    // The first page alone on a device without pages, such as an image, whose whole area
    // is the printable area; rows that do not fit are left out. Returns 1, or 0 when the
    // device could not be painted on.
    int PrintPage(QPaintDevice *device);

    // Opens the preview, from which the user prints; returns when it is closed.
    // Goes through the preview hook, so tests never open a real dialog.
    void Preview(QWidget *parent);

    // Replaces what Preview does; an empty hook restores the real QPrintPreviewDialog.
    // A test hook typically renders the report to a PDF with Print().
    using PreviewHook = std::function<void(TfReport &report, QWidget *parent)>;
    static void SetPreviewHook(PreviewHook hook);
    // The preview's module (garvo_print) is looked for beside the program, or in this
    // folder when one is set (tests run from elsewhere).
    static QString &ModuleFolder();

private:
    // The module's entry point, loaded on first use; null with the reason when missing.
    static QFunctionPointer PrintModule(QString *why);
    int PaintPages(QPaintDevice &device, double pageHeightMm,
                   const std::function<bool()> &newPage);

    TReportSource source_;
};

// "HDD Information: %8.3n GB Total - %8.3n GB Free" in the given locale.
QString DiskLine(double hddTotal, double hddFree, const QLocale &locale);
