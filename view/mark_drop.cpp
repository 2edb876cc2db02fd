#include "view/mark_drop.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

namespace tesk::painting {

namespace {

constexpr MarkKind kindsInOrder[] = {MarkKind::Icon,  MarkKind::Direction, MarkKind::Ending,
                                     MarkKind::TripletFeel, MarkKind::Tempo, MarkKind::Chord,
                                     MarkKind::Text,  MarkKind::Marker, MarkKind::OpeningTempo};

// How far apart two marks stand across: 0 where their spans meet.
double apart(const BandMark& a, const BandMark& b)
{
    double distance = std::numeric_limits<double>::infinity();
    for (const layout::InkBox& one : a.ink)
        for (const layout::InkBox& other : b.ink)
            distance = std::min(distance, std::max({one.box.left() - other.box.right(),
                                                    other.box.left() - one.box.right(), 0.0}));
    return distance;
}

// The least room a text leaves after another of its kind on one line, as the words of a sentence do: a space in
// the font of the mark's words; a mark without words (a sign of the music font, a drawn note) keeps textSideGap.
double wordSpaceOf(const BandMark& mark)
{
    double space = 0;
    for (const layout::InkBox& ink : mark.ink)
        if (ink.words)
            space = std::max(space, ink.space);
    return space > 0 ? space : textSideGap;
}

// Whether two pieces of ink, of `aMark` and `bMark`, are texts standing on one line (sharing some height) that meet,
// or of which the later stands less than its mark's word space after the other: then they read as one.
bool readAsOne(const layout::InkBox& a, const BandMark& aMark, const layout::InkBox& b, const BandMark& bMark)
{
    if (!a.text || !b.text || a.glyphs.top() >= b.glyphs.bottom() || b.glyphs.top() >= a.glyphs.bottom())
        return false;
    const double space = wordSpaceOf(a.glyphs.left() >= b.glyphs.left() ? aMark : bMark);
    return a.glyphs.left() < b.glyphs.right() + space && b.glyphs.left() < a.glyphs.right() + space;
}

bool readAsOne(const BandMark& a, const BandMark& b)
{
    return std::any_of(a.ink.begin(), a.ink.end(), [&](const layout::InkBox& one) {
        return std::any_of(b.ink.begin(), b.ink.end(),
                           [&](const layout::InkBox& other) { return readAsOne(one, a, other, b); });
    });
}

// Texts and section markers stand each on its own; other marks of one kind side by side on one line read as one
// line.
bool joinsRows(MarkKind kind)
{
    return kind != MarkKind::Text && kind != MarkKind::Marker;
}

// The first mark of each mark's group, once the groups of one kind on one line that stand close are joined, but for
// those that would read as one, of which one stands over the line.
std::vector<std::size_t> joinedGroups(const std::vector<BandMark>& marks)
{
    std::vector<std::size_t> parent(marks.size());
    std::iota(parent.begin(), parent.end(), 0);
    const std::function<std::size_t(std::size_t)> root = [&](std::size_t i) {
        return parent[i] == i ? i : parent[i] = root(parent[i]);
    };
    const auto join = [&](std::size_t a, std::size_t b) {
        const std::size_t ra = root(a);
        const std::size_t rb = root(b);
        if (ra != rb)
            parent[std::max(ra, rb)] = std::min(ra, rb);
    };
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = i + 1; j < marks.size(); ++j) {
            if (marks[i].kind != marks[j].kind)
                continue;
            if (marks[i].group == marks[j].group ||
                (joinsRows(marks[i].kind) && marks[i].level == marks[j].level &&
                 std::abs(marks[i].line - marks[j].line) < 0.01 &&
                 apart(marks[i], marks[j]) <= rowReach && !readAsOne(marks[i], marks[j])))
                join(i, j);
        }
    for (std::size_t i = 0; i < marks.size(); ++i)
        parent[i] = root(i);
    return parent;
}

// How far each run may be raised over its own line to stand level with others.
double slackOf(const LevelMark& mark)
{
    return std::max(levelReach - mark.standing, 0.0);
}

// The longest groups from the left, each as long as its runs stand level: for a row of so many runs of one kind
// that weighing every partition would take too long.
std::vector<double> greedyLevelRuns(const std::vector<LevelMark>& marks)
{
    std::vector<double> lines(marks.size());
    for (std::size_t a = 0; a < marks.size();) {
        double line = marks[a].lowest;
        double needs = marks[a].lowest - slackOf(marks[a]);
        std::size_t b = a + 1;
        for (; b < marks.size(); ++b) {
            const double wider = std::min(line, marks[b].lowest);
            const double needsMore = std::max(needs, marks[b].lowest - slackOf(marks[b]));
            if (needsMore > wider + 1e-9)
                break;
            line = wider;
            needs = needsMore;
        }
        std::fill(lines.begin() + static_cast<std::ptrdiff_t>(a), lines.begin() + static_cast<std::ptrdiff_t>(b),
                  line);
        a = b;
    }
    return lines;
}

// Beyond this many runs of one kind in a row the groups are found greedily.
constexpr std::size_t weighedRuns = 160;

// The line of each of the runs of marks (left to right, each as one mark at its run's line) in level groups: each
// group at the highest of its runs' lines, where none of them stands more than levelReach over its ink unless it
// did so alone. Of such partitions the one with the fewest steps between neighbours that one of them could have
// taken at the other's height, then the fewest groups, then the least raised; for a great many runs, the longest
// groups from the left.
std::vector<double> levelRuns(const std::vector<LevelMark>& marks)
{
    const std::size_t n = marks.size();
    if (n > weighedRuns || n < 2)
        return greedyLevelRuns(marks);
    std::vector<double> lines(n);
    // Tables over the groups of runs [a, b], by a * n + b.
    const auto at = [n](std::size_t a, std::size_t b) { return a * n + b; };
    // The line of each group that stands level, NaN where one of its runs would stand too high, and how far its
    // runs are raised in all.
    const double none = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> runLine(n * n, none);
    std::vector<double> runRaised(n * n, 0.0);
    for (std::size_t a = 0; a < n; ++a) {
        double line = std::numeric_limits<double>::infinity();
        double needs = -std::numeric_limits<double>::infinity();
        double lowest = 0;
        for (std::size_t b = a; b < n; ++b) {
            line = std::min(line, marks[b].lowest);
            needs = std::max(needs, marks[b].lowest - slackOf(marks[b]));
            lowest += marks[b].lowest;
            if (needs > line + 1e-9)
                break;
            runLine[at(a, b)] = line;
            runRaised[at(a, b)] = lowest - static_cast<double>(b - a + 1) * line;
        }
    }
    // Whether the step between two groups could have been left out: the lower of the neighbouring runs, at the
    // other's line, would stand no more than levelReach over its ink; never for runs a page's width apart.
    const auto needless = [&](std::size_t last, double lastLine, std::size_t first, double firstLine) {
        if (std::abs(lastLine - firstLine) < 1e-6 || marks[first].left - marks[last].right >= neighbourReach)
            return false;
        const std::size_t lower = lastLine > firstLine ? last : first;
        const double other = lastLine > firstLine ? firstLine : lastLine;
        return marks[lower].standing + marks[lower].lowest - other <= levelReach;
    };
    struct Cost {
        int needless = 0;
        int runs = 0;
        double raised = 0;
        bool operator<(const Cost& other) const
        {
            if (needless != other.needless)
                return needless < other.needless;
            if (runs != other.runs)
                return runs < other.runs;
            return raised < other.raised - 1e-9;
        }
    };
    // The best partition of the runs up to b whose last group starts at a, and where the group before it starts.
    std::vector<std::optional<Cost>> best(n * n);
    std::vector<std::size_t> before(n * n, n);
    for (std::size_t b = 0; b < n; ++b)
        for (std::size_t a = 0; a <= b; ++a) {
            const std::size_t run = at(a, b);
            if (std::isnan(runLine[run]))
                continue;
            if (a == 0) {
                best[run] = Cost{0, 1, runRaised[run]};
                continue;
            }
            for (std::size_t c = 0; c < a; ++c) {
                const std::size_t previous = at(c, a - 1);
                if (!best[previous])
                    continue;
                Cost cost = *best[previous];
                cost.needless += needless(a - 1, runLine[previous], a, runLine[run]) ? 1 : 0;
                cost.runs += 1;
                cost.raised += runRaised[run];
                if (!best[run] || cost < *best[run]) {
                    best[run] = cost;
                    before[run] = c;
                }
            }
        }
    std::size_t a = 0;
    for (std::size_t k = 1; k < n; ++k)
        if (best[at(k, n - 1)] && (!best[at(a, n - 1)] || *best[at(k, n - 1)] < *best[at(a, n - 1)]))
            a = k;
    std::size_t b = n - 1;
    while (true) {
        for (std::size_t i = a; i <= b; ++i)
            lines[i] = runLine[at(a, b)];
        if (a == 0)
            break;
        const std::size_t c = before[at(a, b)];
        b = a - 1;
        a = c;
    }
    return lines;
}

}

