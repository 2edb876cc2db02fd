/*
 * Turns the tempo changes of a score into placed marks and accel./rall. lines for its rows. The
 * steps depend on one another: one winner is picked per tick, the ramps are built from the
 * winners, and the plain marks are the winners left once the ramps' starting changes are taken
 * out. The layout then goes row by row, fitting the plain marks side by side before it adds the
 * ramp lines and their closing marks, which therefore take no part in that fitting. A second entry
 * point runs the same gathering and fitting to report just the rows that need several lines, so
 * both must keep using the same helpers.
 */
#include "view/tempo_marks.h"

#include "model/font_roles.h"
#include "view/along_staff.h"
#include "view/measure_box.h"
#include "view/score_text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <map>

namespace tesk::mixing {

namespace {

// 4 / 25.4 * 96 = 15.118, so this is 4 mm in pixels of 1/96 inch. The drawing code has its own
// constant of the same value; the measured width fits the drawn note only while the two agree.
constexpr double tempoNoteSize = 15.118110656738281; // 4 mm

// Null stands for both a missing key and a value that is not an object. A key holding JSON null
// still gives a pointer, so callers test the type themselves. The pointer leads into `object` and
// must not outlive it.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

QString tempoName(const MixChange& change)
{
    const Json* name = member(change.change, "tempoName");
    return name != nullptr && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

// Only a JSON true hides the number; a 1 or a "true" in quotes leaves it shown.
bool tempoHidden(const MixChange& change)
{
    const Json* hidden = member(change.change, "hideTempo");
    return hidden != nullptr && hidden->is_boolean() && hidden->get<bool>();
}

int shownTempo(double value)
{
    // The clamp comes first because casting a double beyond int's range is undefined. The cast
    // then cuts the fraction off, so 119.9 is shown as 119.
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// The box holding a tick: start <= tick < end, or with endIncluded start <= tick <= end.
const MeasureBox* boxAt(const Score& score, const MarkRow& row, std::int64_t tick, bool endIncluded)
{
    // The first match wins, which decides ticks on a barline: with boxes over 0 to 3840 and 3840
    // to 7680, tick 3840 gives the second box, but the first one with endIncluded.
    for (const MeasureBox& box : *row.boxes) {
        const std::int64_t start = barStartOf(score, row.track, box.bar);
        if (tick >= start && (tick < box.endTick || (endIncluded && tick == box.endTick)))
            return &box;
    }
    return nullptr;
}

double tickX(const Score& score, const MarkRow& row, std::int64_t tick, bool endIncluded, double systemLeft)
{
    const MeasureBox* box = boxAt(score, row, tick, endIncluded);
    // A tick outside the row is measured from its nearest end: the first box at or before the
    // row's start, otherwise the last. The row must have at least one box.
    if (box == nullptr)
        box = &(tick <= barStartOf(score, row.track, row.boxes->front().bar) ? row.boxes->front() : row.boxes->back());
    return beatX(*box, barStartOf(score, row.track, box->bar), tick, systemLeft);
}

// Which changes show a plain tempo mark at their beat: the winners of their ticks with a tempo, but those that start
// a ramp, whose mark closes the ramp instead; by bar.
struct PlainMarks {
    // One flag per change, in the order of the change list; the indexes in byBar point into the
    // same list.
    std::vector<bool> shows;
    std::map<int, std::vector<std::size_t>> byBar;
};

PlainMarks plainMarks(const std::vector<MixChange>& changes, const std::vector<bool>& winners,
                      const std::vector<TempoRamp>& ramps)
{
    PlainMarks marking;
    marking.shows.assign(changes.size(), false);
    for (std::size_t i = 0; i < changes.size(); ++i)
        marking.shows[i] = winners[i] && hasTempo(changes[i]) && tempoValue(changes[i]).has_value();
    // Has to follow the loop above, since a change that starts a ramp passes that test too. A
    // gradual change that tempoRamps drops, because its target is already in force, keeps its
    // plain mark.
    for (const TempoRamp& ramp : ramps)
        marking.shows[ramp.change] = false;
    marking.byBar = changesByBar(changes);
    return marking;
}

// The plain tempo marks of a row, in the order they are played, each starting 3 left of its beat.
void gatherRowMarks(const Score& score, const std::vector<MixChange>& changes, const PlainMarks& marking,
                    const MarkRow& row, double systemLeft, std::vector<TempoMark>& marks)
{
    for (const MeasureBox& box : *row.boxes) {
        const auto found = marking.byBar.find(box.bar);
        if (found == marking.byBar.end())
            continue;
        const std::int64_t barStart = barStartOf(score, row.track, box.bar);
        for (std::size_t index : found->second) {
            if (!marking.shows[index])
                continue;
            const MixChange& change = changes[index];
            TempoMark mark;
            mark.x = beatX(box, barStart, change.tick, systemLeft) - 3.0;
            // Raised marks keep this y as well: setRowMarks changes x and records the line in
            // `level` alone.
            mark.y = row.tempoLine;
            mark.tempo = shownTempo(*tempoValue(change));
            mark.tick = static_cast<int>(change.tick);
            mark.name = tempoName(change);
            mark.hidden = tempoHidden(change);
            mark.page = row.page;
            mark.row = row.index;
            marks.push_back(std::move(mark));
        }
    }
}

// Two marks close together (two tempo changes in one bar) stand side by side, never one over the other. A mark that
// would run past the end of the row's staves (a change heard at the very end of its last bar, or the last of marks
// side by side) is set to the left so that it ends there, and the marks beside it make way, no further than the
// staves' start: in a row too short for all of its marks side by side, they stand on lines over one another in the
// first way a reader can read, whatever the marks are, a hidden tempo of no width among them. Sets the marks of a row
// from `first` on; gives back how many lines they take.
int setRowMarks(std::vector<TempoMark>& marks, std::size_t first, const MarkRow& row, double systemLeft,
                const TempoTextMetrics& metrics)
{
    // Carries the wished positions into the fitting and the fitted ones back out, both counted
    // from `first`, so marks of earlier rows in the same list stay as they are.
    std::vector<double> xs;
    std::vector<double> widths;
    for (std::size_t k = first; k < marks.size(); ++k) {
        xs.push_back(marks[k].x);
        widths.push_back(tempoMarkWidth(metrics, marks[k].name, marks[k].hidden, marks[k].tempo));
    }
    const std::vector<int> levels =
        tesk::layout::setAlongStaff(xs, widths, markGap, metrics.wordSpace, staffStartOf(*row.boxes, systemLeft),
                                    staffEndOf(*row.boxes, systemLeft));
    // The highest level plus one: levels 0, 1, 0 give 2 lines, and a row without marks gives 0.
    int lines = 0;
    for (std::size_t k = first; k < marks.size(); ++k) {
        marks[k].x = xs[k - first];
        marks[k].level = levels[k - first];
        lines = std::max(lines, marks[k].level + 1);
    }
    return lines;
}

}

std::optional<double> tempoValue(const MixChange& change)
{
    const Json* tempo = member(change.change, "tempo");
    if (tempo == nullptr)
        return std::nullopt;
    const Json* value = member(*tempo, "value");
    // Null counts as no value and must be caught here, because get<double> throws on it.
    if (value == nullptr || value->is_null())
        return std::nullopt;
    return value->get<double>();
}

std::vector<bool> tempoWinners(const std::vector<MixChange>& changes)
{
    std::vector<bool> winners(changes.size(), false);
    std::map<std::int64_t, std::size_t> last;
    // Later entries overwrite earlier ones: if changes 0 and 2 both set a tempo at tick 960, only
    // change 2 wins. The value itself is not looked at, so users of the winners check it on their
    // own.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (hasTempo(changes[i]))
            last[changes[i].tick] = i;
    for (const auto& [tick, index] : last)
        winners[index] = true;
    return winners;
}

std::vector<TempoRamp> tempoRamps(const std::vector<MixChange>& changes, const std::vector<bool>& winners,
                                  const Lane& tempoLane)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (winners[i])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return changes[a].tick < changes[b].tick; });
    std::vector<TempoRamp> ramps;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const MixChange& change = changes[order[k]];
        const int duration = tempoDuration(change);
        const std::optional<double> target = tempoValue(change);
        if (duration <= 0 || !target)
            continue;
        // One unit of duration is 960 ticks, so a duration of 4 from tick 0 ends at 3840. The
        // product is widened to 64 bits before it is formed.
        const std::int64_t nominal = change.tick + std::int64_t(duration) * 960;
        // The next winner cuts a ramp short, so ramps do not overlap. With a nominal end of 3840,
        // a winner at 2880 ends the ramp there and leaves it incomplete; one exactly at 3840
        // leaves it complete.
        const std::int64_t end = k + 1 < order.size() ? std::min(changes[order[k + 1]].tick, nominal) : nominal;
        const double from = tempoLane.valueAt(change.tick);
        if (std::abs(*target - from) < 0.01)
            continue;
        ramps.push_back({order[k], change.tick, end, from, *target, end == nominal});
    }
    return ramps;
}

