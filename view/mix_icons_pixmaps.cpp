/*
 * Loads the mix-table marker picture and derives its grey twin from the same pixels, so both share
 * one pixel size.
 */
#include "view/mix_icons_pixmaps.h"

#include "model/assets_directory.h"

#include <QIcon>

namespace tesk::engraving {

QImage greyed(const QImage& image)
{
    // ARGB32 guarantees one 32-bit QRgb per pixel, which the cast of each scan line below relies
    // on.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so white stays 255 while pure red becomes 2805 / 32 = 87.
            const int value = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return grey;
}

std::pair<QPixmap, QPixmap> mixTablePixmaps(bool print)
{
    const QString path = applicationAssetsDirectory() + QStringLiteral("icons/Note_MixTable.png");
    QPixmap colour;
    if (print)
        colour = QPixmap(path);
    else
        colour = QIcon(path).pixmap(14, 14, QIcon::Normal, QIcon::Off);
    if (colour.isNull())
        return {};
    return {colour, QPixmap::fromImage(greyed(colour.toImage()))};
}

}