std::vector<double> levelLines(const std::vector<LevelMark>& marks)
{
    // The marks of each run [first, last], and the run as one mark: at the highest of its marks' lines, standing
    // over its ink as far as its mark nearest the ink then does, over its marks' span.
    std::vector<std::pair<std::size_t, std::size_t>> members;
    std::vector<LevelMark> runs;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (runs.empty() || marks[i].left - runs.back().right >= runReach) {
            members.emplace_back(i, i);
            runs.push_back(marks[i]);
        }
        members.back().second = i;
        LevelMark& run = runs.back();
        run.lowest = std::min(run.lowest, marks[i].lowest);
        run.right = std::max(run.right, marks[i].right);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        double standing = std::numeric_limits<double>::infinity();
        for (std::size_t i = members[r].first; i <= members[r].second; ++i)
            if (std::isfinite(marks[i].standing))
                standing = std::min(standing, marks[i].standing + marks[i].lowest - runs[r].lowest);
        runs[r].standing = std::isfinite(standing) ? standing : -std::numeric_limits<double>::infinity();
    }
    const std::vector<double> runLines = levelRuns(runs);
    std::vector<double> lines(marks.size());
    for (std::size_t r = 0; r < runs.size(); ++r)
        std::fill(lines.begin() + static_cast<std::ptrdiff_t>(members[r].first),
                  lines.begin() + static_cast<std::ptrdiff_t>(members[r].second) + 1, runLines[r]);
    return lines;
}

