#pragma once
// The marks a reader looks for over a bar on a painted page (tempo marks, section markers, beat texts), found
// among the page's ink: how far each stands over the highest ink under it, where marks of one kind along a row
// step from one height to another though they could stand level, and which stand so close beside another text
// that the two read as one.
#include "page_ink.h"

#include "model/score.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tesk::testing {

struct PageMark {
    std::string kind;               // "tempo mark", "section marker" or "beat text"
    QString label;                  // what it reads
    QRectF box;                     // all its parts
    double baseline = 0;
    std::vector<std::size_t> parts; // its ink, by index
    double gap = std::numeric_limits<double>::infinity(); // down to the highest ink under it; infinite for none
    std::string under;                                    // what that ink is, for a message
};

// How far below a mark the ink under it is looked for, and how far beside it (a stem or a note head closer beside
// a mark reads as part of it); a text beside it closer than textSideReach reads as one with it, so that it stands
// over such a text as over one under it.
inline constexpr double markReach = 400;
inline constexpr double markSideReach = 3;
inline constexpr double textSideReach = 8;
// How close over its staff's top line a mark's line may come down.
inline constexpr double markStaffClearance = 12;
// A reader takes in a line of marks about a page's width at a time: marks of one kind further apart than that are
// not read side by side, on however long a line.
inline constexpr double neighbourReach = 700;
// Marks of one kind closer than this along a row read as one line: they share one height.
inline constexpr double runReach = 60;
// How far apart in height two such marks may stand and still read as level.
inline constexpr double levelSlack = 1;

// The sizes the pages draw beat texts (2.7 mm) and section markers (3.1 mm) at with the fonts a test runs with,
// which tell them from a bar number, a track name or a lyric that reads the same.
inline constexpr double beatTextSize = 10.204724311828613;
inline constexpr double markerSize = 11.716535568237305;
// The line of beat texts set one under the other.
inline constexpr double beatTextLine = beatTextSize * 1.1;

// The section markers' titles and the lines of the beat texts of every track.
struct ScoreMarkTexts {
    std::set<QString> markers;
    std::set<QString> beatTexts;
};

inline ScoreMarkTexts scoreMarkTexts(const Score& score)
{
    ScoreMarkTexts texts;
    for (const Track& track : score.tracks)
        for (const Measure& bar : track.measures) {
            if (!QString::fromStdString(bar.markerTitle).trimmed().isEmpty())
                texts.markers.insert(QString::fromStdString(bar.markerTitle));
            for (const Beat& beat : bar.beats)
                if (!beat.text.empty())
                    for (const QString& line : QString::fromStdString(beat.text).split(QChar(u'\n')))
                        if (!line.trimmed().isEmpty())
                            texts.beatTexts.insert(line);
        }
    return texts;
}

// A gradual tempo change ends in the mark of the tempo it reaches: its "rall." or "accel." and the dashed line
// from it to the mark are one with the mark.
inline void addRamp(const std::vector<Ink>& ink, PageMark& mark)
{
    std::optional<std::size_t> word;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const Ink& item = ink[i];
        const bool ramp = item.text == QLatin1String("rall.") || item.text == QLatin1String("accel.");
        if (item.kind != PaintRecord::Text || !ramp || std::abs(item.baseline - mark.baseline) > 3 ||
            item.box.right() > mark.box.left())
            continue;
        if (!word || item.box.right() > ink[*word].box.right())
            word = i;
    }
    if (!word)
        return;
    const double from = ink[*word].box.right();
    const double to = mark.box.left();
    std::vector<std::size_t> dashes;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const Ink& item = ink[i];
        const bool between = std::min(item.line.x1(), item.line.x2()) >= from - 1 &&
                             std::max(item.line.x1(), item.line.x2()) <= to + 1;
        if (item.kind == PaintRecord::Line && std::abs(item.line.dy()) < 0.01 &&
            std::abs(item.line.y1() - (mark.baseline - 3)) < 1 && between)
            dashes.push_back(i);
    }
    if (to - from > 12 && dashes.empty())
        return;
    mark.box = mark.box.united(ink[*word].box);
    mark.parts.push_back(*word);
    for (const std::size_t dash : dashes) {
        mark.box = mark.box.united(ink[dash].box);
        mark.parts.push_back(dash);
    }
    mark.label = ink[*word].text + " " + mark.label;
}

