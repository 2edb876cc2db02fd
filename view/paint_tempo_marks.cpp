/*
 * Places and paints the tempo marks of a page and works out how far crowded lines of them must be
 * raised. The opening mark takes its name and hidden flag from the song's JSON and its number from
 * the score, while later marks and ramps carry their own text and place. Both kinds of mark go
 * through ScorePage::drawTempoMark under the same vertical stretch. The lifts are measured by
 * running that same drawing at y = 0, so a change to how a mark is painted also changes its
 * spacing.
 */
#include "view/paint_tempo_marks.h"

#include "model/font_roles.h"
#include "view/document_lookup.h"
#include "view/mark_drop.h"
#include "view/measure_box.h"
#include "view/row_skyline.h"
#include "view/score_page.h"
#include "view/score_text.h"
#include "view/tempo_marks.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tesk::painting {

namespace {

using lookup::member;

// A missing key or a value that is not a boolean reads as false, so get<bool> is reached only with
// the right type.
bool flagOf(const Json* object, const char* key)
{
    const Json* value = member(object, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

QString textOf(const Json* object, const char* key)
{
    const Json* value = member(object, key);
    return value != nullptr && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// The colour set for the score text role wins; the given ink is the fallback when that colour is
// not valid.
QColor scoreTextColour(const QColor& ink)
{
    const QColor colour = fonts::active[fonts::Role::ScoreText].color;
    return colour.isValid() ? colour : ink;
}

}

std::optional<QPointF> openingTempoMarkOrigin(const ScorePage& page)
{
    if (page.score == nullptr)
        return std::nullopt;
    const auto& tracks = page.score->tracks;
    if (!tracks.empty() && !tracks.front().measures.empty() &&
        mixing::tempoMarkOpensTheScore(page.tempoMarks, tracks.front().measures.front().start))
        return std::nullopt;
    double x = page.leftMargin - 12.75;
    if (!page.measureRows.empty() && !page.measureRows.front().empty()) {
        const std::vector<MeasureBox>& first = page.measureRows.front();
        // A content start of 30 moves the mark about 11.1 to the right of the base x, and one of
        // 18.897637795275593 leaves it there.
        x += first.front().contentStart - 18.897637795275593;
        // Over a first line too short for it, it is set to the left so that it ends where the line's staves end,
        // never further than where they start.
        x = leftInsideStaves(x, page.openingTempoWidth, staffStartOf(first, page.systemLeft),
                             staffEndOf(first, page.systemLeft));
    }
    return QPointF(x, page.firstTempoY);
}

// Reads the same name, flag and tempo that drawOpeningTempoMark paints, so the two must change
// together. Without a score the width is 0.
double openingTempoMarkWidth(const ScorePage& page, const mixing::TempoTextMetrics& metrics)
{
    if (page.score == nullptr)
        return 0;
    const Json* song = lookup::songJson(*page.score);
    return mixing::tempoMarkWidth(metrics, textOf(song, "tempoName"), flagOf(song, "hideTempo"), page.score->tempo);
}

// Needs page.score to be set, as it is whenever openingTempoMarkOrigin has returned a point.
void drawOpeningTempoMark(const ScorePage& page, QPainter& painter, QPointF origin)
{
    const Json* song = lookup::songJson(*page.score);
    painter.save();
    // The move comes before the stretch, so the origin itself is not scaled: a point 10 below it
    // lands 10.6 below.
    painter.translate(origin);
    painter.scale(1.0, 1.06);
    page.drawTempoMark(painter, QPointF(0, 0), textOf(song, "tempoName"), flagOf(song, "hideTempo"),
                       page.score->tempo, page.textColor);
    painter.restore();
}

void drawTempoMarkAt(const ScorePage& page, QPainter& painter, const mixing::TempoMark& mark, double y)
{
    painter.save();
    painter.translate(mark.x, y);
    painter.scale(1.0, 1.06);
    page.drawTempoMark(painter, QPointF(0, 0), mark.name, mark.hidden, mark.tempo, page.textColor);
    painter.restore();
}

void drawTempoRampAt(const ScorePage& page, QPainter& painter, const mixing::TempoRampLine& line, double y)
{
    painter.save();
    const QFont font = fonts::roleFont(fonts::Role::ScoreText, false, true, 11);
    painter.setFont(font);
    painter.setPen(page.textColor);
    double x = line.x1;
    if (line.showText) {
        painter.setPen(scoreTextColour(page.textColor));
        painter.drawText(QPointF(line.x1, y), line.text);
        // The dashes start 5 after the text: with x1 at 100 and text 30 wide, at 135. Text that
        // reaches x2 leaves no line at all.
        x += QFontMetricsF(font).horizontalAdvance(line.text) + 5;
    }
    if (x < line.x2) {
        painter.setPen(QPen(page.textColor, 0.7, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(QPointF(x, y - 3), QPointF(line.x2, y + (line.y2 - line.y1) - 3));
    }
    painter.restore();
}

// Levels count from 0 and index the result, so they must not be negative. Without marks the result
// is a single 0.
std::vector<double> raisedTempoLifts(const ScorePage& page, const std::vector<mixing::TempoMark>& marks)
{
    int top = 0;
    std::vector<std::vector<QRectF>> boxes;
    for (const mixing::TempoMark& mark : marks) {
        top = std::max(top, mark.level);
        boxes.emplace_back();
        for (const layout::InkBox& ink : layout::inkBoxes(
                 page.musicFontFamily, [&](QPainter& painter) { drawTempoMarkAt(page, painter, mark, 0.0); }))
            boxes.back().push_back(ink.box);
    }
    // How far each line stands over the lowest.
    std::vector<double> lifts(static_cast<std::size_t>(top) + 1, 0.0);
    // Going upward means the lifts of all lower levels are final when a level adds them as
    // `under`.
    for (int level = 1; level <= top; ++level) {
        double& lift = lifts[static_cast<std::size_t>(level)];
        for (std::size_t m = 0; m < marks.size(); ++m) {
            if (marks[m].level != level)
                continue;
            for (std::size_t n = 0; n < marks.size(); ++n) {
                if (marks[n].level >= level)
                    continue;
                const double under = lifts[static_cast<std::size_t>(marks[n].level)];
                for (const QRectF& ink : boxes[m])
                    for (const QRectF& other : boxes[n])
                        if (ink.left() < other.right() + markSideGap && other.left() < ink.right() + markSideGap)
                            lift = std::max(lift, ink.bottom() - other.top() + under + markGap);
            }
        }
    }
    return lifts;
}

}