namespace {

// The marks of one kind that move as one, and where they stand on their own.
struct Unit {
    std::vector<std::size_t> marks;
    QRectF bounds;     // of all its ink
    double anchor = 0; // the line that stands level with the other units', before the move
};

bool leftOf(const Unit& a, const Unit& b)
{
    return a.bounds.left() < b.bounds.left();
}

// How high the ground stands under a piece of a mark: ink beside it counts within the side gap.
double groundTop(const layout::Ground& ground, const layout::InkBox& ink)
{
    return ground.ink.top(ink.box.left() - markSideGap, ink.box.right() + markSideGap);
}

// Where a unit moved by `move` stands once lifted over the texts beside its own that it would read as one with:
// those within textSideGap of them sharing some of their height. It stands the gap clear over them, as over a text
// under it, and again over any it then meets beside.
double liftedOverTexts(const layout::Ground& ground, const std::vector<BandMark>& marks, const Unit& unit, double move)
{
    for (int lifts = 0; lifts < 16; ++lifts) {
        const QRectF bounds = unit.bounds.translated(0, move);
        if (!std::isfinite(ground.texts.topBeside(bounds.left() - textSideGap, bounds.right() + textSideGap,
                                                  bounds.top(), bounds.bottom())))
            break;
        double lift = 0;
        for (const std::size_t i : unit.marks)
            for (const layout::InkBox& ink : marks[i].ink) {
                if (!ink.text)
                    continue;
                const QRectF glyphs = ink.glyphs.translated(0, move);
                const double top = ground.texts.topBeside(glyphs.left() - textSideGap, glyphs.right() + textSideGap,
                                                          glyphs.top(), glyphs.bottom());
                if (std::isfinite(top))
                    lift = std::min(lift, top - markGap - (ink.box.bottom() + move));
            }
        if (lift >= 0)
            break;
        move += lift;
    }
    return move;
}

// How far a unit moved by `move` has to go down before it meets the ink under it, by the boxes of its texts' lines
// and by its glyphs, a gap clear of that ink, and how far before its bottom meets `lowest`.
struct Clearance {
    double lines = std::numeric_limits<double>::infinity();
    double glyphs = std::numeric_limits<double>::infinity();
    double lowest = std::numeric_limits<double>::infinity();
};

Clearance clearanceOf(const layout::Ground& ground, const std::vector<BandMark>& marks, const Unit& unit, double move,
                      double lowest)
{
    Clearance clearance;
    for (const std::size_t i : unit.marks)
        for (const layout::InkBox& ink : marks[i].ink) {
            const double top = groundTop(ground, ink) - markGap;
            clearance.lines = std::min(clearance.lines, top - ink.box.bottom() - move);
            clearance.glyphs = std::min(clearance.glyphs, top - ink.glyphs.bottom() - move);
            clearance.lowest = std::min(clearance.lowest, lowest - ink.box.bottom() - move);
        }
    return clearance;
}

// How far a unit moves down on its own (up where negative): up until its glyphs stand the gap clear where they
// stand on ink or closer over it, which reads as touching; down where its line stands clear; else it stays, its
// glyphs clear while its line, down to its font's descent, reaches into the gap.
double ownMove(const layout::Ground& ground, const std::vector<BandMark>& marks, const Unit& unit, double lowest)
{
    const Clearance clearance = clearanceOf(ground, marks, unit, 0, lowest);
    double move = 0;
    if (clearance.glyphs < 0)
        move = clearance.glyphs;
    else if (clearance.lines >= 0)
        move = std::min(clearance.lines, std::max(clearance.lowest, 0.0));
    return liftedOverTexts(ground, marks, unit, std::isfinite(move) ? move : 0.0);
}

// How far a unit's glyphs stand over the ink under them after `move`, as a reader measures it: under all of them
// together, ink beside within the side gap, and a text under their height within textSideGap that it must stand
// over, as it would stand on one line with it coming down to `lowest`.
double standing(const layout::Ground& ground, const std::vector<BandMark>& marks, const Unit& unit, double move,
                double lowest)
{
    QRectF glyphs;
    for (const std::size_t i : unit.marks)
        for (const layout::InkBox& ink : marks[i].ink)
            glyphs = glyphs.isNull() ? ink.glyphs : glyphs.united(ink.glyphs);
    if (glyphs.isNull())
        return 0;
    glyphs.translate(0, move);
    const double top = ground.texts.topUnder(glyphs.left() - textSideGap, glyphs.right() + textSideGap,
                                             glyphs.bottom() - 0.5, lowest,
                                             ground.pieces.top(glyphs.left() - markSideGap,
                                                               glyphs.right() + markSideGap, ground.ink.floor()));
    // Over nothing (past the staff's end) a unit stands wherever its neighbours do.
    if (top >= ground.ink.floor())
        return -std::numeric_limits<double>::infinity();
    return top - glyphs.bottom();
}

// Where a unit moved by `move` stands once lifted off the ink under it, if its glyphs meet any: its line the gap
// clear over that ink, as if it had come down onto it.
double liftedOffInk(const layout::Ground& ground, const std::vector<BandMark>& marks, const Unit& unit, double move)
{
    const Clearance clearance = clearanceOf(ground, marks, unit, move, 0);
    return clearance.glyphs < 0 ? move + clearance.lines : move;
}

// The line a unit stands level with others of its kind by: a tempo mark's texts' baseline, so that a ramp's
// closing mark and the song's opening mark stand level with plain marks; the line the layout drew any other mark
// from.
double anchorOf(const std::vector<BandMark>& marks, const Unit& unit)
{
    const MarkKind kind = marks[unit.marks.front()].kind;
    double line = std::numeric_limits<double>::infinity();
    double baseline = -std::numeric_limits<double>::infinity();
    for (const std::size_t i : unit.marks) {
        line = std::min(line, marks[i].line);
        for (const layout::InkBox& ink : marks[i].ink)
            if (ink.words)
                baseline = std::max(baseline, ink.baseline);
    }
    const bool tempo = kind == MarkKind::Tempo || kind == MarkKind::OpeningTempo;
    return tempo && std::isfinite(baseline) ? baseline : line;
}

// The units of a kind, left to right.
std::vector<Unit> unitsOf(MarkKind kind, const std::vector<BandMark>& marks, const std::vector<std::size_t>& groups)
{
    // A group is named by its first mark, so a mark heading its group opens a unit before its others come.
    std::vector<Unit> units;
    std::vector<std::size_t> unitOf(marks.size(), 0);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].kind != kind)
            continue;
        if (groups[i] == i) {
            unitOf[i] = units.size();
            units.emplace_back();
        }
        Unit& unit = units[unitOf[groups[i]]];
        unit.marks.push_back(i);
        for (const layout::InkBox& ink : marks[i].ink)
            unit.bounds = unit.bounds.isNull() ? ink.box : unit.bounds.united(ink.box);
    }
    std::stable_sort(units.begin(), units.end(), leftOf);
    return units;
}