// The marks among the page's ink. A tempo mark is its "= N" text with the note painted just before it and the
// tempo's name before that, if any.
inline std::vector<PageMark> pageMarks(const std::vector<Ink>& ink, const ScoreMarkTexts& texts)
{
    static const QRegularExpression equals(QStringLiteral("^= \\d+$"));
    std::vector<PageMark> marks;
    const auto text = [&](std::size_t i, bool music) {
        return ink[i].kind == PaintRecord::Text && ink[i].music == music;
    };
    // The note is a text in the music font, or its outline where the score chose its own font for texts.
    const auto note = [&](std::size_t i) {
        return text(i, true) || (ink[i].kind == PaintRecord::Path && ink[i].filled && !ink[i].stroked);
    };
    for (std::size_t i = 0; i < ink.size(); ++i) {
        if (!text(i, false))
            continue;
        const Ink& item = ink[i];
        PageMark mark;
        mark.label = item.text;
        mark.box = item.box;
        mark.baseline = item.baseline;
        mark.parts = {i};
        if (equals.match(item.text).hasMatch()) {
            mark.kind = "tempo mark";
            if (i > 0 && note(i - 1) && std::abs(ink[i - 1].box.right() - item.box.left()) < 12) {
                mark.box = mark.box.united(ink[i - 1].box);
                mark.parts.push_back(i - 1);
                if (i > 1 && text(i - 2, false) && std::abs(ink[i - 2].box.right() - ink[i - 1].box.left()) < 12 &&
                    std::abs(ink[i - 2].baseline - item.baseline) < 0.3) {
                    mark.box = mark.box.united(ink[i - 2].box);
                    mark.parts.push_back(i - 2);
                    mark.label = ink[i - 2].text + " " + item.text;
                }
            }
            addRamp(ink, mark);
        } else if (texts.markers.count(item.text) && std::abs(item.size - markerSize) < 0.01) {
            mark.kind = "section marker";
        } else if (texts.beatTexts.count(item.text) && std::abs(item.size - beatTextSize) < 0.01) {
            mark.kind = "beat text";
        } else {
            continue;
        }
        marks.push_back(mark);
    }
    return marks;
}

// Whether ink is a text a reader reads, not a glyph of the music font.
inline bool readsAsText(const Ink& ink)
{
    return ink.kind == PaintRecord::Text && !ink.music;
}

// Measures each mark's gap down to the highest ink under its own width (its own parts left out), and under the
// room beside it where a text would read as one with it: for a line or a curve, its height within that span. Given
// the top lines of the page's rows (top to bottom), a text beside a mark counts only where the mark, coming down
// as far as a mark may over its staff, would stand on one line with it: a bar number beside a mark high over an
// empty bar does not hold it.
inline void measureGaps(std::vector<PageMark>& marks, const std::vector<Ink>& ink, const InkGrid& grid,
                        const std::vector<double>& staffTops = {})
{
    for (PageMark& mark : marks) {
        double lowest = std::numeric_limits<double>::infinity();
        if (const auto staff = std::lower_bound(staffTops.begin(), staffTops.end(), mark.box.bottom() - 0.5);
            staff != staffTops.end())
            lowest = *staff - markStaffClearance;
        // A mark keeps a little room beside it as well as under it: ink that close stands under it too.
        const double bottom = mark.box.bottom();
        const QRectF reach(mark.box.left() - textSideReach, bottom - 0.5, mark.box.width() + 2 * textSideReach,
                           markReach + 0.5);
        for (const std::size_t j : grid.near(reach)) {
            if (std::find(mark.parts.begin(), mark.parts.end(), j) != mark.parts.end() || ink[j].box.bottom() < bottom)
                continue;
            const double side = readsAsText(ink[j]) && ink[j].box.top() < lowest ? textSideReach : markSideReach;
            const double left = mark.box.left() - side;
            const double right = mark.box.right() + side;
            const std::optional<double> top = ink[j].topWithin(left, right);
            if (!top || *top < bottom - 0.5 || *top > bottom + markReach)
                continue;
            if (*top - bottom < mark.gap) {
                mark.gap = *top - bottom;
                mark.under = inkName(ink[j]);
            }
        }
    }
}

