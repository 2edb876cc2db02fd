/*
 * Paints a table of tracks by bars from cached note flags and colours instead of from cell items.
 * setScore fills both caches, updateBarCell and shiftBarColumn keep the flags in step with edits,
 * and paintEvent and the tool tips read them through hasNotes. The row count is not set here,
 * while followBarChange adjusts the column count before it renumbers headers and shifts flags. The
 * marks for cursor, range and playback are plain fields which the next paint picks up.
 */
#include "window/status/track_overview.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "model/score.h"

using tesk::overview::BarRange;

TrackOverview::TrackOverview() : markerHeader(new MarkerHeader(this))
{
    setHorizontalHeader(markerHeader);
    QHeaderView* rows = verticalHeader();
    // Fixed mode with equal minimum, maximum and default keeps the rows from being dragged to
    // another height; 24 matches the initial cellSize.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(24);
    rows->setMaximumSectionSize(24);
    rows->setDefaultSectionSize(24);
}

TrackOverview::~TrackOverview() = default;

// Flags and colours are rebuilt together, one entry per track. A null score leaves both empty, so
// hasNotes answers false for every cell, and an empty colour function gives each track an invalid
// colour.
void TrackOverview::setScore(const tesk::Score* shown, const ColorOf& color)
{
    score = shown;
    barHasNotes.clear();
    trackColors.clear();
    if (score != nullptr) {
        barHasNotes = tesk::overview::noteFlags(*score);
        for (int track = 0; track < static_cast<int>(score->tracks.size()); ++track)
            trackColors.append(color ? color(track) : QColor());
    }
    viewport()->update();
}

void TrackOverview::updateBarCell(int track, int bar)
{
    if (track < 0 || bar < 0 || track >= static_cast<int>(barHasNotes.size()))
        return;
    std::vector<unsigned char>& row = barHasNotes[static_cast<std::size_t>(track)];
    if (bar >= static_cast<int>(row.size()))
        return;
    // Only this flag is worked out again and only its cell is repainted, which keeps a single edit
    // cheap in a long song.
    row[static_cast<std::size_t>(bar)] =
        score != nullptr && tesk::overview::barHasNotes(*score, track, bar) ? 1 : 0;
    viewport()->update(visualRect(model()->index(track, bar)));
}

void TrackOverview::shiftBarColumn(int firstBar, bool inserted, const ColorOf& color)
{
    // The flags are shifted in place only when the table has one row per track and shiftBarFlags
    // accepts them. That path keeps the track colours as they are; otherwise setScore recomputes
    // flags and colours from the score.
    if (score != nullptr && rowCount() == static_cast<int>(score->tracks.size())
        && tesk::overview::shiftBarFlags(barHasNotes, *score, firstBar, inserted)) {
        viewport()->update();
        return;
    }
    setScore(score, color);
}

void TrackOverview::followBarChange(int firstBar, bool inserted, const ColorOf& color)
{
    if (score == nullptr)
        return;
    // Resizing and relabelling would send table signals as if the cells had been edited. The
    // former blocking state is put back afterwards, so a caller that had already blocked signals
    // keeps them blocked.
    const bool blocked = blockSignals(true);
    // The new column count must come first, because fillBarHeaders stops at the smaller of the
    // score's bars and the table's columns and would otherwise miss an added last column.
    setColumnCount(score->barCount);
    fillBarHeaders(firstBar);
    blockSignals(blocked);
    shiftBarColumn(firstBar, inserted, color);
}

void TrackOverview::fillBarHeaders(int firstBar)
{
    if (score == nullptr)
        return;
    for (int bar = std::max(firstBar, 0); bar < std::min(score->barCount, columnCount()); ++bar) {
        QTableWidgetItem* item = horizontalHeaderItem(bar);
        // Header items are made on demand and reused after that, so repeated calls only refresh
        // their text, tool tip and width.
        if (item == nullptr) {
            item = new QTableWidgetItem;
            setHorizontalHeaderItem(bar, item);
        }
        item->setText(QString::number(bar + 1));
        item->setToolTip(barToolTip(bar));
        setColumnWidth(bar, cellSize);
    }
}