// A unit of the kind being set, where it came to stand: how far it moved, and the bounds of its boxes there.
struct Placed {
    const Unit* unit = nullptr;
    double move = 0;
    QRectF bounds;
};

Placed placedAt(const Unit& unit, double move)
{
    return {&unit, move, unit.bounds.translated(0, move)};
}

layout::InkBox shifted(layout::InkBox ink, double move)
{
    ink.box.translate(0, move);
    ink.glyphs.translate(0, move);
    return ink;
}

// How far a piece of `mark`'s ink must go up to stand the gap clear over a piece of `otherMark`, of its kind: where
// their boxes meet or come closer than the gaps, and where the two would read as one; 0 where they stand apart.
// Two words side by side need no gap of their own beyond the word space that reading them as one asks: a word a
// space after another stands on the line beside it, however close, as in a sentence.
double liftOver(const layout::InkBox& ink, const BandMark& mark, const layout::InkBox& other,
                const BandMark& otherMark)
{
    const QRectF& box = ink.box;
    double lift = 0;
    const double side = ink.words && other.words ? 0.0 : markSideGap;
    const bool beside = box.left() >= other.box.right() + side || other.box.left() >= box.right() + side;
    const bool apart =
        box.bottom() + markGap <= other.box.top() + 1e-9 || other.box.bottom() + markGap <= box.top() + 1e-9;
    if (!beside && !apart)
        lift = other.box.top() - markGap - box.bottom();
    if (readAsOne(ink, mark, other, otherMark))
        lift = std::min(lift, other.glyphs.top() - markGap - box.bottom());
    return std::min(lift, 0.0);
}

