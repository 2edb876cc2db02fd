#pragma once
// The two pictures of the mix-table marker: in colour, and in grey for the voice that is not being edited.
#include <QImage>
#include <QPixmap>

#include <utility>

namespace tesk::engraving {

// The picture "icons/Note_MixTable.png" of the assets folder: at its own resolution for print, 14 x 14 for the
// screen; {colour, grey}. Null pixmaps when the file is missing.
std::pair<QPixmap, QPixmap> mixTablePixmaps(bool print);

// Every pixel's grey value (11 R + 16 G + 5 B) / 32 in all three channels, alpha kept.
QImage greyed(const QImage& image);

}