// Whether `mark` stands over the line of `under`, a mark of its kind beside it, because on that line the two would
// read as one: brought down to its baseline, it would meet it or stand less than textSideReach beside it. Of two
// such marks of a line, one stands over it, as close as the ink under it allows.
inline bool standsOverTheLineOf(const PageMark& mark, const PageMark& under)
{
    const double lower = under.baseline - mark.baseline;
    if (mark.kind != under.kind || lower <= levelSlack)
        return false;
    const QRectF lowered = mark.box.translated(0, lower);
    const bool oneLine = std::min(lowered.bottom(), under.box.bottom()) - std::max(lowered.top(), under.box.top()) > 0;
    const double apart = std::max(lowered.left() - under.box.right(), under.box.left() - lowered.right());
    return oneLine && apart < textSideReach;
}

// The marks that float: of the marks of one kind standing on one baseline side by side (their boxes within
// runReach of each other), which read as one line, those whose whole line stands more than `allowed` over its ink:
// a mark standing high over a low spot, level with its neighbours, reads as normal. A mark standing over the line
// of one of them (standsOverTheLineOf) belongs to that line.
inline std::vector<std::vector<const PageMark*>> floatingRows(const std::vector<PageMark>& marks, double allowed)
{
    std::vector<const PageMark*> sorted;
    for (const PageMark& mark : marks)
        sorted.push_back(&mark);
    std::sort(sorted.begin(), sorted.end(), [](const PageMark* a, const PageMark* b) {
        return std::pair(a->kind, a->box.left()) < std::pair(b->kind, b->box.left());
    });
    std::vector<std::vector<const PageMark*>> rows;
    std::vector<bool> taken(sorted.size(), false);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (taken[i])
            continue;
        std::vector<const PageMark*> row = {sorted[i]};
        taken[i] = true;
        double right = sorted[i]->box.right();
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            const PageMark& next = *sorted[j];
            // Beat texts that would run into each other are set one under the other and move as one.
            const double lines = next.kind == "beat text" ? beatTextLine * 1.05 : 0.3;
            const bool onItsLines = std::any_of(row.begin(), row.end(), [&](const PageMark* member) {
                return std::abs(next.baseline - member->baseline) <= lines || standsOverTheLineOf(next, *member) ||
                       standsOverTheLineOf(*member, next);
            });
            if (taken[j] || next.kind != sorted[i]->kind || !onItsLines)
                continue;
            if (next.box.left() - right >= runReach)
                break;
            row.push_back(&next);
            taken[j] = true;
            right = std::max(right, next.box.right());
        }
        if (std::all_of(row.begin(), row.end(), [&](const PageMark* mark) { return mark->gap > allowed; }))
            rows.push_back(row);
    }
    return rows;
}

// The row of staves each mark stands over, by index into `staffTops` (the top lines of the page's rows, top to
// bottom): the first whose line is at or under the mark's bottom; -1 under none.
inline std::vector<int> markRows(const std::vector<PageMark>& marks, const std::vector<double>& staffTops)
{
    std::vector<int> rows;
    for (const PageMark& mark : marks) {
        const auto under = std::lower_bound(staffTops.begin(), staffTops.end(), mark.box.bottom() - 0.5);
        rows.push_back(under == staffTops.end() ? -1 : static_cast<int>(under - staffTops.begin()));
    }
    return rows;
}

// How far apart beat texts stand at most where the layout sets them one under the other: 3 between the widths
// their letters advance by, a little more between the outlines of their glyphs.
inline constexpr double textStackReach = 4;

