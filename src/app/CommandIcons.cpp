/*
 * Searches the built-in picture table from the start for an exact, case-sensitive name and builds
 * a new icon at each call.
 */
#include "app/CommandIcons.h"

#include "app/CommandIconPictures.h" // generated from app/icons/*.svg when the program is built

#include <QImage>
#include <QPixmap>

namespace korva {

QIcon CommandIcon(const QString& name) {
    for (const command_icons::Picture& picture : command_icons::Pictures) {
        if (name == QLatin1String(picture.name)) {
            // The image uses the table's pixels in place; the stride is the bytes of one row of 16
            // pixels.
            const QImage image(reinterpret_cast<const uchar*>(picture.argb), 16, 16, 16 * sizeof(unsigned int),
                               QImage::Format_ARGB32_Premultiplied);
            return QIcon(QPixmap::fromImage(image));
        }
    }
    return {};
}

} // namespace korva
