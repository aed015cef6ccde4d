/*
 * Shows a modal print preview whose pages the caller's callback draws on a printer local to the
 * call.
 */
#include "printpreview.h"

#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT void GarvoPrintPreview(QWidget *parent, const QPageLayout *layout,
                                                GarvoPaintPages paint, void *context)
{
    QPrinter printer(QPrinter::HighResolution);
    if (layout)
        printer.setPageLayout(*layout);
    QPrintPreviewDialog dialog(&printer, parent);
    // Emitted for each regeneration of the preview, so paint must be repeatable with the same
    // context.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [paint, context](QPrinter *target) { paint(context, target); });
    dialog.exec();
}