// Where a row of marks of one kind steps from one height to another though the two neighbours stand less than
// runReach apart, which reads as one line broken; or though the lower of two neighbours further apart (no more
// than neighbourReach), raised to the other's height, would stand no more than `allowed` over the ink under it.
// Beat texts set one under the other (each within textStackReach of another) stand as one, at the height of their
// first line; a mark standing over the line of another on its row (standsOverTheLineOf) is no step.
struct Step {
    std::vector<const PageMark*> lower;  // the lower neighbour: a mark, or texts set one under the other
    std::vector<const PageMark*> higher;
    double raisedGap = 0;                // how far the lower would stand over its ink at the other's height
    double apart = 0;                    // how far apart the two stand along the row
    bool close = false;                  // closer than runReach
};

// `placedApart` tells of two x on a row whether the marks there were placed apart (either side of where two
// stretches of a line without end meet), which stand level only where the ink on each side lets them.
inline std::vector<Step> needlessSteps(const std::vector<PageMark>& marks, const std::vector<int>& rows,
                                       double allowed,
                                       const std::function<bool(int, double, double)>& placedApart = {})
{
    // The marks of each kind on each row, left to right, texts set one under the other taken together.
    std::map<std::pair<int, std::string>, std::vector<std::vector<const PageMark*>>> lines;
    std::vector<std::size_t> order(marks.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return marks[a].box.left() < marks[b].box.left();
    });
    const auto overALine = [&](std::size_t i) {
        for (std::size_t j = 0; j < marks.size(); ++j)
            if (rows[j] == rows[i] && standsOverTheLineOf(marks[i], marks[j]))
                return true;
        return false;
    };
    for (const std::size_t i : order) {
        if (rows[i] < 0 || overALine(i))
            continue;
        auto& line = lines[{rows[i], marks[i].kind}];
        const PageMark& mark = marks[i];
        const bool stacked = mark.kind == "beat text" && !line.empty() &&
                             std::any_of(line.back().begin(), line.back().end(), [&](const PageMark* other) {
                                 return mark.box.left() < other->box.right() + textStackReach &&
                                        std::abs(mark.baseline - other->baseline) > 0.3;
                             });
        if (stacked)
            line.back().push_back(&mark);
        else
            line.push_back({&mark});
    }
    const auto height = [](const std::vector<const PageMark*>& marks) {
        double top = std::numeric_limits<double>::infinity();
        for (const PageMark* mark : marks)
            top = std::min(top, mark->baseline);
        return top;
    };
    const auto gap = [](const std::vector<const PageMark*>& marks) {
        double least = std::numeric_limits<double>::infinity();
        for (const PageMark* mark : marks)
            least = std::min(least, mark->gap);
        return least;
    };
    std::vector<Step> steps;
    for (const auto& [where, line] : lines)
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const double a = height(line[k]);
            const double b = height(line[k + 1]);
            double right = -std::numeric_limits<double>::infinity();
            for (const PageMark* mark : line[k])
                right = std::max(right, mark->box.right());
            const double next = line[k + 1].front()->box.left();
            const bool close = next - right < runReach;
            if (std::abs(a - b) <= (close ? levelSlack : 0.3) || next - right > neighbourReach ||
                (!close && placedApart && placedApart(where.first, right, next)))
                continue;
            const auto& lower = a > b ? line[k] : line[k + 1];
            const auto& higher = a > b ? line[k + 1] : line[k];
            const double raised = gap(lower) + std::abs(a - b);
            if (close || raised <= allowed)
                steps.push_back({lower, higher, raised, next - right, close});
        }
    return steps;
}

// A mark standing beside a text on one line (their boxes share some height) closer than textSideReach, with
// that text: the texts of other marks of its own kind, which stand on its line, and its own parts left out.
struct CloseText {
    const PageMark* mark = nullptr;
    std::size_t text = 0; // by index into the ink
    double apart = 0;
};

