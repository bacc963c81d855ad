/*
 * Chooses and draws the picture at the left of a result row. With the registered icons in use, it
 * tries a program's or icon file's own picture, then the icon list's image at the file's
 * IconIndex, and otherwise falls back to the class icon. DrawCentred shrinks the chosen picture to
 * fit the target and centres it.
 */
#include "RowIcon.h"

#include "AsciiCase.h"
#include "UnitFileInfo.h"
#include "Unithotsettings.h"

#include <QFile>
#include <QPainter>

namespace {
// A picture of at most 16 x 16 device-independent pixels, centred in `target`.
void DrawCentred(QPainter* painter, const QRect& target, const QPixmap& pixmap) {
    // The device-independent size keeps a high-resolution pixmap from being drawn too large, and
    // boundedTo caps it at the target: a 32 x 32 picture in a 16 x 16 cell is scaled down to 16 x
    // 16.
    const QSize size = pixmap.deviceIndependentSize().toSize().boundedTo(target.size());
    QRect at(QPoint(0, 0), size);
    at.moveCenter(target.center());
    painter->drawPixmap(at, pixmap);
}
} // namespace

void PaintFileIcon(QPainter* painter, const QRect& target, const FileInfo& file,
                   const TSettings& settings, const QIcon& classIcon, SystemRowIcons* icons) {
    if (settings.UseSystemIcon && settings.SystemIconsLoaded && icons != nullptr) {
        const std::string ext = LowerAscii(ExtensionOf(file.FullPath));
        const bool program = ext == ".exe";
        if ((program || ext == ".ico") && icons->ownIcons) {
            const QPixmap own =
                icons->ownIcons->icon(QFile::decodeName(QByteArray::fromStdString(file.FullPath)));
            if (!own.isNull()) {
                DrawCentred(painter, target, own);
                return;
            }
        }
        if (program) {
            return; // a program shows its own icon or none, also while it is being read
        }
        // IconIndex is checked against the list's count, so a negative or out-of-range index falls
        // back to the class icon.
        if (icons->images && file.IconIndex >= 0 && file.IconIndex < icons->images->count()) {
            const QPixmap& image = icons->images->image(file.IconIndex);
            if (!image.isNull()) {
                DrawCentred(painter, target, image);
                return;
            }
        }
    }
    // Reached when the registered icons are off or not loaded, `icons` is null, or neither lookup
    // gave a non-null picture.
    classIcon.paint(painter, target);
}