void TrackOverview::showBarHeader(int bar)
{
    // horizontalHeaderItem gives null for a bar outside the table or without an item, and then
    // nothing is done.
    if (QTableWidgetItem* item = score != nullptr ? horizontalHeaderItem(bar) : nullptr)
        item->setToolTip(barToolTip(bar));
}

// Reads the score without a null check, so callers must make sure there is one, as fillBarHeaders
// and showBarHeader do. A document without a song object, without a list of measure headers or
// without this bar gives an empty tool tip.
QString TrackOverview::barToolTip(int bar) const
{
    const tesk::Json& document = score->document;
    const auto song = document.find("song");
    if (song == document.end() || !song->is_object())
        return {};
    const auto headers = song->find("measureHeaders");
    if (headers == song->end() || !headers->is_array() || bar < 0 || static_cast<std::size_t>(bar) >= headers->size())
        return {};
    return tesk::overview::markerToolTip((*headers)[static_cast<std::size_t>(bar)]);
}

void TrackOverview::setCellSize(int size)
{
    cellSize = size;
    // The header keeps its own copy of the cell size, which is set before updateHeight is called.
    markerHeader->cellSize = size;
    markerHeader->setMinimumSectionSize(size);
    markerHeader->setMaximumSectionSize(size);
    markerHeader->setDefaultSectionSize(size);
    markerHeader->updateHeight();
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(size);
    rows->setMaximumSectionSize(size);
    rows->setDefaultSectionSize(size);
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, size);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, size);
    viewport()->update();
}

void TrackOverview::showMarks(int track, int bar, const BarRange& range)
{
    // Marks that are already shown cause no repaint. playbackBar is not part of this comparison,
    // so whoever changes it has to ask for the repaint separately.
    const BarRange shown{rangeTrack, rangeFirstBar, rangeLastBar};
    if (shown == range && track == currentTrack && bar == cursorBar)
        return;
    currentTrack = track;
    cursorBar = bar;
    rangeTrack = range.track;
    rangeFirstBar = range.firstBar;
    rangeLastBar = range.lastBar;
    viewport()->update();
}

bool TrackOverview::hasNotes(int track, int bar) const
{
    if (track < 0 || bar < 0 || track >= static_cast<int>(barHasNotes.size()))
        return false;
    const std::vector<unsigned char>& row = barHasNotes[static_cast<std::size_t>(track)];
    // The length is checked per row, so a bar beyond a track's flags counts as empty.
    return bar < static_cast<int>(row.size()) && row[static_cast<std::size_t>(bar)] != 0;
}

void TrackOverview::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so the table's own current cell and selection are
    // settled before cellClicked runs.
    QTableWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !cellClicked)
        return;
    const QPoint at(static_cast<int>(std::lround(event->position().x())),
                    static_cast<int>(std::lround(event->position().y())));
    const QModelIndex index = indexAt(at);
    if (index.isValid())
        cellClicked(index.row(), index.column());
}