inline std::vector<CloseText> textsCloseBeside(const std::vector<PageMark>& marks, const std::vector<Ink>& ink,
                                               const InkGrid& grid)
{
    std::map<std::size_t, std::string> kindOf;
    for (const PageMark& mark : marks)
        for (const std::size_t part : mark.parts)
            kindOf[part] = mark.kind;
    std::vector<CloseText> close;
    for (const PageMark& mark : marks) {
        const QRectF reach = mark.box.adjusted(-textSideReach, 0, textSideReach, 0);
        for (const std::size_t j : grid.near(reach)) {
            if (!readsAsText(ink[j]) || std::find(mark.parts.begin(), mark.parts.end(), j) != mark.parts.end())
                continue;
            const auto kind = kindOf.find(j);
            if (kind != kindOf.end() && kind->second == mark.kind)
                continue;
            const QRectF& box = ink[j].box;
            const bool oneLine = std::min(box.bottom(), mark.box.bottom()) - std::max(box.top(), mark.box.top()) > 0;
            const double apart = std::max(box.left() - mark.box.right(), mark.box.left() - box.right());
            if (oneLine && apart >= 0 && apart < textSideReach)
                close.push_back({&mark, j, apart});
        }
    }
    return close;
}

// A glyph of a mark (a text or a note of the music font) with ink closer beside it than markSideReach: ink that
// reaches into its height there, or to less than markSideReach under it, without meeting it. Texts a reader reads
// have their own room (textsCloseBeside), and the parts of marks stand as their layout sets them side by side.
struct CloseInk {
    const PageMark* mark = nullptr;
    std::size_t glyph = 0; // by index into the ink
    std::size_t ink = 0;
    double apart = 0;
};

// The tight box of the first or the last letter of a drawn text, where another ink beside the text stands beside
// that letter: a text's box reaches as low as its lowest letter, which may stand far from its ends.
inline QRectF endLetterBox(const PaintRecord& record, bool last)
{
    const QString text = record.text.trimmed();
    if (text.size() < 2)
        return tightTextBox(record);
    const qsizetype at = last ? record.text.lastIndexOf(text.back()) : record.text.indexOf(text.front());
    QPainterPath letter;
    letter.addText(QPointF(QFontMetricsF(record.font).horizontalAdvance(record.text.left(at)), 0), record.font,
                   record.text.mid(at, 1));
    const QPointF origin = record.transform.inverted().map(record.bounds.topLeft());
    return record.transform.mapRect(letter.boundingRect().translated(origin));
}

inline std::vector<CloseInk> inkCloseBeside(const std::vector<PageMark>& marks, const std::vector<Ink>& ink,
                                            const InkGrid& grid, const std::vector<PaintRecord>& records)
{
    std::set<std::size_t> parts;
    for (const PageMark& mark : marks)
        parts.insert(mark.parts.begin(), mark.parts.end());
    std::vector<CloseInk> close;
    for (const PageMark& mark : marks)
        for (const std::size_t glyph : mark.parts) {
            if (ink[glyph].kind != PaintRecord::Text)
                continue;
            const QRectF& box = ink[glyph].box;
            // Beside its end letters down to as far under them as the gap a mark keeps over ink: a stem's top there
            // reads as the mark's.
            const QRectF first = endLetterBox(records[ink[glyph].record], false);
            const QRectF last = endLetterBox(records[ink[glyph].record], true);
            const QRectF leftSide(box.left() - markSideReach, first.top(), markSideReach,
                                  first.height() + markSideReach);
            const QRectF rightSide(box.right(), last.top(), markSideReach, last.height() + markSideReach);
            // Ink reaching under it is what it stands over, which keeps its own gap.
            const QRectF under(box.left(), box.bottom(), box.width(), markSideReach);
            for (const std::size_t j : grid.near(box.adjusted(-markSideReach, 0, markSideReach, markSideReach))) {
                if (parts.count(j) || readsAsText(ink[j]) || ink[j].meets(box) || ink[j].meets(under) ||
                    !(ink[j].meets(leftSide) || ink[j].meets(rightSide)))
                    continue;
                const double apart =
                    std::max({ink[j].box.left() - box.right(), box.left() - ink[j].box.right(), 0.0});
                close.push_back({&mark, glyph, j, apart});
            }
        }
    return close;
}

}
