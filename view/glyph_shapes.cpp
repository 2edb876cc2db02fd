// Derived music-font shapes: every one starts from musicOutline, so all share the per-thread cache.
#include "view/glyph_shapes.h"

#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tesk::engraving {

// Music characters are turned into placed shapes, mostly by measuring the unplaced glyph and then
// setting a translation that puts its centre or top where the caller wants it. Measuring has to
// come first, since the translation is derived from those bounds. Note heads go through
// NoteheadCache, which builds an outline once, samples it for the stem attachments and hands out
// references. Tablature labels are first mapped to font codes, then centred, and the same bounds
// size the paper patch behind them.
GlyphBox centredGlyph(const QString& family, int code, double size)
{
    MusicText text = musicCharacter(family, static_cast<char16_t>(code), size);
    const QPainterPath outline = text.outline();
    const QRectF box = outline.boundingRect();
    text.place = QTransform::fromTranslate(-(box.x() + box.width() / 2), -(box.y() + box.height() / 2));
    const QPainterPath centred = text.outline();
    return {centred, centred.boundingRect(), text};
}

void fillGlyph(QPainter& painter, const GlyphBox& glyph, const QBrush& ink)
{
    // A diamond head carries no source text, so its path is filled instead.
    if (glyph.source.text.isEmpty())
        painter.fillPath(glyph.path, ink);
    else
        fillMusicText(painter, glyph.source, ink);
}

GlyphBox diamondHead(const QString& family, int code, int durationValue)
{
    // The half width follows the ordinary head of the same code within limits: a glyph 7 wide
    // gives 3.5, one 10 wide is held at 4.25.
    const double w = centredGlyph(family, code, headSize).box.width();
    const double x = std::clamp(w / 2, 3.0, 4.25);
    QPainterPath path;
    path.addPolygon(QPolygonF{QPointF(-x, 0), QPointF(0, -3), QPointF(x, 0), QPointF(0, 3)});
    path.closeSubpath();
    if (durationValue == 1 || durationValue == 2) {
        // Odd-even filling leaves the area inside both outlines open. The inner diamond reaches
        // 0.7 of the half width, so the stem line that stemAttachment samples, 0.45 inside the
        // tip, stays clear of the hollow.
        path.setFillRule(Qt::OddEvenFill);
        path.addPolygon(
            QPolygonF{QPointF(-0.7 * x, 0), QPointF(0, -1.92), QPointF(0.7 * x, 0), QPointF(0, 1.92)});
        path.closeSubpath();
    }
    return {path, path.boundingRect()};
}

int noteheadCode(const StaffPosition& position, int durationValue)
{
    // A head set by the staff position wins even over a dead note.
    if (position.notehead != 0)
        return position.notehead;
    if (position.dead)
        return 'C';
    if (durationValue == 1)
        return '=';
    return durationValue == 2 ? 'A' : 'B';
}

// The returned reference survives later insertions, because map nodes do not move, but a call with
// another family clears the map and invalidates it.
const GlyphBox& NoteheadCache::glyph(const QString& family, int code, bool diamond, int durationValue)
{
    if (family != builtFor) {
        heads.clear();
        builtFor = family;
    }
    // Codes must stay below 256 for the three ranges to remain apart: 'B' (66) is stored under 66
    // plain, 322 as a solid diamond and 578 as a hollow one. Plain heads ignore the duration, so
    // it is left out of their key.
    const int key = code + (diamond ? (durationValue == 1 || durationValue == 2 ? 512 : 256) : 0);
    auto it = heads.find(key);
    if (it == heads.end()) {
        GlyphBox head = noteheadOutline(family, code, diamond, durationValue);
        head.stemUpAttachment = stemAttachment(head, true);
        head.stemDownAttachment = stemAttachment(head, false);
        it = heads.emplace(key, std::move(head)).first;
    }
    return it->second;
}

GlyphBox noteheadOutline(const QString& family, int code, bool diamond, int durationValue)
{
    return diamond ? diamondHead(family, code, durationValue) : centredGlyph(family, code, headSize);
}

double stemAttachment(const GlyphBox& glyph, bool up)
{
    const QRectF box = glyph.box;
    // The line is sampled 0.45 inside the box edge, since exactly on the edge a curved outline
    // would hardly be hit.
    const double x = up ? box.left() + box.width() - 0.45 : box.left() + 0.45;
    double found = 0;
    bool any = false;
    for (int i = 0; i <= 128; ++i) {
        const double y = box.top() + box.height() * i / 128.0;
        if (!glyph.path.contains(QPointF(x, y)))
            continue;
        // The first hit is taken whatever its sign; compared with the initial 0, an up stem whose
        // hits all lie above the centre would never register. Since y grows downward, the largest
        // y is the lowest point.
        if (!any || (up ? y > found : y < found))
            found = y;
        any = true;
    }
    return any ? found : 0.0;
}

