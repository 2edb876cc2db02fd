// Music-font text filled as text on devices that keep text, as outlines elsewhere.
#include "view/music_text.h"

#include "view/music_outline.h"

#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

namespace tesk::engraving {

namespace {

// The pixel size musicOutline makes every outline at before scaling; text is drawn at it under the same scale, so
// both lay the glyphs out alike.
constexpr int referencePixels = 256;

}

QPainterPath MusicText::outline() const
{
    const QPainterPath path = musicOutline(family, text, size);
    return place.isIdentity() ? path : place.map(path);
}

QRectF MusicText::bounds() const
{
    return place.mapRect(musicOutline(family, text, size).boundingRect());
}

MusicText musicCharacter(const QString& family, char16_t code, double size)
{
    return {family, QString(QChar(code)), size, QTransform()};
}

bool keepsText(const QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Pdf;
}

void fillMusicText(QPainter& painter, const MusicText& text, const QBrush& ink)
{
    if (text.text.isEmpty())
        return;
    if (!keepsText(painter)) {
        painter.fillPath(text.outline(), ink);
        return;
    }
    QFont font(text.family);
    font.setPixelSize(referencePixels);
    const double k = text.size / referencePixels;
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(k, k) * text.place * painter.worldTransform());
    painter.setFont(font);
    painter.setPen(QPen(ink, 0));
    painter.drawText(QPointF(0, 0), text.text);
    painter.restore();
}

void fillMusicTexts(QPainter& painter, const std::vector<MusicText>& texts, const QBrush& ink)
{
    if (!keepsText(painter)) {
        painter.fillPath(musicTextsOutline(texts), ink);
        return;
    }
    for (const MusicText& text : texts)
        fillMusicText(painter, text, ink);
}

QPainterPath musicTextsOutline(const std::vector<MusicText>& texts)
{
    // Winding fill, as the font's glyphs are filled, so that where copies overlap (the waves of a vibrato line)
    // they join instead of cancelling each other.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A run repeats one glyph: its outline is looked up once and moved for each copy.
    const MusicText* previous = nullptr;
    QPainterPath outline;
    for (const MusicText& text : texts) {
        if (previous == nullptr || text.text != previous->text || text.size != previous->size
            || text.family != previous->family)
            outline = musicOutline(text.family, text.text, text.size);
        previous = &text;
        path.addPath(text.place.map(outline));
    }
    return path;
}

QRectF musicTextsBounds(const std::vector<MusicText>& texts)
{
    QRectF bounds;
    for (const MusicText& text : texts)
        bounds |= text.bounds();
    return bounds;
}

}
