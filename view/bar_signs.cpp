// Bar-line strokes, repeat dots, jump texts, repeat counts, line clefs and key signatures.
#include "view/bar_signs.h"

#include "view/music_glyphs.h"
#include "view/music_outline.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace tesk::engraving {

namespace {

// Heights on a treble staff, in the order the signs are added: sharps F C G D A E B, flats B E A D
// G C F. Negative values stand above the top line.
constexpr std::array<double, 7> sharpHeights{0.0, 1.5, -0.5, 1.0, 2.5, 0.5, 2.0};
constexpr std::array<double, 7> flatHeights{2.0, 0.5, 2.5, 1.0, 3.0, 1.5, 3.5};

}

double barStrokeX(const BarLineContext& context, double x)
{
    // The offset from the nominal line is scaled and then applied to the corrected one, so strokes
    // keep their spacing around it. With unit 3.2, x two left of nominalX lands 1.6 left of
    // correctedX.
    return context.correctedX + (x - context.nominalX) * context.unit / 4;
}

void drawBarStroke(QPainter& painter, const BarLineContext& context, double x, double width)
{
    const double c = barStrokeX(context, x);
    painter.setPen(QPen(context.ink, width, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    if (context.notation)
        painter.drawLine(QPointF(c, context.staffTop), QPointF(c, context.staffTop + 4 * context.staffSpace));
    if (context.tablature)
        painter.drawLine(QPointF(c, context.tabTop), QPointF(c, context.tabBottom));
}

void drawRepeatDots(QPainter& painter, double x, double y, double spacing, const QColor& ink)
{
    constexpr double r = 3.3 / 2;
    // An outline would widen the dots beyond their radius.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(x, y - spacing / 2), r, r);
    painter.drawEllipse(QPointF(x, y + spacing / 2), r, r);
    // The brush is reset so that shapes outlined next with this painter are not filled.
    painter.setBrush(Qt::NoBrush);
}

QString abbreviateDirection(const QString& name)
{
    if (name == QLatin1String("Da Coda"))
        return QStringLiteral("To Coda");
    if (name == QLatin1String("Da Double Coda"))
        return QStringLiteral("To Double Coda");
    // The longer prefix must come first: after Da Segno, "Da Segno Segno al Coda" would become
    // "D.S. Segno al Coda" instead of "D.S.S. al Coda".
    static const std::array<std::pair<const char*, const char*>, 3> prefixes{{
        {"Da Segno Segno", "D.S.S."},
        {"Da Segno", "D.S."},
        {"Da Capo", "D.C."},
    }};
    for (const auto& [prefix, shortForm] : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return QLatin1String(shortForm) + name.mid(static_cast<qsizetype>(std::strlen(prefix)));
    return name;
}

int repeatStartBar(const std::vector<Measure>& measures, int bar)
{
    // Closes met on the way back must each use up an open before one counts as ours. With opens at
    // 0 and 2 and closes at 3 and 5, bar 5 passes over bar 2 and returns 0. Counting a bar's close
    // before its open lets a one-bar repeat cancel itself.
    int nested = 0;
    for (int i = std::min(bar, static_cast<int>(measures.size()) - 1); i >= 0; --i) {
        const Measure& m = measures[static_cast<std::size_t>(i)];
        if (i < bar && m.repeatClose >= 0)
            ++nested;
        if (m.isRepeatOpen) {
            if (nested == 0)
                return i;
            --nested;
        }
    }
    return 0;
}

QString repeatCountText(const std::vector<Measure>& measures, int bar, const RepeatCountState& state)
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        return {};
    const Measure& closing = measures[static_cast<std::size_t>(bar)];
    QString text = QStringLiteral("%1x").arg(closing.repeatClose + 1);
    if (state.playbackTick < 0)
        return text;
    const int start = repeatStartBar(measures, bar);
    if (state.cursorBar < start || state.cursorBar > bar)
        return text;
    // Passes of the closing bar that have not ended, the sounding one included. One or none, or no
    // segment list, reads as the final time.
    int remaining = 0;
    if (state.segments)
        for (const PlaybackSegment& segment : *state.segments)
            if (segment.bar == bar && segment.playedStart + segment.length > state.playedPosition)
                ++remaining;
    if (remaining > 1)
        return text + QStringLiteral(" (%1x remaining)").arg(remaining);
    return text + QStringLiteral(" (final time)");
}

double keyAccidentalHeight(bool sharps, int position, bool bassClef)
{
    const auto& heights = sharps ? sharpHeights : flatHeights;
    // The bass clef sets every sign one space lower. What would then fall below the staff goes up
    // an octave, 3.5 spaces: the seventh flat is 3.5 + 1 = 4.5, drawn at 1.
    double h = heights[static_cast<std::size_t>(std::clamp(position, 0, 6))] + (bassClef ? 1.0 : 0.0);
    if (h > 4)
        h -= 3.5;
    return h;
}

void addKeySignatureAccidental(KeySignatureContext context, int glyph, bool sharps, int position)
{
    const double h = keyAccidentalHeight(sharps, position, context.bassClef);
    const QPainterPath outline =
        musicOutline(context.family, QString(QChar(static_cast<char16_t>(glyph))), keySignatureSize);
    context.path.addPath(outline.translated(context.slot * keySlotWidth, h * staffSpaceUnits));
    // The context is a copy, but its slot and path are references, so the caller's count advances
    // and the next sign stands one slot further right.
    ++context.slot;
}

LineClef lineClef(bool bassClef, double staffSpace)
{
    return {bassClef ? ';' : ':', QPointF(7, (bassClef ? 1 : 3) * staffSpace)};
}

QRectF lineClefBox(const QString& family, bool bassClef, double staffSpace)
{
    const LineClef clef = lineClef(bassClef, staffSpace);
    return musicOutline(family, QString(QChar(static_cast<char16_t>(clef.code))), clefSize)
        .boundingRect()
        .translated(clef.origin);
}

QPainterPath keySignaturePath(const QString& family, int previousKey, int key, bool bassClef)
{
    const int a = std::clamp(previousKey, -7, 7);
    const int b = std::clamp(key, -7, 7);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    int slot = 0;
    bool bass = bassClef;
    KeySignatureContext context{bass, family, slot, path};
    if (a != 0) {
        // The empty range 1 to 0 stands for no naturals, as when signs are added or the key
        // changes between sharps and flats. Four sharps to two cancel columns 3 and 4; a change to
        // no signs cancels them all.
        int from = 1;
        int to = 0;
        if (b == 0) {
            to = std::abs(a);
        } else if ((a > 0) == (b > 0) && std::abs(b) < std::abs(a)) {
            from = std::abs(b) + 1;
            to = std::abs(a);
        }
        for (int column = from; column <= to; ++column)
            addKeySignatureAccidental(context, 'F', a > 0, column - 1);
    }
    // The slot runs on from the naturals, so the new key stands to their right.
    for (int column = 1; column <= std::abs(b); ++column)
        addKeySignatureAccidental(context, b > 0 ? 'D' : 'E', b > 0, column - 1);
    return path;
}

}