MusicText restText(const QString& family, int durationValue, double staffSpace)
{
    // Quarter gives 'P', eighth 'Q', sixteenth 'R', and from 64 on the glyph stays at 'T'. The
    // inner maximum keeps the logarithm away from zero for values below 4.
    const int flags = std::min(static_cast<int>(std::floor(std::log2(std::max(durationValue / 4, 1)))), 4);
    MusicText text = musicCharacter(family, static_cast<char16_t>('P' + flags), restSize);
    const QRectF box = text.bounds();
    // Values up to 16 add nothing. With a staff space of 8, a 32nd is centred at 16 + 4 = 20 below
    // the staff top. Unlike the glyph choice, this shift is not capped.
    const double below = std::max(std::log2(durationValue / 16.0), 0.0) * 0.5 * staffSpace;
    text.place = QTransform::fromTranslate(-box.center().x(), 2 * staffSpace + below - box.center().y());
    return text;
}

QPainterPath restGlyph(const QString& family, int durationValue, double staffSpace)
{
    return restText(family, durationValue, staffSpace).outline();
}

QRectF restBox(const QString& family, int durationValue, double staffSpace)
{
    if (durationValue == 1)
        return QRectF(-5, staffSpace, 10, 4);
    if (durationValue == 2)
        return QRectF(-5, 2 * staffSpace - 4, 10, 4);
    return restText(family, durationValue, staffSpace).bounds();
}

QString tabFretText(const QString& label)
{
    QString mapped;
    // Going by code points keeps a digit outside the basic plane whole, and digits of other
    // scripts map by their value: "12" becomes codes 0x22 and 0x23.
    for (const char32_t c : label.toUcs4()) {
        if (QChar::category(c) == QChar::Number_DecimalDigit) {
            const int digit = QChar::digitValue(c);
            if (digit >= 0 && digit <= 9)
                mapped += QChar(static_cast<char16_t>(0x21 + digit));
        } else if (c == U'x') {
            mapped += QChar(u'+');
        } else if (c == U'(') {
            mapped += QChar(u',');
        } else if (c == U')') {
            mapped += QChar(u'-');
        } else if (c == U'<') {
            mapped += QChar(tabHarmonicOpen);
        } else if (c == U'>') {
            mapped += QChar(tabHarmonicClose);
        }
    }
    return mapped;
}

MusicText tabFretGlyphs(const QString& family, const QString& label)
{
    MusicText text{family, tabFretText(label), tabLabelSize, QTransform()};
    // A label whose characters were all dropped has no bounds to centre on.
    if (text.text.isEmpty())
        return text;
    const QPointF centre = text.bounds().center();
    text.place = QTransform::fromTranslate(-centre.x(), -centre.y());
    return text;
}

QPainterPath tabFretPath(const QString& family, const QString& label)
{
    const MusicText text = tabFretGlyphs(family, label);
    return text.text.isEmpty() ? QPainterPath() : text.outline();
}

void drawFretBackground(QPainter& painter, const QString& family, const QString& label, const QColor& paper)
{
    if (!label.isEmpty())
        drawFretBackground(painter, tabFretGlyphs(family, label).bounds(), paper);
}

void drawFretBackground(QPainter& painter, const QRectF& box, const QColor& paper)
{
    // Without this check the margins alone would paint a patch of 2.2 by 1.3.
    if (box.isEmpty())
        return;
    painter.save();
    // Full opacity is needed for the patch to cover what lies beneath even when the painter is set
    // translucent; save and restore keep that from the caller's later drawing.
    painter.setOpacity(1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paper);
    painter.drawRect(QRectF(box.x() - 1.1, box.y() - 0.65, box.width() + 2.2, box.height() + 1.3));
    painter.restore();
}

void drawGlyph(QPainter& painter, const QString& family, int code, double x, double y, double size,
               const QColor& ink)
{
    MusicText text = musicCharacter(family, static_cast<char16_t>(code), size);
    text.place = QTransform::fromTranslate(x, y);
    fillMusicText(painter, text, ink);
}

MusicText accentText(const QString& family, bool heavy, double x, double y)
{
    MusicText text = musicCharacter(family, heavy ? char16_t(0x7F) : u'>', accentSize);
    const QPointF centre = text.bounds().center();
    text.place = QTransform::fromTranslate(x - centre.x(), y - centre.y());
    return text;
}

void drawAccent(QPainter& painter, const QString& family, bool heavy, double x, double y, const QColor& ink)
{
    fillMusicText(painter, accentText(family, heavy, x, y), ink);
}

MusicText tremoloPickingText(const QString& family, int code, double x, double y)
{
    MusicText glyph = musicCharacter(family, static_cast<char16_t>(code), 32);
    const QRectF bounds = glyph.bounds();
    // Only x is centred; vertically the top edge is aligned, so a glyph whose bounds start at -20
    // moves down 25 to hang from y = 5.
    glyph.place = QTransform::fromTranslate(x - bounds.center().x(), y - bounds.top());
    return glyph;
}

}