// Lifts a unit's move until its ink stands the gap clear over the marks of its kind already placed that it would
// otherwise run into or read as one with.
double clearOfPlaced(const std::vector<BandMark>& marks, const Unit& unit, double move,
                     const std::vector<Placed>& placed)
{
    // How far the unit must go up to stand clear over `other`, or 0 where they stand apart.
    const auto over = [&](const Placed& other) {
        double lift = 0;
        for (const std::size_t i : unit.marks)
            for (const layout::InkBox& ink : marks[i].ink)
                for (const std::size_t j : other.unit->marks)
                    for (const layout::InkBox& near : marks[j].ink)
                        lift = std::min(lift,
                                        liftOver(shifted(ink, move), marks[i], shifted(near, other.move), marks[j]));
        return lift;
    };
    // Marks of one kind share a font: the unit's word space reaches as far as any other's.
    double side = std::max(markSideGap, textSideGap);
    for (const std::size_t i : unit.marks)
        side = std::max(side, wordSpaceOf(marks[i]));
    for (bool moved = true; moved;) {
        moved = false;
        const QRectF reach = unit.bounds.translated(0, move).adjusted(-side, -markGap, side, markGap);
        for (const Placed& near : placed)
            if (near.bounds.intersects(reach))
                if (const double lift = over(near); lift < 0) {
                    move += lift;
                    moved = true;
                    break;
                }
    }
    return move;
}

