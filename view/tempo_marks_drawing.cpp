// The drawing of one tempo mark: laid out as text where the font allows, else as plain text and an outline.
#include "view/tempo_marks.h"

#include "model/font_roles.h"
#include "view/music_outline.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tesk::mixing {

namespace {

// Must equal the bold size used in tempoTextMetrics, or marks are placed with widths other than
// those drawn.
constexpr double markSize = 12.75;
constexpr double noteSize = 15.118110656738281; // 4 mm

}

void drawTempoMark(QPainter& painter, QPointF origin, const QString& name, bool hidden, int tempo,
                   const QString& musicFamily, const QColor& colour)
{
    double x = origin.x();
    const double y = origin.y();
    const QString equals = QStringLiteral("= %1").arg(tempo);
    const QTransform device = painter.deviceTransform();
    // The native text path needs the default role font and equal horizontal and vertical scale: 2
    // by 2 passes, 2 by 1 falls through to the painter's text.
    if (!fonts::customized(fonts::Role::ScoreText) && std::abs(device.m11() - device.m22()) < 0.00001) {
        const QString family = fonts::active[fonts::Role::ScoreText].family.isEmpty()
                                   ? QString::fromLatin1(fonts::defaultFamily)
                                   : fonts::active[fonts::Role::ScoreText].family;
        if (!name.isEmpty()) {
            const QSizeF size = nativeText::measure(name, family, true, false, markSize, 10000.0);
            if (size.width() > 0 && size.height() > 0) {
                nativeText::draw(painter, name, family, true, false, Qt::AlignLeft | Qt::AlignTop, markSize, x, y,
                                 size.width() + 1, size.height() + 1, false, colour);
                x += size.width();
            }
            // Added even when the name measured as empty and was not drawn, as tempoMarkWidth also
            // counts it for every name that is not empty.
            x += nameGap;
        }
        if (hidden)
            return;
        const QString note = QStringLiteral("h");
        const QSizeF noteBox = nativeText::measure(note, musicFamily, false, false, noteSize, 10000.0);
        // Stays 0 when the music font gives no size for the note, and the number then moves up to
        // x.
        double noteWidth = 0.0;
        if (noteBox.width() > 0 && noteBox.height() > 0) {
            nativeText::draw(painter, note, musicFamily, false, false, Qt::AlignLeft | Qt::AlignTop, noteSize, x,
                             y - 7.0, noteBox.width() + 1, noteBox.height() + 1, false, colour);
            noteWidth = noteBox.width();
        }
        const QSizeF text = nativeText::measure(equals, family, true, false, markSize, 10000.0);
        if (text.width() > 0 && text.height() > 0)
            nativeText::draw(painter, equals, family, true, false, Qt::AlignLeft | Qt::AlignTop, markSize,
                             x + noteWidth, y, text.width() + 1, text.height() + 1, false, colour);
        return;
    }

    const QFont font = fonts::roleFont(fonts::Role::ScoreText, true, false, markSize);
    const QColor& roleColour = fonts::active[fonts::Role::ScoreText].color;
    const QFontMetricsF metrics(font);
    // The origin is the mark's top-left, but drawText at a point expects the baseline, hence the
    // ascent.
    const double baseline = y + metrics.ascent();
    painter.save();
    painter.setFont(font);
    // A valid colour of the role overrides the caller's for the text; the note below is still
    // filled with the caller's colour.
    painter.setPen(roleColour.isValid() ? roleColour : colour);
    if (!name.isEmpty()) {
        painter.drawText(QPointF(x, baseline), name);
        x += metrics.horizontalAdvance(name) + nameGap;
    }
    if (!hidden) {
        const QPainterPath outline = engraving::musicOutline(musicFamily, QStringLiteral("h"), noteSize);
        const QRectF box = outline.boundingRect();
        // The inner save brings the text pen back after the outline is filled; with NoPen still
        // set, the number would not be visible.
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Moves the outline by its own bounds, so its left edge lands on x and its lowest point on
        // the text's baseline.
        painter.drawPath(outline.translated(x - box.left(), baseline - box.bottom()));
        painter.restore();
        painter.drawText(QPointF(x + box.width() + 4.0, baseline), equals);
    }
    painter.restore();
}

}