void TrackOverview::paintEvent(QPaintEvent* event)
{
    // The base class paints first and the cells are then drawn over it, layer by layer: row
    // background, colour block, shade, inverted range and last the position square.
    QTableWidget::paintEvent(event);
    QWidget* area = viewport();
    const QRect dirty = event->rect().intersected(area->rect());
    QPainter painter(area);
    painter.setClipRegion(event->region());

    int firstColumn = horizontalHeader()->logicalIndexAt(dirty.left());
    int lastColumn = horizontalHeader()->logicalIndexAt(dirty.right());
    // logicalIndexAt gives -1 beyond the last section. When the repainted area starts on a column
    // but ends past the last one, the loop runs up to the last column; rows are treated alike
    // below.
    if (firstColumn >= 0 && lastColumn < 0)
        lastColumn = columnCount() - 1;
    int firstRow = verticalHeader()->logicalIndexAt(dirty.top());
    int lastRow = verticalHeader()->logicalIndexAt(dirty.bottom());
    if (firstRow >= 0 && lastRow < 0)
        lastRow = rowCount() - 1;
    if (firstRow < 0)
        return;

    const tesk::overview::CellColors colors = tesk::overview::cellColors(palette().color(QPalette::Window));
    const QColor base = palette().color(QPalette::Base);
    const QColor alternateBase = palette().color(QPalette::AlternateBase);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QColor background =
            tesk::overview::rowBackground(row, currentTrack, alternatingRowColors(), colors, base, alternateBase);
        // firstColumn is negative when the area lies wholly right of the bars. No cell is drawn
        // then, but the strip after the last bar still is.
        for (int column = firstColumn; firstColumn >= 0 && column <= lastColumn; ++column) {
            const QRect cell = visualRect(model()->index(row, column));
            if (!cell.isValid() || !cell.intersects(dirty))
                continue;
            painter.fillRect(cell, background);
            // The block is inset by 2 pixels on each side, so a 24 pixel cell holds one of 20
            // pixels with the row background showing around it.
            if (hasNotes(row, column) && tesk::overview::showsColorBlock(cell.width(), cell.height())
                && row < trackColors.size())
                painter.fillRect(cell.adjusted(2, 2, -2, -2), trackColors[row]);
            QLinearGradient shade(cell.topLeft(), cell.bottomRight());
            shade.setColorAt(0.0, colors.gradientStart);
            shade.setColorAt(1.0, colors.gradientEnd);
            painter.fillRect(cell, shade);
        }
        if (columnCount() > 0) {
            const QRect last = visualRect(model()->index(row, columnCount() - 1));
            // Carries the row's background on to the viewport's right edge. QRect::right() is the
            // last pixel inside the cell, hence the + 1.
            const QRect rest(QPoint(last.right() + 1, last.top()), QPoint(area->width() - 1, last.bottom()));
            if (last.isValid() && !rest.isEmpty())
                painter.fillRect(rest, background);
        }
    }

    if (firstColumn >= 0 && rangeTrack >= 0 && rangeTrack < rowCount()) {
        painter.save();
        // Difference against white turns each channel c into 255 - c, so (200, 50, 0) becomes (55,
        // 205, 255). The restore below brings back normal drawing, without which the black square
        // would leave no mark.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        for (int bar = std::max(firstColumn, rangeFirstBar); bar <= std::min(lastColumn, rangeLastBar); ++bar)
            painter.fillRect(visualRect(model()->index(rangeTrack, bar)).adjusted(1, 1, -1, -1), Qt::white);
        painter.restore();
    }

    const int bar = tesk::overview::markedBar(playbackBar, cursorBar);
    if (bar >= 0 && bar < columnCount() && currentTrack >= 0 && currentTrack < rowCount()) {
        const QRect cell = visualRect(model()->index(currentTrack, bar));
        const double side = tesk::overview::positionSquareSide(cell.width(), cell.height());
        const QPointF centre = QRectF(cell).center();
        painter.fillRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), Qt::black);
    }
}

bool TrackOverview::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && score != nullptr) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Viewport events carry viewport coordinates, which is what indexAt expects. An empty text
        // falls through to the base class.
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QString text =
                tesk::overview::cellToolTip(*score, index.row(), index.column(), hasNotes(index.row(), index.column()));
            if (!text.isEmpty()) {
                QToolTip::showText(help->globalPos(), tesk::overview::plainToolTip(text), viewport());
                return true;
            }
        }
    }
    return QTableWidget::viewportEvent(event);
}

void TrackOverview::updateGeometries()
{
    QTableWidget::updateGeometries();
    QScrollBar* bar = horizontalScrollBar();
    // The base class must set the scroll range first, since its maximum goes into the calculation
    // of the new one.
    bar->setMaximum(tesk::overview::scrollMaximum(horizontalHeader()->length(), viewport()->width(), cellSize,
                                                  bar->maximum()));
}
