#pragma once
// The print preview, in a module of its own (garvo_print), so that the printing
// libraries load only when the user first asks for a preview. Its one entry point takes
// plain C types, so the module needs nothing of the program but Qt.
class QPageLayout;
class QPagedPaintDevice;
class QWidget;

extern "C" {
// Lays the pages out on the printer the preview hands over.
using GarvoPaintPages = void (*)(void *context, QPagedPaintDevice *printer);
// Opens the preview over parent with that page layout; returns when it is closed.
using GarvoPrintPreviewEntry = void (*)(QWidget *parent, const QPageLayout *layout,
                                        GarvoPaintPages paint, void *context);
}

// The entry point's name in the module.
inline constexpr const char *GarvoPrintPreviewName = "GarvoPrintPreview";
