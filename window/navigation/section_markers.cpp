/*
 * Reads the section markers out of the document's song.measureHeaders and computes the geometry
 * with which they are drawn. Missing or wrongly typed levels of the document end in an empty list
 * instead of an error. The geometry functions work on pixel values alone and share no state; a
 * marker's x and the next marker's x tie its title to its visibility test.
 */
#include "window/navigation/section_markers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "window/status/overview_cells.h"

namespace tesk::overview {

std::vector<SectionMarker> sectionMarkers(const Json& document, int barCount)
{
    std::vector<SectionMarker> markers;
    if (!document.is_object())
        return markers;
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return markers;
    const auto headers = song->find("measureHeaders");
    if (headers == song->end() || !headers->is_array())
        return markers;
    // The shorter of the two lengths counts, so a zero or negative barCount gives no markers.
    const int count = std::min(barCount, static_cast<int>(headers->size()));
    for (int bar = 0; bar < count; ++bar) {
        const Json& header = (*headers)[static_cast<std::size_t>(bar)];
        if (!header.is_object())
            continue;
        const auto marker = header.find("marker");
        if (marker == header.end() || marker->is_null())
            continue;
        SectionMarker entry;
        entry.bar = bar;
        if (marker->is_object()) {
            const auto title = marker->find("title");
            if (title != marker->end() && title->is_string())
                entry.title = QString::fromStdString(title->get<std::string>());
            const auto color = marker->find("color");
            entry.color = color != marker->end() && color->is_object() ? componentColor(*color, 55, 125, 195)
                                                                       : QColor(55, 125, 195);
        } else {
            // A marker that is neither null nor an object still yields an entry, with an empty
            // title and the default colour.
            entry.color = QColor(55, 125, 195);
        }
        markers.push_back(std::move(entry));
    }
    return markers;
}

int markerStripHeight(int cellSize, bool hasMarkers)
{
    return hasMarkers ? static_cast<int>(std::lround(cellSize * 19.0 / 24.0)) : 0;
}

int labelHeight(int cellSize, int fontHeight)
{
    return std::max(static_cast<int>(std::lround(cellSize * 16.0 / 24.0)), fontHeight + 4);
}

QPolygonF markerFlag(int x, int stripHeight)
{
    const double middle = stripHeight / 2.0;
    // The flag points right, 11 wide and 12 high, centred 1.5 below the middle: a strip of 19 puts
    // it between 5 and 17.
    return QPolygonF({QPointF(x, middle - 4.5), QPointF(x + 11.0, middle + 1.5), QPointF(x, middle + 7.5)});
}

QRect markerTitleRect(int x, int next, int stripHeight)
{
    // The minimum of 18 keeps close markers from giving a negative width: the right edge is then x
    // + 14, and the inclusive width is 0.
    return QRect(QPoint(x + 15, 2), QPoint(x + std::max(next - x, 18) - 4, stripHeight - 1));
}

bool markerVisible(int x, int next, int viewportWidth)
{
    // next is exclusive, so the marker's last pixel is next - 1.
    return next - 1 >= 0 && x <= viewportWidth;
}

QFont scaledFont(const QFont& font, double factor)
{
    QFont scaled = font;
    // Qt reports a point size of -1 for a font set in pixels; such a font is scaled by its pixel
    // size.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else
        scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    return scaled;
}

}