// How far each unit of one kind (left to right) moves to stand on its run's line (`lines`, by the units' anchors). A
// unit that would stand there closer than the gaps to one set on the line before it, or less than a word space after
// its text, stands over the line instead, as close over it as the marks of its kind under it and the texts beside it
// let it; the line and the other units stay where they are. The units the layout set on lines over the row's own
// stand there, line by line from the lowest: the units of one line level with each other, as close over those under
// them as the one that needs it most may stand.
std::vector<double> placeOnLines(const layout::Ground& ground, const std::vector<BandMark>& marks,
                                 const std::vector<Unit>& units, const std::vector<double>& lines)
{
    std::vector<double> moves(units.size());
    std::vector<std::size_t> over;
    std::map<int, std::vector<std::size_t>> raised;
    std::vector<Placed> placed;
    placed.reserve(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
        const double move = lines[u] - units[u].anchor;
        if (const int level = marks[units[u].marks.front()].level; level > 0) {
            raised[level].push_back(u);
            continue;
        }
        if (clearOfPlaced(marks, units[u], move, placed) < move - 1e-9) {
            over.push_back(u);
            continue;
        }
        moves[u] = liftedOverTexts(ground, marks, units[u], move);
        placed.push_back(placedAt(units[u], moves[u]));
    }
    // How far a unit moved by `move` goes up to stand clear of the units placed and of the texts beside it.
    const auto clearOf = [&](std::size_t u, double move) {
        for (int lifts = 0; lifts < 16; ++lifts) {
            const double lifted =
                liftedOverTexts(ground, marks, units[u], clearOfPlaced(marks, units[u], move, placed));
            if (lifted >= move - 1e-9)
                break;
            move = lifted;
        }
        return move;
    };
    for (const std::size_t u : over) {
        moves[u] = clearOf(u, lines[u] - units[u].anchor);
        placed.push_back(placedAt(units[u], moves[u]));
    }
    // A line of marks never comes down past the line under it into a gap beside that line's marks: read line after
    // line, its marks would come among the earlier ones.
    double under = std::numeric_limits<double>::infinity();
    for (const auto& [level, members] : raised) {
        double line = std::numeric_limits<double>::infinity();
        for (const std::size_t u : members)
            line = std::min(line, units[u].anchor + clearOf(u, std::min(lines[u], under) - units[u].anchor));
        // Raised to the line, a unit may meet a text beside it that it stood clear of lower down.
        for (int lifts = 0; lifts < 16; ++lifts) {
            double higher = line;
            for (const std::size_t u : members)
                higher = std::min(higher, units[u].anchor + clearOf(u, line - units[u].anchor));
            if (higher >= line - 1e-9)
                break;
            line = higher;
        }
        for (const std::size_t u : members) {
            moves[u] = line - units[u].anchor;
            placed.push_back(placedAt(units[u], moves[u]));
        }
        under = line;
    }
    return moves;
}

// The line each unit of one kind (left to right) stands level by (levelLines), each first dropped on its own.
// A text that a unit at its run's line would stand beside, and read as one with, counts as ink under it: the unit
// is held over it, and its run with it. `seed`, where given, is where the stretch before left the kind's line: a
// run it left open goes on at that height, higher only where its own ink needs it.
std::vector<double> levelUnits(const layout::Ground& ground, const std::vector<BandMark>& marks,
                               std::vector<Unit>& units, double lowest, const LineEnd* seed)
{
    std::vector<LevelMark> level;
    const bool seeded = seed && !units.empty() && units.front().bounds.left() - seed->right < runReach;
    if (seeded)
        level.push_back({seed->line, -std::numeric_limits<double>::infinity(), seed->right, seed->right});
    const std::size_t first = level.size();
    for (Unit& unit : units) {
        unit.anchor = anchorOf(marks, unit);
        const double move = ownMove(ground, marks, unit, lowest);
        level.push_back({unit.anchor + move, standing(ground, marks, unit, move, lowest), unit.bounds.left(),
                         unit.bounds.right()});
    }
    // Each pass holds up at least one unit further; a few are all a row's texts ever take.
    constexpr int passes = 8;
    std::vector<double> lines;
    for (int pass = 0; pass < passes; ++pass) {
        lines = levelLines(level);
        bool held = false;
        for (std::size_t u = 0; u < units.size(); ++u) {
            const double move = lines[first + u] - units[u].anchor;
            const double over = liftedOverTexts(ground, marks, units[u], move);
            if (over < move - 1e-9) {
                level[first + u].lowest = units[u].anchor + over;
                level[first + u].standing = standing(ground, marks, units[u], over, lowest);
                held = true;
            }
        }
        if (!held)
            break;
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    return lines;
}

}