bool tempoMarkOpensTheScore(const std::vector<TempoMark>& marks, std::int64_t firstTick)
{
    // A mark with neither number nor name is invisible and does not count. The closing mark of a
    // ramp starting at firstTick does not match either, as it is stored at least 959 ticks later.
    return std::any_of(marks.begin(), marks.end(), [firstTick](const TempoMark& mark) {
        return mark.tick == firstTick && (!mark.hidden || !mark.name.isEmpty());
    });
}

double tempoMarkWidth(const TempoTextMetrics& metrics, const QString& name, bool hidden, int tempo)
{
    // With a name of 50, a note of 10 and a number of 35 the width is 50 + 6.375 + 10 + 4 + 35 =
    // 105.375. A hidden tempo with that name keeps the gap and takes 56.375; without a name it
    // takes 0.
    double width = name.isEmpty() ? 0.0 : metrics.boldWidth(name) + nameGap;
    if (!hidden)
        width += metrics.quarterWidth + 4.0 + metrics.boldWidth(QStringLiteral("= %1").arg(tempo));
    return width;
}

TempoTextMetrics tempoTextMetrics(const QString& musicFamily)
{
    TempoTextMetrics metrics;
    const QFontMetricsF bold(fonts::roleFont(fonts::Role::ScoreText, true, false, 12.75));
    // The font metrics are captured by value because the function outlives this call.
    metrics.boldWidth = [bold](const QString& text) { return bold.horizontalAdvance(text); };
    metrics.boldAscent = bold.ascent();
    metrics.wordSpace = bold.horizontalAdvance(QLatin1Char(' '));
    const QSizeF note = nativeText::measure(QStringLiteral("h"), musicFamily, false, false, tempoNoteSize, 10000.0);
    metrics.quarterWidth = note.width() > 0 ? note.width() : 0.0;
    const QFontMetricsF italic(fonts::roleFont(fonts::Role::ScoreText, false, true, 11.0));
    metrics.accelWidth = italic.horizontalAdvance(QStringLiteral("accel."));
    metrics.rallWidth = italic.horizontalAdvance(QStringLiteral("rall."));
    return metrics;
}

