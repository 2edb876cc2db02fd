/*
 * Draws a table header in two layers: column labels in the lower part and a strip of marker flags
 * with titles above them. The heights of both parts are shared state: updateHeight computes them,
 * and size hint, painting and hit testing all rely on them. It must therefore run after the
 * markers or the cell size change. Painting lets the base class draw the sections first and then
 * lays the strip over the top.
 */
#include "window/status/marker_header.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

MarkerHeader::MarkerHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // The starting height is the sum of the default strip and label heights, 19 + 16.
    setFixedHeight(35);
    setHighlightSections(false);
    QFont normal = font();
    normal.setWeight(QFont::Normal);
    setFont(normal);
    setSectionsClickable(true);
    setSectionResizeMode(QHeaderView::Fixed);
    // Equal minimum, maximum and default sizes hold each column at 24 pixels until other code
    // changes them.
    setMinimumSectionSize(24);
    setMaximumSectionSize(24);
    setDefaultSectionSize(24);
    setSectionsMovable(false);
}

MarkerHeader::~MarkerHeader() = default;

void MarkerHeader::updateHeight()
{
    markerStripHeight = tesk::overview::markerStripHeight(cellSize, !markers.empty());
    labelHeight = tesk::overview::labelHeight(cellSize, fontMetrics().height());
    setFixedHeight(labelHeight + markerStripHeight);
    updateGeometry();
    // The table places its viewport below the header only when told that the header's geometry changed.
    Q_EMIT geometriesChanged();
    viewport()->update();
}

QSize MarkerHeader::sizeHint() const
{
    return {QHeaderView::sizeHint().width(), labelHeight + markerStripHeight};
}

void MarkerHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int bar = logicalIndexAt(static_cast<int>(event->position().x()));
    // Left of this test are clicks on the labels, beyond the last column, where the index is -1,
    // or with no handler set; these go to the base class.
    if (event->position().y() < markerStripHeight && bar >= 0 && markerDoubleClicked) {
        markerDoubleClicked(bar);
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void MarkerHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (markerStripHeight == 0)
        return;
    QWidget* area = viewport();
    const int width = area->width();
    const int height = markerStripHeight;
    QPainter painter(area);
    painter.setClipRect(QRect(0, 0, width, height));
    painter.fillRect(QRect(0, 0, width, height), palette().window());
    QFont titleFont = tesk::overview::scaledFont(font(), 0.92);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    const QFontMetrics metrics(titleFont);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const Marker& marker = markers[i];
        // A marker beyond the last column has no position to draw at.
        if (marker.bar >= count())
            continue;
        const int x = sectionViewportPosition(marker.bar);
        // A title may run up to the next marker's column; the last marker, or one followed by a
        // marker outside the table, has room up to the viewport's right edge.
        int next = width;
        if (i + 1 < markers.size())
            next = markers[i + 1].bar < count() ? sectionViewportPosition(markers[i + 1].bar) : width;
        if (!tesk::overview::markerVisible(x, next, width))
            continue;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(marker.color);
        painter.drawPolygon(tesk::overview::markerFlag(x, height));
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRect box = tesk::overview::markerTitleRect(x, next, height);
        painter.setPen(marker.color);
        painter.setBrush(Qt::NoBrush);
        // A box narrower than nothing is treated as width 0 when the title is shortened.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(marker.title, Qt::ElideRight, std::max(box.width(), 0)));
    }
}

void MarkerHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Only the horizontal extent of the given rectangle is used, which keeps the strip free. QRect
    // corners are inclusive, hence the -1: a strip of 19 and a label of 16 cover rows 19 to 34.
    const QRect cell(QPoint(rect.left(), markerStripHeight), QPoint(rect.right(), markerStripHeight + labelHeight - 1));
    painter->save();
    painter->fillRect(cell, palette().window());
    painter->setPen(palette().color(QPalette::WindowText));
    painter->setFont(tesk::overview::scaledFont(font(), 0.9));
    const QString text = model() != nullptr ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(cell, Qt::AlignCenter, text);
    painter->restore();
}