std::vector<double> dropMarks(layout::Ground& ground, const std::vector<BandMark>& marks, double lowest,
                              const LineEnds& before, LineEnds* after)
{
    std::vector<double> moves(marks.size(), 0.0);
    const std::vector<std::size_t> groups = joinedGroups(marks);
    // A mark that draws nothing (a hidden tempo without a name) neither stands anywhere nor holds others.
    const auto unitsWithInk = [&](MarkKind kind) {
        std::vector<Unit> units = unitsOf(kind, marks, groups);
        std::erase_if(units, [&](const Unit& unit) {
            return std::all_of(unit.marks.begin(), unit.marks.end(), [&](std::size_t i) { return marks[i].ink.empty(); });
        });
        return units;
    };
    const auto raiseGround = [&](const Unit& unit) {
        for (const std::size_t i : unit.marks)
            for (const layout::InkBox& ink : marks[i].ink) {
                ground.ink.raise(ink.box.translated(0, moves[i]));
                ground.pieces.raise(ink.glyphs.translated(0, moves[i]));
                // A mark's glyphs read with its words (the note of a tempo mark with its number).
                if (ink.text)
                    ground.texts.raise(ink.glyphs.translated(0, moves[i]));
            }
    };
    // The tempo marks placed, by their left edge: the line each stands on.
    std::vector<std::pair<double, double>> tempoLines;
    for (const MarkKind kind : kindsInOrder) {
        if (kind == MarkKind::OpeningTempo) {
            // The song's opening tempo mark stands level with the row's tempo marks where nothing set since stands
            // under it there; else over what does, heading the music.
            for (const Unit& unit : unitsWithInk(kind)) {
                double move =
                    liftedOverTexts(ground, marks, unit, liftedOffInk(ground, marks, unit, moves[unit.marks.front()]));
                // Lifted over a later mark, it comes level again with the tempo mark beside it if it can.
                const double line = anchorOf(marks, unit) + move;
                const auto beside = std::min_element(tempoLines.begin(), tempoLines.end(), [&](auto a, auto b) {
                    return std::abs(a.first - unit.bounds.left()) < std::abs(b.first - unit.bounds.left());
                });
                if (beside != tempoLines.end() && line > beside->second + 1e-6 &&
                    standing(ground, marks, unit, move, lowest) + line - beside->second <= levelReach)
                    move -= line - beside->second;
                for (const std::size_t i : unit.marks)
                    moves[i] = move;
                raiseGround(unit);
            }
            continue;
        }
        std::vector<Unit> units = unitsWithInk(kind);
        if (kind == MarkKind::Tempo) {
            std::vector<Unit> opening = unitsWithInk(MarkKind::OpeningTempo);
            units.insert(units.end(), opening.begin(), opening.end());
            std::stable_sort(units.begin(), units.end(), leftOf);
        }
        const auto seed = before.find(kind);
        const std::vector<double> lines =
            levelUnits(ground, marks, units, lowest, seed == before.end() ? nullptr : &seed->second);
        const std::vector<double> unitMoves = placeOnLines(ground, marks, units, lines);
        for (std::size_t u = 0; u < units.size(); ++u)
            for (const std::size_t i : units[u].marks)
                moves[i] = unitMoves[u];
        for (std::size_t u = 0; u < units.size(); ++u)
            if (marks[units[u].marks.front()].kind == kind) {
                raiseGround(units[u]);
                // A mark set over its line leaves the line where it stands.
                const double line = lines[u];
                if (kind == MarkKind::Tempo)
                    tempoLines.emplace_back(units[u].bounds.left(), line);
                if (after && (!after->count(kind) || units[u].bounds.right() >= (*after)[kind].right))
                    (*after)[kind] = {units[u].bounds.right(), line};
            }
    }
    return moves;
}

}
