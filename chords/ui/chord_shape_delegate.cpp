/*
 * Draws a list item's chord, read as JSON text from its Qt::UserRole data, at 0.6 scale over the
 * item's background.
 */
#include "chords/ui/chord_shape_delegate.h"

#include "chords/ui/chord_diagram.h"
#include "model/json.h"

#include <QPainter>

#include <exception>

ChordShapeDelegate::~ChordShapeDelegate() = default;

void ChordShapeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    try {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        QPalette palette = option.palette;
        if (selected)
            palette.setBrush(QPalette::All, QPalette::Text, QBrush(palette.color(QPalette::HighlightedText)));
        // With exceptions off, text that does not parse yields a discarded value, which fails
        // is_object and leaves only the background.
        const tesk::Json chord =
            tesk::Json::parse(index.data(Qt::UserRole).toString().toStdString(), nullptr, false);
        if (chord.is_object()) {
            painter->translate(option.rect.left() + 2, option.rect.top() + 1);
            // Scaling after the shift keeps the margins of 2 and 1 unscaled; 83 by 94 becomes
            // about 50 by 56, within the 59 by 60 of sizeHint.
            painter->scale(0.6, 0.6);
            chordUi::drawDiagram(*painter, QRectF(0, 0, 83, 94), chord, palette, false, {}, 0);
        }
    } catch (const std::exception&) {
        // An item that cannot be drawn stays blank.
    }
    painter->restore();
}

QSize ChordShapeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {59, 60};
}