std::vector<std::vector<TempoMark>> raisedTempoMarks(const Score& score, const std::vector<MixChange>& changes,
                                                     const Lane& tempoLane, const std::vector<MarkRow>& rows,
                                                     double systemLeft,
                                                     const std::function<TempoTextMetrics()>& metrics)
{
    std::vector<std::vector<TempoMark>> raised(rows.size());
    if (std::none_of(changes.begin(), changes.end(), [](const MixChange& change) { return hasTempo(change); }))
        return raised;
    const std::vector<bool> winners = tempoWinners(changes);
    const PlainMarks marking = plainMarks(changes, winners, tempoRamps(changes, winners, tempoLane));
    // Filled at the first row with two marks or more and reused for the later ones, so the metrics
    // are asked for at most once.
    std::optional<TempoTextMetrics> measured;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].boxes == nullptr || rows[r].boxes->empty())
            continue;
        std::vector<TempoMark> marks;
        gatherRowMarks(score, changes, marking, rows[r], systemLeft, marks);
        // One mark stands on one line; only two or more are measured.
        if (marks.size() < 2)
            continue;
        if (!measured)
            measured = metrics();
        if (setRowMarks(marks, 0, rows[r], systemLeft, *measured) > 1)
            raised[r] = std::move(marks);
    }
    return raised;
}

