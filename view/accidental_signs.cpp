#include "view/accidental_signs.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRectF>
#include <QTransform>

#include <algorithm>

namespace tesk::engraving {

namespace {

// Two thin diagonals crossing at the centre of a square as wide as the sharp, each end widened into a small
// square block, so the sign reads at a glance as the double sharp and not as a letter x.
QPainterPath doubleSharp(const QString& family, double size)
{
    const QRectF sharp = musicCharacter(family, u'D', size).bounds();
    const double side = sharp.width();
    const QRectF square(sharp.left(), -side / 2, side, side);
    const double block = side * 0.3;

    QPainterPath cross;
    cross.moveTo(square.topLeft());
    cross.lineTo(square.bottomRight());
    cross.moveTo(square.topRight());
    cross.lineTo(square.bottomLeft());
    QPainterPathStroker stroker;
    stroker.setWidth(side * 0.13);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath sign = stroker.createStroke(cross);
    for (const QPointF corner : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()}) {
        const double x = corner.x() == square.left() ? square.left() : square.right() - block;
        const double y = corner.y() == square.top() ? square.top() : square.bottom() - block;
        QPainterPath end;
        end.addRect(QRectF(x, y, block, block));
        sign = sign.united(end);
    }
    // The stroke's flat caps reach a little past the corners; the blocks mark the sign's edge.
    QPainterPath frame;
    frame.addRect(square);
    return sign.intersected(frame).simplified();
}

}

std::vector<MusicText> accidentalTexts(const QString& family, int alteration, double size)
{
    switch (std::clamp(alteration, -2, 2)) {
    case 2: return {};
    case 1: return {musicCharacter(family, u'D', size)};
    case 0: return {musicCharacter(family, u'F', size)};
    case -1: return {musicCharacter(family, u'E', size)};
    default: {
        // The second flat stands against the first one's bowl.
        MusicText first = musicCharacter(family, u'E', size);
        MusicText second = first;
        second.place = QTransform::fromTranslate(first.bounds().width(), 0);
        return {first, second};
    }
    }
}

QPainterPath accidentalOutline(const QString& family, int alteration, double size)
{
    if (alteration >= 2)
        return doubleSharp(family, size);
    const std::vector<MusicText> texts = accidentalTexts(family, alteration, size);
    return texts.size() == 1 ? texts.front().outline() : musicTextsOutline(texts);
}

void fillAccidental(QPainter& painter, const QString& family, int alteration, double size, QPointF origin,
                    const QBrush& ink)
{
    if (alteration >= 2) {
        painter.fillPath(doubleSharp(family, size).translated(origin), ink);
        return;
    }
    std::vector<MusicText> texts = accidentalTexts(family, alteration, size);
    for (MusicText& text : texts)
        text.place = text.place * QTransform::fromTranslate(origin.x(), origin.y());
    if (texts.size() == 1)
        fillMusicText(painter, texts.front(), ink);
    else
        fillMusicTexts(painter, texts, ink);
}

}
