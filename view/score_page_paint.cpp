// The page painter: pages, title area, tempo marks, rows with their staves and clefs, then measure by measure the
// bar furniture, notation, tablature, beams and tuplets. It only reads the layout and draws.
#include "view/score_page.h"

#include "model/assets_directory.h"
#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/document_lookup.h"
#include "view/glyph_shapes.h"
#include "view/layout_measure_room.h"
#include "view/mix_icons_pixmaps.h"
#include "view/music_glyphs.h"
#include "view/paint_band_marks.h"
#include "view/paint_bends.h"
#include "view/paint_context.h"
#include "view/paint_effect_lines.h"
#include "view/paint_furniture.h"
#include "view/paint_lyrics.h"
#include "view/paint_notation.h"
#include "view/paint_overlays.h"
#include "view/paint_tablature.h"
#include "view/paint_tempo_marks.h"
#include "view/paint_trill_lines.h"
#include "view/row_ink.h"
#include "view/row_marks.h"
#include "view/row_reach.h"
#include "view/score_text.h"
#include "view/track_transposition.h"
#include "view/tuning_legend.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using tesk::painting::BoxContext;
using tesk::painting::RowContext;
using tesk::painting::rowContext;
using tesk::painting::trackOfRow;

using tesk::lookup::member;
using tesk::lookup::songJson;
using tesk::lookup::trackJson;