TempoLayout layoutTempoMarks(const Score& score, const std::vector<MixChange>& changes, const Lane& tempoLane,
                             const std::vector<MarkRow>& rows, double systemLeft, double rightEdge,
                             const TempoTextMetrics& metrics)
{
    TempoLayout layout;
    const std::vector<bool> winners = tempoWinners(changes);
    const std::vector<TempoRamp> ramps = tempoRamps(changes, winners, tempoLane);
    const PlainMarks marking = plainMarks(changes, winners, ramps);

    for (const MarkRow& row : rows) {
        if (row.boxes == nullptr || row.boxes->empty())
            continue;
        const std::int64_t rowStart = barStartOf(score, row.track, row.boxes->front().bar);
        const std::int64_t rowEnd = row.boxes->back().endTick;
        const double staffEnd = staffEndOf(*row.boxes, systemLeft);

        // Taken before the row's marks are appended, so that only they are fitted.
        const std::size_t rowFirst = layout.marks.size();
        gatherRowMarks(score, changes, marking, row, systemLeft, layout.marks);
        setRowMarks(layout.marks, rowFirst, row, systemLeft, metrics);

        for (const TempoRamp& ramp : ramps) {
            // The row's range is half open: a ramp ending exactly where this row starts gets no
            // line here, its end having been drawn in the row before.
            if (ramp.end <= rowStart || ramp.start >= rowEnd)
                continue;
            const MixChange& change = changes[ramp.change];
            // The ramp is clipped to the row: for a ramp from 1920 to 9600 and a row from 3840 to
            // 7680 the line runs from 3840 to 7680, without text or closing mark.
            const std::int64_t w = std::max(rowStart, ramp.start);
            const std::int64_t v = std::min(rowEnd, ramp.end);
            TempoRampLine line;
            // On a barline the start belongs to the bar that begins there and the end to the bar
            // that finishes there, so a line does not reach over into the next bar.
            line.x1 = tickX(score, row, w, false, systemLeft) - 3.0;
            line.x2 = tickX(score, row, v, true, systemLeft);
            line.y1 = line.y2 = row.tempoLine + 23.0;
            line.text = ramp.to > ramp.from ? QStringLiteral("accel.") : QStringLiteral("rall.");
            line.showText = ramp.start >= rowStart;
            line.page = row.page;
            line.row = row.index;

            const QString name = tempoName(change);
            const bool hidden = tempoHidden(change);
            if (ramp.end <= rowEnd && ramp.complete && (!hidden || !name.isEmpty())) {
                const int target = shownTempo(ramp.to);
                const double width = tempoMarkWidth(metrics, name, hidden, target);
                const double textEnd =
                    line.showText ? line.x1 + (ramp.to > ramp.from ? metrics.accelWidth : metrics.rallWidth) + 5.0
                                  : line.x1;
                TempoMark mark;
                const double end = std::min(rightEdge, staffEnd);
                // With line.x1 100, accelWidth 30 and line.x2 200, textEnd is 135 and the mark
                // wants max(147, 204) = 204. If it is 60 wide and the staves end at 240, it goes
                // to 177 and its line stops at 173. The right limit is applied last and so
                // outranks the room for the text.
                mark.x = std::min(end - width - 3.0, std::max(textEnd + 12.0, line.x2 + 4.0));
                mark.y = line.y1 - 1.06 * metrics.boldAscent;
                mark.tempo = target;
                // The last tick inside the ramp, which keeps the mark apart from a change that
                // starts at ramp.end.
                mark.tick = static_cast<int>(ramp.end - 1);
                mark.name = name;
                mark.hidden = hidden;
                mark.page = row.page;
                mark.row = row.index;
                // The index the line will get when it is pushed below, so no other line may be
                // added in between.
                mark.ramp = static_cast<int>(layout.lines.size());
                line.x2 = mark.x - 4.0;
                layout.marks.push_back(std::move(mark));
            }
            layout.lines.push_back(std::move(line));
        }
    }
    return layout;
}

}
