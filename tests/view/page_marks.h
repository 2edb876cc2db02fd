#pragma once
// The marks a reader looks for over a bar on a painted page (tempo marks, section markers, beat texts), found
// among the page's ink, and how far each stands over the highest ink under it.
#include "page_ink.h"

#include "model/score.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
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

// How far below a mark the ink under it is looked for, and how far beside it.
inline constexpr double markReach = 400;
inline constexpr double markSideReach = 3;
// How far apart marks of one kind on one baseline stand at most when they share one height.
inline constexpr double rowReach = 14;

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

// Measures each mark's gap down to the highest ink under its own width (its own parts left out): for a line or a
// curve, its height within the mark's span.
inline void measureGaps(std::vector<PageMark>& marks, const std::vector<Ink>& ink, const InkGrid& grid)
{
    for (PageMark& mark : marks) {
        // A mark keeps a little room beside it as well as under it: ink that close stands under it too.
        const double left = mark.box.left() - markSideReach;
        const double right = mark.box.right() + markSideReach;
        const double bottom = mark.box.bottom();
        for (const std::size_t j : grid.near(QRectF(left, bottom - 0.5, right - left, markReach + 0.5))) {
            if (std::find(mark.parts.begin(), mark.parts.end(), j) != mark.parts.end() || ink[j].box.bottom() < bottom)
                continue;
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

// The marks that float: of the marks of one kind standing on one baseline side by side (their boxes within
// rowReach of each other), which share one height, those whose whole row stands more than `allowed` over its ink.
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
                return std::abs(next.baseline - member->baseline) <= lines;
            });
            if (taken[j] || next.kind != sorted[i]->kind || !onItsLines)
                continue;
            if (next.box.left() - right > rowReach)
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

}