// A value that is not found, or that is not a boolean, counts as false, so a number or a string
// stored under the key never switches a flag on.
bool flagOf(const tesk::Json* object, const char* key)
{
    const tesk::Json* value = member(object, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

// The line-break icons, loaded once from the assets folder; a missing file leaves a null pixmap.
struct LineBreakPixmaps {
    QPixmap forced;
    QPixmap prevented;
};

// The icons load on the first call rather than during static initialisation, because a QPixmap
// needs a running QGuiApplication. They then live until the program ends, so the pointers
// paintMeasureBox takes to them stay valid.
const LineBreakPixmaps& lineBreakPixmaps()
{
    static const LineBreakPixmaps icons = [] {
        QString folder;
        tesk::assetsDirectory(folder);
        return LineBreakPixmaps{QPixmap(folder + "/icons/Bar_ForceBreakLine.png"),
                                QPixmap(folder + "/icons/Bar_PreventBreakLine.png")};
    }();
    return icons;
}

// True where each page is a sheet of its own that ink must not leave: a paged layout in print, or
// on screen with neither the vertical nor the horizontal layout. In print the two screen layout
// flags do not matter.
bool pagedClipping(const ScorePage& page)
{
    return page.pagedLayout && (page.printLayout || (!page.verticalLayout && !page.horizontalLayout));
}

// The page is intersected with the clip already set, so a narrower outer clip survives. The clip
// stays on the painter, so callers save before this call and restore after it. An index past the
// last page leaves the clip as it was.
void clipToPage(const ScorePage& page, QPainter& painter, std::uint64_t index)
{
    if (pagedClipping(page) && index < page.pages.size())
        painter.setClipRect(page.pages[static_cast<std::size_t>(index)], Qt::IntersectClip);
}

// The colour set for the score text role wins when it is valid; otherwise the text takes the given
// ink.
QColor scoreTextColour(const QColor& ink)
{
    const QColor colour = tesk::fonts::active[tesk::fonts::Role::ScoreText].color;
    return colour.isValid() ? colour : ink;
}

void paintPages(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    // The binary search relies on the pages being ordered from top to bottom. With pages at y 0
    // and 900, each 800 high, and an exposed top of 1000, the first page ends at 800 and is
    // skipped, so painting starts at the second.
    const auto first = std::partition_point(page.pages.begin(), page.pages.end(), [&](const QRectF& rect) {
        return rect.y() + rect.height() < exposed.top();
    });
    const bool framed = !page.printLayout && !page.verticalLayout && !page.horizontalLayout;
    for (auto it = first; it != page.pages.end() && it->top() <= exposed.bottom(); ++it) {
        // The search and the loop condition compare heights only, so a page standing beside the
        // exposed area is dropped here.
        if (!it->intersects(exposed))
            continue;
        painter.fillRect(*it, page.paperColor);
        if (framed) {
            painter.save();
            // A pen of width 0 is cosmetic, one device pixel at any zoom. Without antialiasing
            // that pixel stays crisp instead of spreading over two.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(*it);
            painter.restore();
        }
        // Footers are stored by page position, and their list may be shorter than the page list,
        // hence the bounds test before indexing.
        const auto index = static_cast<std::size_t>(it - page.pages.begin());
        if (page.score != nullptr && index < page.footerBlocks.size())
            for (const auto& block : page.footerBlocks[index])
                tesk::scoreText::drawTextBlock(block, painter, page.paperColor, page.textColor);
    }
}

void paintTitleArea(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    const bool firstPageShown = !page.pages.empty() && page.pages.front().intersects(exposed);
    // The long condition comes to the same as pagedClipping: on separate sheets the title area
    // belongs to the first page, so there is nothing to draw when that page is not exposed.
    // Layouts without separate sheets go on and test each block by itself.
    if (page.pagedLayout && !(!page.printLayout && (page.verticalLayout || page.horizontalLayout)) && !firstPageShown)
        return;
    const tesk::Score& score = *page.score;
    // paintScore has already checked currentTrack against the track list, so at() does not throw
    // when reached from there.
    const tesk::Track& track = score.tracks.at(static_cast<std::size_t>(page.currentTrack));
    painter.save();
    clipToPage(page, painter, 0);
    // The cell is widened by 5 units before the test, so a diagram just outside the exposed area
    // is still drawn. The diagram is placed by its top centre, hence the half width added to x.
    for (const ChordDiagramCell& cell : page.chordDiagrams)
        if (QRectF(cell.x, cell.y, cell.width, cell.height).adjusted(-5, -5, 5, 5).intersects(exposed))
            tesk::engraving::drawChordDiagram(painter, cell.chord, cell.x + cell.width / 2, cell.y, page.textColor);
    for (const auto& block : page.titleBlock.blocks)
        if (QRectF(block.x, block.y, block.width, block.height).adjusted(-4, -4, 4, 4).intersects(exposed))
            tesk::scoreText::drawTextBlock(block, painter, page.paperColor, page.textColor);
    // The tuning legend is left out of the vertical and horizontal screen layouts. The early
    // return above covers separate sheets alone, so printing has its own test here that the first
    // page is exposed.
    if ((page.printLayout || (!page.verticalLayout && !page.horizontalLayout)) && (!page.printing || firstPageShown)) {
        const bool show = flagOf(trackJson(score, page.currentTrack), "indicateTuning");
        tesk::scoreTuning::draw(painter, track, show && !track.isPercussionTrack, page.musicFontFamily,
                                QPointF(page.leftMargin, page.titleBlock.bottom + page.diagramBlockHeight +
                                                             13.984251976013184),
                                page.paperColor, page.textColor);
    }
    painter.restore();
}

// The score's opening tempo, over the first line of music, on that line's page, unless the first beat shows the
// tempo it plays instead; it stands where the first row's marks placed it.
void paintFirstTempoMark(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    const std::optional<QPointF> origin = tesk::painting::openingTempoMarkOrigin(page);
    if (!origin)
        return;
    // The mark goes on the sheet of the first row, or on sheet 0 when the layout is not paged or
    // has no rows.
    const std::uint64_t sheet = !page.pagedLayout || page.rows.empty() ? 0 : page.rows.front().page;
    const bool sheetShown = sheet < page.pages.size() && page.pages[sheet].intersects(exposed);
    const bool screenWidth = !page.printLayout && (page.verticalLayout || page.horizontalLayout);
    // On separate sheets, and whenever printing, the mark is skipped if its sheet is not exposed.
    // An unpaged or screen-width layout that is not being printed draws it without this test.
    if ((page.pagedLayout && !screenWidth && !sheetShown) || (page.printing && !sheetShown))
        return;
    QPointF placed = *origin;
    // Asks for the marks of row 0 over its first box alone, the range from 0 up to but not
    // including 1. If they give no height for the opening tempo, the origin's own y stands.
    if (!page.rows.empty())
        placed.setY(tesk::painting::rowMarks(page, 0, 0, 1).openingTempoY.value_or(origin->y()));
    painter.save();
    clipToPage(page, painter, sheet);
    tesk::painting::drawOpeningTempoMark(page, painter, placed);
    painter.restore();
}

// Whether row `index` reaches into the exposed area, with room for what its marks reach past it; on paper, only
// when its page is exposed, for nothing of it shows on another.
bool rowExposed(const ScorePage& page, std::size_t index, const QRectF& exposed)
{
    if (index >= page.rows.size())
        return false;
    const LayoutRow& row = page.rows[index];
    // A row whose page number lies outside the page list skips this test and is judged by its
    // height alone.
    if (pagedClipping(page) && row.page < page.pages.size() && !page.pages[row.page].intersects(exposed))
        return false;
    // The 60 units allow for marks beyond the staves: with an exposed top of 500, a row ending at
    // 450 still counts, since 450 is not above 440.
    if (row.bottom >= exposed.top() - 60 && row.top <= exposed.bottom() + 60)
        return true;
    // Marks lifted over other ink may stand further over the row.
    const auto kept = page.rowReaches.find(index);
    // The reaches are looked up and not worked out here, so a row without an entry has the margin
    // test above as its sole chance.
    return kept != page.rowReaches.end() && kept->second.bottom >= exposed.top() &&
           kept->second.top <= exposed.bottom();
}

// Marks and ramp lines are each drawn at the height their row's marks gave them, found by the
// index in their own list, so k must stay the position in page.tempoMarks or page.tempoRampLines.
// Where no height was placed, the y from the layout is used. The current track's display settings
// are loaded again at the end for the painters that follow.
void paintTempoMarks(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    for (std::size_t k = 0; k < page.tempoMarks.size(); ++k) {
        const auto& mark = page.tempoMarks[k];
        if (!rowExposed(page, mark.row, exposed))
            continue;
        const auto& placed = tesk::painting::rowMarksAt(page, mark.row, mark.x).tempoYs;
        const auto found = placed.find(k);
        painter.save();
        clipToPage(page, painter, static_cast<std::uint64_t>(mark.page));
        tesk::painting::drawTempoMarkAt(page, painter, mark, found != placed.end() ? found->second : mark.y);
        painter.restore();
    }
    for (std::size_t k = 0; k < page.tempoRampLines.size(); ++k) {
        const auto& line = page.tempoRampLines[k];
        if (!rowExposed(page, line.row, exposed))
            continue;
        const auto& placed = tesk::painting::rowMarksAt(page, line.row, line.x1).rampYs;
        const auto found = placed.find(k);
        painter.save();
        clipToPage(page, painter, static_cast<std::uint64_t>(line.page));
        tesk::painting::drawTempoRampAt(page, painter, line, found != placed.end() ? found->second : line.y1);
        painter.restore();
    }
    page.applyTrackDisplay(page.currentTrack);
}

void paintMixIcons(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    // Both sets are built once, on the first call, and kept. In each pair the first pixmap is for
    // the shown track's own markers and the second for those from another track.
    static const std::pair<QPixmap, QPixmap> screenPixmaps = tesk::engraving::mixTablePixmaps(false);
    static const std::pair<QPixmap, QPixmap> printPixmaps = tesk::engraving::mixTablePixmaps(true);
    const auto& pixmaps = page.printing ? printPixmaps : screenPixmaps;
    for (std::size_t i = 0; i < page.mixMarkers.size(); ++i) {
        const auto& icon = page.mixMarkers[i];
        if (!rowExposed(page, icon.row, exposed))
            continue;
        // The result is not used; the call stands before shownIconRect so that the row's marks are
        // worked out by the time the icon's place is asked for.
        tesk::painting::rowMarksAt(page, icon.row, icon.rect.center().x());
        const QRectF r = tesk::painting::shownIconRect(page, i);
        if (!r.adjusted(-4, -4, 4, 4).intersects(exposed))
            continue;
        painter.save();
        clipToPage(page, painter, static_cast<std::uint64_t>(icon.page));
        // The hover background goes under the icon and is left out of the print layout. The index
        // is compared as a signed number, so a negative hoverMixMarker matches no icon.
        if (static_cast<int>(i) == page.hoverMixMarker && !page.printLayout) {
            painter.setPen(QPen(QColor(100, 100, 100), 0.7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(QColor(225, 225, 225));
            painter.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 2, 2);
        }
        if (icon.fromOtherTrack)
            painter.setOpacity(0.55);
        const QPixmap& pixmap = icon.fromOtherTrack ? pixmaps.second : pixmaps.first;
        if (page.printing)
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The icon is snapped to whole units, and half of the shift goes into its size before that
        // is rounded too. An x of 10.4 with width 15.4 gives x 10 and width 16, from 15.6.
        const double x = std::round(r.x());
        const double y = std::round(r.y());
        const QRectF target(x, y, std::round(r.width() + (r.x() - x) / 2), std::round(r.height() + (r.y() - y) / 2));
        if (!pixmap.isNull())
            painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        painter.restore();
    }
    page.applyTrackDisplay(page.currentTrack);
}

// Draws the line joining the staves of each multitrack system at the left margin. The caller makes
// sure firstRow is a valid row.
void paintMultitrackSystemLines(ScorePage& page, QPainter& painter, const QRectF& exposed, std::size_t firstRow)
{
    // Rows come in groups of k, one per visible track; the minimum of 1 keeps the division below
    // valid when no track is visible.
    const std::size_t k = std::max<std::size_t>(page.visibleTracks().size(), 1);
    // Steps back to the first row of the system: with k of 3 and firstRow 7, start is 6 and the
    // system ends before row 9. The loop after it moves forward past rows on an earlier page than
    // firstRow's.
    std::size_t start = firstRow - firstRow % k;
    while (start < firstRow && page.rows[start].page != page.rows[firstRow].page)
        ++start;
    while (start < page.rows.size() && page.rows[start].top <= exposed.bottom()) {
        const std::size_t systemEnd = std::min((start / k + 1) * k, page.rows.size());
        // A system split between pages gets one line for each page. If rows 6 and 7 share a page
        // and row 8 is on the next, the first line covers 6 and 7, and the next pass starts at 8
        // with the same system end.
        std::size_t last = start;
        while (last + 1 < systemEnd && page.rows[last + 1].page == page.rows[start].page)
            ++last;
        // The track's settings have to be loaded before rowContext, which is then built for the
        // track of the last row, where the line ends.
        page.applyTrackDisplay(trackOfRow(page, last));
        const RowContext lastRow = rowContext(page, last);
        painter.save();
        clipToPage(page, painter, page.rows[start].page);
        painter.setPen(QPen(page.textColor, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawLine(QPointF(page.leftMargin, page.rows[start].staffTop),
                         QPointF(page.leftMargin, lastRow.bottomLine));
        painter.restore();
        start = last + 1;
    }
    page.applyTrackDisplay(page.currentTrack);
}

void paintTrackLabel(ScorePage& page, QPainter& painter, const RowContext& row)
{
    const double top = row.staffTop;
    const double bottom = row.bottomLine;
    const double left = page.leftMargin;
    painter.save();
    // After the move and the turn the origin is the middle of the label and x runs up the page, so
    // the text rectangle is centred on zero and its width is measured along the staff.
    painter.translate(left - 24, (top + bottom) / 2);
    painter.rotate(-90);
    const QFont font = tesk::fonts::roleFont(tesk::fonts::Role::ScoreText, true, false, 11);
    painter.setFont(font);
    painter.setPen(scoreTextColour(row.ink));
    // The name may overrun the staves by 10 units at each end before it is shortened with an
    // ellipsis: staves from 100 to 180 leave it 100 units.
    const double w = bottom - top + 20;
    const QString name = QFontMetricsF(font).elidedText(QString::fromStdString(row.track->name), Qt::ElideRight,
                                                        std::round(w));
    painter.drawText(QRectF(-w / 2, -9, w, 18), Qt::AlignCenter, name);
    painter.restore();
    if (!page.showNotation || !page.showTab)
        return;
    // The brace ends on the last tablature line, which is n - 1 gaps below the first: with tabTop
    // 160, six lines and a gap of 10, that is 210. Its two curves mirror each other about the
    // midpoint.
    const double tabBottom = row.tabTop + (row.n - 1) * row.t;
    const double mid = (top + tabBottom) / 2;
    QPainterPath brace(QPointF(left - 6, top));
    brace.cubicTo(QPointF(left - 16, top), QPointF(left - 5, mid - 6), QPointF(left - 14, mid));
    brace.cubicTo(QPointF(left - 5, mid + 6), QPointF(left - 16, tabBottom), QPointF(left - 6, tabBottom));
    painter.save();
    painter.setPen(QPen(row.ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(brace);
    painter.restore();
}

void paintStaves(ScorePage& page, QPainter& painter, const RowContext& row)
{
    const double left = page.leftMargin;
    double right = page.systemLeft + page.rowsWidth;
    // The line holding the track's last bar ends at its final bar line, however short it is.
    const auto rowIndex = static_cast<std::size_t>(row.rowIndex);
    if (rowIndex < page.measureRows.size() && !page.measureRows[rowIndex].empty()) {
        const MeasureBox& last = page.measureRows[rowIndex].back();
        // Bars count from 0, so in a track of 12 bars the test holds for bar 11. Taking the
        // smaller value means the staff can be shortened but never drawn past the row's normal
        // width.
        if (static_cast<std::size_t>(last.bar) + 1 >= row.track->measures.size())
            right = std::min(right, page.systemLeft + last.x + last.width);
    }
    painter.save();
    // On screen the lines are one device pixel wide and not smoothed, so they look alike at every
    // zoom; in print they are smoothed and their width follows pageScale.
    painter.setRenderHint(QPainter::Antialiasing, page.printing);
    painter.setPen(QPen(page.staffColor, page.printing ? 1 / page.pageScale : 0.0, Qt::SolidLine, Qt::FlatCap,
                        Qt::BevelJoin));
    if (page.showNotation)
        for (int i = 0; i < 5; ++i)
            painter.drawLine(QPointF(left, row.staffTop + i * row.s), QPointF(right, row.staffTop + i * row.s));
    if (page.showTab)
        for (int i = 0; i < row.n; ++i)
            painter.drawLine(QPointF(left, row.tabTop + i * row.t), QPointF(right, row.tabTop + i * row.t));
    painter.restore();
    painter.save();
    // The staff lines' pen and smoothing setting were restored just above, so this opening line is
    // drawn with the painter's own setting and in the row's ink.
    painter.setPen(QPen(row.ink, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter.drawLine(QPointF(left, row.staffTop), QPointF(left, row.bottomLine));
    painter.restore();
    if (row.firstRowOfTrack && flagOf(member(trackJson(*page.score, row.trackIndex), "settings"), "autoLetRing")) {
        painter.save();
        QFont font(tesk::fonts::defaultFamily);
        font.setPixelSize(10);
        font.setItalic(true);
        painter.setFont(font);
        painter.setPen(row.ink);
        painter.drawText(QPointF(left + 8, row.row->letRingLine), QStringLiteral("let ring throughout"));
        painter.restore();
    }
}

void paintClefs(ScorePage& page, QPainter& painter, const RowContext& row)
{
    const double left = page.leftMargin;
    const double s = row.s;
    if (page.showNotation && row.track->isPercussionTrack) {
        // The percussion clef is two upright bars from the second staff line to the fourth: with
        // staffTop 100 and a gap of 8, they run from 108 to 124.
        painter.fillRect(QRectF(left + 9, row.staffTop + s, 3, 2 * s), row.ink);
        painter.fillRect(QRectF(left + 15, row.staffTop + s, 3, 2 * s), row.ink);
    } else if (page.showNotation) {
        const tesk::painting::ClefGlyph clef = tesk::painting::clefGlyph(page, row);
        tesk::engraving::drawGlyph(painter, page.musicFontFamily, clef.code, clef.origin.x(), clef.origin.y(),
                                   tesk::engraving::clefSize, row.ink);
    }
    if (!page.showTab)
        return;
    QFont font(page.musicFontFamily);
    // The size follows the height of the tablature up to six strings: four strings give 3/5 of the
    // full size, six give all of it, and seven are held at the same full size.
    font.setPixelSize(static_cast<int>(
        std::lround(std::min((row.n - 1) / 5.0, 1.0) * tesk::engraving::tabClefFullSize)));
    // Drawn as a path so that it can be placed by its actual ink: the left edge lands 8 units from
    // the margin and the middle on the centre of the tablature, whatever the font's own spacing.
    QPainterPath path;
    path.addText(QPointF(0, 0), font, QString(QChar(u'c')));
    const QRectF bounds = path.boundingRect();
    const double centre = row.tabTop + (row.n - 1) * row.t / 2;
    painter.fillPath(path.translated(left + 8 - bounds.left(), centre - bounds.center().y()), row.ink);
}

// Paints one bar in layers: furniture, band marks, tablature rhythm, beats, then beams and
// tuplets. A box whose bar is not in the track is skipped. Opacity goes back to 1 after the
// furniture and at the end, so no fading carries over into later layers or the next bar.
void paintMeasureBox(ScorePage& page, QPainter& painter, RowContext& row, const std::vector<MeasureBox>& boxes,
                     std::size_t index)
{
    const MeasureBox& measureBox = boxes[index];
    const auto& measures = row.track->measures;
    if (measureBox.bar < 0 || static_cast<std::size_t>(measureBox.bar) >= measures.size())
        return;
    // The bar number keeps clear of the first stems, so the beams are laid out before the furniture is drawn.
    BoxContext box = tesk::painting::boxContext(page, row, boxes, index);
    const tesk::painting::LineBreakIcons icons{&lineBreakPixmaps().forced, &lineBreakPixmaps().prevented};
    tesk::painting::paintFurniture(page, painter, row, box, icons);
    painter.setOpacity(1.0);
    if (row.bandMarks)
        tesk::painting::paintBandMarks(page, painter, row, box);
    if (page.showTab && page.showRhythm)
        tesk::painting::paintTabRhythm(page, painter, row, box);
    for (const tesk::Beat* beat : box.beams->beats)
        tesk::painting::paintBeat(page, painter, row, box, *beat);
    tesk::painting::paintBeamsAndTuplets(page, painter, row, box);
    painter.setOpacity(1.0);
}

// Boxes of a row worth visiting: all of them, or in the horizontal screen layout those near the exposed span.
std::pair<std::size_t, std::size_t> visitedBoxes(const ScorePage& page, const std::vector<MeasureBox>& boxes,
                                                 const QRectF& exposed)
{
    if (!page.horizontalLayout || page.printLayout)
        return {0, boxes.size()};
    const double from = exposed.left() - 80;
    const double to = exposed.right() + 80;
    // Both searches rely on the boxes being ordered from left to right. With ten boxes 200 wide
    // starting at 0 and an exposed span of 1050 to 1150, the limits are 970 and 1230, which gives
    // boxes 4 to 6; one more on each side makes 3 to 7, returned as {3, 8}.
    const auto first = std::partition_point(boxes.begin(), boxes.end(), [&](const MeasureBox& box) {
        return page.systemLeft + box.x + box.width < from;
    });
    const auto last = std::partition_point(first, boxes.end(),
                                           [&](const MeasureBox& box) { return page.systemLeft + box.x <= to; });
    std::size_t a = static_cast<std::size_t>(first - boxes.begin());
    std::size_t b = static_cast<std::size_t>(last - boxes.begin());
    if (a > 0)
        --a;
    if (b < boxes.size())
        ++b;
    return {a, b};
}

void paintRows(ScorePage& page, QPainter& painter, const QRectF& exposed)
{
    // Every row any of whose ink shows there, a bar number over the row's top as much as its staves.
    const auto [firstRow, endRow] = tesk::layout::rowsReaching(page, exposed);
    // Drawn before the rows, so the rows' own ink goes over the system lines. The test also covers
    // a score with no row in reach.
    if (page.multitrack && firstRow < page.rows.size())
        paintMultitrackSystemLines(page, painter, exposed, firstRow);
    for (std::size_t index = firstRow; index < endRow; ++index) {
        painter.setOpacity(1.0);
        painter.save();
        clipToPage(page, painter, page.rows[index].page);
        tesk::painting::paintRow(page, painter, index, exposed, page.multitrack);
        painter.restore();
    }
}

}

namespace tesk::painting {

// Paints one row from the staves up, with the clefs last. The row context gathers what each step
// finds, so trills, bends and effect lines must be in it before the bars are painted. The row's
// track settings are still loaded on return; the caller has to load its own again.
void paintRow(ScorePage& page, QPainter& painter, std::size_t index, const QRectF& exposed, bool withTrackName,
              BandMarks marks)
{
    std::pair<std::size_t, std::size_t> visited{0, 0};
    if (index < page.measureRows.size())
        visited = visitedBoxes(page, page.measureRows[index], exposed);
    RowContext row;
    if (marks != BandMarks::None) {
        // Marks belonging to bars off to the side can reach into the exposed span, so the
        // horizontal screen layout widens the range to the boxes that draw into it.
        if (page.horizontalLayout && !page.printLayout)
            visited = tesk::painting::boxesDrawingInto(page, index, visited, exposed.left(), exposed.right());
        // The marks are fetched first and the track's settings loaded afterwards, so the context
        // is built with this row's track in force whatever the marks needed. The labels go in
        // last, because rowContext replaces the whole context.
        RowLabels labels = rowMarks(page, index, visited.first, visited.second);
        page.applyTrackDisplay(trackOfRow(page, index));
        row = rowContext(page, index);
        row.labels = std::move(labels);
    } else {
        page.applyTrackDisplay(trackOfRow(page, index));
        row = rowContext(page, index);
        row.bandMarks = false;
    }
    if (withTrackName)
        paintTrackLabel(page, painter, row);
    paintStaves(page, painter, row);
    if (index < page.measureRows.size()) {
        const auto& boxes = page.measureRows[index];
        const auto [from, to] = visited;
        // Trills and bends are worked out over all the row's boxes, not just the visited ones, so
        // they do not depend on which part is exposed.
        row.trills = tesk::painting::rowTrills(page, row, boxes);
        // Worked out once a layout, with the row's marks.
        std::optional<tesk::painting::RowBends>& bends = page.rowLabelCache[index].bends;
        if (!bends)
            bends = tesk::painting::rowBends(page, row, boxes);
        row.bends = *bends;
        row.linesOverStaff = tesk::painting::paintRowEffectLines(page, painter, row, boxes, from, to);
        tesk::painting::paintTrillLines(page, painter, row);
        tesk::painting::paintLyrics(page, painter, row, boxes, from, to);
        for (std::size_t box = from; box < to; ++box)
            paintMeasureBox(page, painter, row, boxes, box);
    }
    painter.setOpacity(1.0);
    paintClefs(page, painter, row);
}

}

void ScorePage::paintScore(QPainter& painter, const QRectF& exposed)
{
    if (printing) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
    }
    // Clusters are gathered afresh on each paint, so nothing kept from an earlier one is used. The
    // cursor bar and selection state are noted alongside as those this paint shows.
    clusterCache.clear();
    paintedCursorBar = cursorBar;
    paintedSelection = selectionActive;
    paintPages(*this, painter, exposed);
    // Without a score the paper and a short prompt are all that is drawn, and returning here keeps
    // the null pointer from the track check below.
    if (score == nullptr) {
        tesk::scoreText::drawPlainText(painter, QStringLiteral("Open a Rivare Pro score"), 18, false, false,
                                       tesk::fonts::Role::None, 350, 100, textColor);
        painter.setOpacity(1.0);
        return;
    }
    if (currentTrack < 0 || static_cast<std::size_t>(currentTrack) >= score->tracks.size())
        throw std::out_of_range("Current track outside the score");
    // Whatever happens below, the shown track's display settings are loaded again before returning.
    struct RestoreTrack {
        ScorePage& page;
        ~RestoreTrack()
        {
            // The destructor also runs while an exception is leaving paintScore, and a second one
            // escaping from it would end the program, so a failure to reload the settings is
            // swallowed.
            try {
                page.applyTrackDisplay(page.currentTrack);
            } catch (const std::exception&) {
            }
        }
    } restoreTrack{*this};
    paintTitleArea(*this, painter, exposed);
    paintFirstTempoMark(*this, painter, exposed);
    paintTempoMarks(*this, painter, exposed);
    paintMixIcons(*this, painter, exposed);
    paintRows(*this, painter, exposed);
    // The rows leave the last painted track's settings loaded, so the current track's are put back
    // before the overlays, which go on top of everything else.
    applyTrackDisplay(currentTrack);
    painter.setOpacity(1.0);
    tesk::painting::paintOverlays(*this, painter);
    painter.setOpacity(1.0);
}
