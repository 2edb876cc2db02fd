// Beat positions of each bar: nominal widths by a power law of the durations, both voices merged, then pushed
// apart by what the notes and marks at each position need, then tuplet runs evened out.
#include "view/beat_spacing.h"

#include "view/accidental_columns.h"
#include "view/accidental_signs.h"
#include "view/chord_diagram.h"
#include "view/glyph_shapes.h"
#include "view/grace_place.h"
#include "view/measure_width.h"
#include "view/music_glyphs.h"
#include "view/staff_position.h"
#include "view/stems.h"
#include "view/voice_placement.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace tesk::engraving {
namespace {

// Vertical limits in units from the top staff line: the middle line is two staff spaces down, and
// ledger lines begin five spaces down or one space up.
constexpr double middleLine = 11.716535568237305;
// Six tenths of a staff space: heads a second apart (half a space) or on the same height count as
// overlapping, a third does not.
constexpr double headOverlap = 3.5149606704711913;
constexpr double ledgerBelow = 29.29133892059326;
constexpr double ledgerAbove = -5.858267784118652;
constexpr double trailingTrimLimit = 12.283464566929135;
constexpr double millimetre = 3.7795275590551185;

// The values every bar of one spacing run shares.
struct Scale {
    double k = 1.4;
    double progressive = 1.0;  // P
    double exponent = 0.425;
    double pad = 0.75;
    double compaction = 0.0;
};

// Turns the two percentages into layout factors. At 100 and 100, k is 1.4, the exponent 0.425, the
// pad 0.75 + 15.75 * 0.4 = 7.05 and the compaction 0. At spacing 50, k is 0.7, the pad stays at
// 0.75 and the compaction is 0.6, so pad and compaction are never both raised.
Scale scaleFor(const SpacingInputs& inputs)
{
    Scale scale;
    const int s = std::clamp(inputs.spacing, 50, 200);
    scale.progressive = std::clamp(inputs.progressive, 0, 300) / 100.0;
    scale.k = s * 1.4 / 100.0;
    // A smaller exponent makes long beats gain less over short ones. It falls from 0.5 at
    // progressive 0 to 0.35 at 200 and stays there.
    scale.exponent = 0.5 - 0.15 * std::min(scale.progressive / 2, 1.0);
    scale.pad = 0.75 + 15.75 * std::max(scale.k - 1, 0.0);
    scale.compaction = 2 * std::max(1 - scale.k, 0.0);
    return scale;
}

// Glyph boxes measured once per spacing run: heads by code and kind, fret labels by fret, accidental widths.
class Metrics {
public:
    explicit Metrics(const QString& family) : family(family) {}

    // Spacing needs the box alone: the stem attachments the notehead cache adds cost more than the outline.
    QRectF head(int code, bool diamond, int durationValue)
    {
        // The offsets keep diamond heads apart from plain heads of the same code, and the diamonds
        // of durations 1 and 2 apart from those of shorter notes.
        const int key = code + (diamond ? (durationValue == 1 || durationValue == 2 ? 512 : 256) : 0);
        auto it = heads.find(key);
        if (it == heads.end())
            it = heads.emplace(key, noteheadOutline(family, code, diamond, durationValue).box).first;
        return it->second;
    }

    QRectF fretLabel(int fret)
    {
        auto it = frets.find(fret);
        if (it == frets.end())
            it = frets.emplace(fret, tabFretGlyphs(family, QString::number(fret)).bounds()).first;
        return it->second;
    }

    QRectF accidental(int alteration)
    {
        auto it = accidentals.find(alteration);
        if (it == accidentals.end())
            it = accidentals.emplace(alteration, accidentalOutline(family, alteration, noteAccidentalSize).boundingRect())
                     .first;
        return it->second;
    }

private:
    QString family;
    std::map<int, QRectF> heads;
    std::map<int, QRectF> frets;
    std::map<int, QRectF> accidentals;
};

bool sounding(const Beat& beat)
{
    return beat.status != 0;
}

bool isTuplet(const Beat& beat)
{
    return beat.tupletEnters != beat.tupletTimes;
}

// Zero entries in the list stand for no slide, so a non-empty list alone is not enough.
bool hasSlide(const Note& note)
{
    return std::any_of(note.slides.begin(), note.slides.end(), [](int slide) { return slide != 0; });
}

// A single plain note that its neighbours may crowd: the fret condition is the caller's.
bool plainBeat(const Beat& beat)
{
    // The size test comes first because front() needs a note. Callers in the collision pass rely
    // on it too: they read notes.front() only after this returned true.
    if (beat.notes.size() != 1 || beat.isDotted || beat.pickStroke != 0 || beat.strokeDirection != 0)
        return false;
    const Note& note = beat.notes.front();
    return note.type == 1 && !note.ghostNote && !note.grace && note.harmonicType == 0 && !hasSlide(note) &&
           note.trillFret == -1;
}

// The tick gap between two positions as spacing weighs it: a dotted tuplet beat counts two thirds.
int weighedTicks(int from, int ticks, const std::vector<std::pair<int, int>>& dottedTuplets)
{
    // Only a gap as long as the dotted beat itself is reduced: 480 ticks count as 320. If the
    // other voice starts in between, the shorter gap is taken as it is. The result never falls to
    // 0.
    if (std::find(dottedTuplets.begin(), dottedTuplets.end(), std::make_pair(from, ticks)) == dottedTuplets.end())
        return ticks;
    return ticks < 3 ? 1 : 2 * ticks / 3;
}

double crowdingWeight(int ticks, double progressive)
{
    // Decides how much of the normal gap a short one keeps. With progressive 1, 480 ticks or more
    // give 1, 240 give 2/3, 120 give 1/3, 60 or fewer give 0. A gap of no ticks, or progressive 0,
    // also gives 1, which means no crowding.
    const double c0 = ticks <= 0 ? 0.0 : std::clamp(std::log2(480.0 / std::max(ticks, 30)), 0.0, 4.0);
    return std::clamp(1 - progressive * c0 / 3, 0.0, 1.0);
}

// One position of the collision pass.
struct Column {
    // The pass keeps two right edges for each column: right is the customary reserve, rightUsed
    // the measured reach of the ink where it could be measured. Long gaps use the first, crowded
    // ones blend toward the second.
    int tick = 0;
    double x = 0.0;     // nominal
    double newX = 0.0;  // after the pass
    double right = 0.0;
    double rightUsed = 0.0;
    std::vector<const Beat*> beats;
};

// Spaces one bar by running passes over shared members: the beats are collected, placed nominally,
// then pushed apart, with positions and widths kept in result. An object serves for one call of
// run or nominal, since the result is moved out. It keeps references to the inputs, scale and
// metrics, which must outlive it, and pointers to its own cursor, so it must not be copied.
class BarSpacer {
public:
    BarSpacer(const Track& track, int bar, const SpacingInputs& inputs, const Scale& scale, Metrics& metrics)
        : track(track), measure(track.measures.at(static_cast<std::size_t>(bar))), barIndex(bar),
          inputs(inputs), scale(scale), metrics(metrics), barEnd(measure.start + measure.length)
    {
    }

    // Stops after the power-law placement: no collision, text or tuplet pass, and no end room in
    // the fixed width.
    BarSpacing nominal()
    {
        const StartRoom room = startRoom(track, barIndex, inputs.notation);
        result.contentStart = room.contentStart;
        result.fixedWidth = room.fixedWidth;
        collectBeats();
        nominalPositions();
        return std::move(result);
    }

    BarSpacing run()
    {
        const StartRoom room = startRoom(track, barIndex, inputs.notation);
        result.contentStart = room.contentStart;
        result.fixedWidth = room.fixedWidth;
        collectBeats();
        nominalPositions();
        // This must run before avoidCollisions, which reads the sign extents it stores. Tablature
        // and percussion bars leave them empty.
        if (inputs.notation && !track.isPercussionTrack)
            accidentalRoom();
        avoidCollisions();
        extraRoom();
        if (inputs.inScoreDiagrams)
            diagramRoom();
        // Tuplets are evened last because every pass above may widen single gaps. The jump text is
        // measured after it, against the final content width.
        equalizeTupletSpacing(result.positions, result.contentWidth, tuplets);
        result.fixedWidth = std::max(result.fixedWidth, jumpTextWidth(measure, result.contentWidth));
        // The end room is added after the maximum, so it comes on top of what a jump text claimed.
        if (needsEndRoom(track, barIndex))
            result.fixedWidth += endMarkRoom;
        return std::move(result);
    }

private:
    void collectBeats()
    {
        for (const Beat& beat : measure.beats)
            beats.push_back(&beat);
        // The beat being appended takes part in spacing as a beat without notes. Only voice,
        // start, ticks and status are taken over, so it brings no marks or text of its own.
        if (inputs.appendCursor != nullptr && barIndex == inputs.appendBar) {
            cursor.voice = inputs.appendCursor->voice;
            cursor.start = inputs.appendCursor->start;
            cursor.ticks = inputs.appendCursor->ticks;
            cursor.status = inputs.appendCursor->status;
            cursor.notes.clear();
            beats.push_back(&cursor);
            hasCursor = true;
        }
        for (const Beat* beat : beats) {
            // Empty beats get no position of their own, but stay in beats, where the chord name
            // and diagram passes still look at them.
            if (!sounding(*beat))
                continue;
            soundingBeats.push_back(beat);
            twoVoices = twoVoices || beat->voice == 1;
            if (beat->ticks > 0 && isTuplet(*beat)) {
                // The pair of start and length is what equalizeTupletSpacing later looks for
                // between neighbouring positions.
                tuplets.emplace(beat->start, beat->ticks);
                if (beat->isDotted)
                    result.dottedTuplets.emplace_back(beat->start, beat->ticks);
            }
        }
    }

    double width(int ticks) const
    {
        // The shortest beat gets exactly base and longer ones grow by the power law: four times
        // the length at exponent 0.425 gives about 1.8 times the width. Below 30 ticks a beat
        // counts as 30.
        return base * std::pow(std::max(ticks, 30) / static_cast<double>(shortest), scale.exponent);
    }

    void nominalPositions()
    {
        // One voice sets the grid and the other is fitted into it. The first voice leads unless
        // the second has a shorter beat, or an equally short one and more beats. Lengths are
        // compared from a ceiling of 960, so a second voice of longer beats alone never leads; the
        // fallback for an empty primary map covers that bar.
        int primaryVoice = 0;
        int counts[2] = {0, 0};
        for (const Beat* beat : soundingBeats)
            ++counts[beat->voice == 1 ? 1 : 0];
        int minimum = 960;
        for (const Beat* beat : soundingBeats)
            if (beat->voice != 1)
                minimum = std::min(minimum, std::max(beat->ticks, 30));
        for (const Beat* beat : soundingBeats) {
            if (beat->voice != 1)
                continue;
            const int t = std::max(beat->ticks, 30);
            if (t < minimum || (t == minimum && counts[0] < counts[1])) {
                primaryVoice = 1;
                minimum = t;
            }
        }
        shortest = std::clamp(minimum, 30, 960);
        // The base width goes in steps of the shortest length: 240 ticks give h = 120 and unit
        // 12.045, 480 give 14.454, 960 give 20.075. With k 1.4, a bar of 240s uses 16.863 for
        // each.
        const double h = std::clamp(shortest / 2.0, 15.0, 480.0);
        const double unit = h <= 60 ? 9.636 : h <= 120 ? 12.045 : h <= 240 ? 14.454 : 20.075;
        base = scale.k * unit;

        std::map<int, double> primary;
        double x = 0.0;
        for (const Beat* beat : soundingBeats) {
            if ((beat->voice == 1 ? 1 : 0) != primaryVoice)
                continue;
            // Each beat starts where the widths of those before it end, in stored order, so a hole
            // between two beats takes no room.
            primary[beat->start] = x;
            x += width(beat->ticks);
        }
        double w = x;
        // Without a leading beat, the bar start at 0 and one base width give the other voice
        // something to be placed against.
        if (primary.empty()) {
            primary[measure.start] = 0.0;
            w = base;
        }

        auto& positions = result.positions;
        result.contentWidth = w;
        for (const Beat* beat : soundingBeats) {
            double pos = 0.0;
            const auto exact = primary.find(beat->start);
            if (exact != primary.end()) {
                pos = exact->second;
            } else {
                // A beat between two leading ones is placed in proportion to time: at tick 240
                // between 0 (x 0) and 480 (x 20) it stands at 10. After the last one the bar end
                // and the content width serve as the right neighbour; before the first one it
                // stays at 0.
                const auto after = primary.upper_bound(beat->start);
                if (after != primary.begin()) {
                    const auto before = std::prev(after);
                    const int afterTick = after == primary.end() ? barEnd : after->first;
                    const double afterX = after == primary.end() ? w : after->second;
                    // Keeps the division valid when the last leading beat starts at or past the
                    // bar end.
                    int span = afterTick - before->first;
                    if (span < 2)
                        span = 1;
                    const double fraction =
                        std::clamp((beat->start - before->first) / static_cast<double>(span), 0.0, 1.0);
                    pos = before->second + fraction * (afterX - before->second);
                }
            }
            positions[beat->start] = pos;
            // The other voice's last beat may need more room than the leading voice leaves, so the
            // content grows to hold its full width.
            result.contentWidth = std::max(result.contentWidth, pos + width(beat->ticks));
        }
        // A bar without sounding beats still gets one position, because avoidCollisions reads the
        // last column unconditionally.
        if (soundingBeats.empty())
            positions[measure.start] = 0.0;
        if (hasCursor) {
            const auto at = positions.find(cursor.start);
            // Keeps at least 15 units after the cursor.
            if (at != positions.end())
                result.contentWidth = std::max(result.contentWidth, at->second + 15);
        }
    }

    // How far a first-voice beat's heads step right of the second voice's heads they meet at the same tick.
    double voiceShift(const Beat& beat)
    {
        if (!twoVoices)
            return 0.0;
        const Beat* beside = secondVoiceBeside(track, measure, beat, layoutStaffSpace, inputs.transposition);
        if (beside == nullptr)
            return 0.0;
        return stepAsideWidth(track, measure, *beside, inputs.transposition,
                              [&](int code, bool diamond, int value) { return metrics.head(code, diamond, value); });
    }

    // How much further left than usual a beat's grace notes stand: as far as the heads of their chord reach left of
    // the column in the notation, where painting moves the graces clear of those heads.
    double graceReach(const Beat& beat)
    {
        if (!inputs.notation)
            return 0.0;
        const bool up = stemGeometry(track, measure, beat, 0, layoutStaffSpace, inputs.transposition).up;
        return headsLeftOfColumn(track, measure, beat, up, layoutStaffSpace, inputs.transposition,
                                 [&](int code, bool diamond, int value) { return metrics.head(code, diamond, value); });
    }

    // Accidentals of the notes starting at one tick, in both voices, stand in columns left of the leftmost head
    // (a displaced second is pushed aside by its width, a first voice stepping aside by its shift).
    void accidentalRoom()
    {
        // Signs are decided tick by tick across both voices, so a sign in one voice also holds for
        // the other.
        std::vector<const Beat*> ordered = soundingBeats;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Beat* a, const Beat* b) { return a->start < b->start; });
        // The alteration last written on each staff step in this bar. It starts empty, so the key
        // decides for the first note. Octaves are different steps and are remembered separately.
        std::map<int, int> memory;
        const int key = measure.keyAccidentals;
        const int shownKey = writtenKey(track, key);
        std::vector<std::pair<double, int>> needed;  // height and alteration of each sign of a tick, in memory order
        struct Placed {
            const Note* note;
            double y;
            StaffPosition position;
        };
        std::vector<Placed> notes;
        for (std::size_t first = 0; first < ordered.size();) {
            const int tick = ordered[first]->start;
            std::size_t end = first;
            while (end < ordered.size() && ordered[end]->start == tick)
                ++end;
            // The leftmost head edge at this tick, never right of the column.
            double headLeft = 0.0;
            needed.clear();
            for (std::size_t b = first; b < end; ++b) {
                const Beat* beat = ordered[b];
                if (beat->notes.empty())
                    continue;
                notes.clear();
                double sum = 0.0;
                for (const Note& note : beat->notes) {
                    const StaffPosition position = noteStaffPosition(track, note, key, inputs.transposition);
                    // One diatonic step is half a staff space, and higher steps give smaller y.
                    const double y = (19.0 - (track.clefTranspose + position.step) / 2.0) * layoutStaffSpace;
                    notes.push_back({&note, y, position});
                    sum += y;
                }
                // Sorting from top to bottom lets the loop below find seconds by comparing
                // neighbours only.
                std::stable_sort(notes.begin(), notes.end(),
                                 [](const Placed& a, const Placed& b) { return a.y < b.y; });
                // The stem direction decides to which side a displaced head goes. An explicit
                // direction wins, then the voice, then the average height: heads on average at or
                // below the middle line take an up stem.
                bool up = true;
                if (beat->beamDirection != 0)
                    up = beat->beamDirection == 1;
                else if (twoVoices)
                    up = beat->voice == 0;
                else
                    up = sum / static_cast<double>(notes.size()) >= middleLine;

                const double stepAside = voiceShift(*beat);
                bool displaced = false;
                for (std::size_t i = 0; i < notes.size(); ++i) {
                    const QRectF box = metrics.head(noteheadCode(notes[i].position, beat->durationValue),
                                                    notes[i].note->harmonicType != 0, beat->durationValue);
                    // Heads too close to their neighbour alternate sides, so in a cluster of three
                    // only the middle one is displaced. A wider gap starts again on the normal
                    // side. Only down stems displace to the left and so push the signs further
                    // out.
                    if (i > 0)
                        displaced = notes[i].y - notes[i - 1].y <= headOverlap ? !displaced : false;
                    const double shift = displaced ? (up ? box.width() : -box.width()) : 0.0;
                    headLeft = std::min(headLeft, box.left() + shift + stepAside);
                }
                for (const Placed& placed : notes) {
                    // A note written as a tie shows no sign, and it leaves the memory untouched,
                    // so a later struck note of that pitch is still judged by what was really
                    // drawn.
                    if (isWrittenAsTie(track, *placed.note, inputs.struckTies))
                        continue;
                    // The double modulo keeps the scale degree in 0..6 for negative steps as well.
                    // With no signs in the key, a first F sharp is noted and remembered, a second
                    // needs nothing, and an F natural after it needs a sign again.
                    const int step = placed.position.step;
                    const auto remembered = memory.find(step);
                    const int inForce = remembered != memory.end() ? remembered->second
                                                                   : keyAccidental(((step % 7) + 7) % 7, shownKey);
                    if (placed.position.alteration == inForce)
                        continue;
                    memory[step] = placed.position.alteration;
                    needed.emplace_back(placed.y, placed.position.alteration);
                }
            }
            // Moves on before the test below, which would otherwise repeat a tick without signs
            // forever.
            first = end;
            if (needed.empty())
                continue;
            // The memory needed the beats' order; stacking gets the signs from top to bottom.
            std::stable_sort(needed.begin(), needed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            signs.clear();
            for (const auto& [y, alteration] : needed)
                signs.push_back({y, metrics.accidental(alteration)});
            // The signs start 1.5 units left of the leftmost head. Only the leftmost edge of the
            // stack is kept, as the left reach of this tick's column.
            const std::vector<double> origins = stackChordSigns(signs, headLeft - 1.5);
            double left = 0.0;
            for (std::size_t i = 0; i < signs.size(); ++i)
                left = std::min(left, origins[i] + signs[i].box.left());
            accidentalLeft[tick] = left;
        }
    }

    // Walks the columns from left to right and gives each gap the larger of its nominal width and
    // what the ink on both sides needs, with short gaps allowed to close up. It then sets the room
    // after the last column and the start of the content.
    void avoidCollisions()
    {
        std::vector<Column> columns;
        for (const auto& [tick, x] : result.positions) {
            Column column;
            column.tick = tick;
            column.x = x;
            for (const Beat* beat : soundingBeats)
                if (beat->start == tick)
                    column.beats.push_back(beat);
            columns.push_back(std::move(column));
        }
        const double P = scale.progressive;
        double firstLeft = 0.0;
        double firstGraceReach = 0.0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Column& column = columns[i];
            // Single-digit plain notes may stand closer when the spacing is below 72 percent or
            // so: at 50 the compaction of 0.6 narrows the reserve from 7 and -8 to 6.1 and -6.8.
            const bool simple = std::all_of(column.beats.begin(), column.beats.end(), [](const Beat* beat) {
                return plainBeat(*beat) && beat->notes.front().fret >= 0 && beat->notes.front().fret <= 9;
            });
            const double c = simple ? scale.compaction : 0.0;
            double right = 7 - 1.5 * c;
            double left = 2 * c - 8;
            for (const Beat* beat : column.beats) {
                if (beat->strokeDirection != 0)
                    left = std::min(left, -10.5);
                if (beat->pickStroke != 0) {
                    left = std::min(left, -15.0);
                    right = std::max(right, 15.0);
                }
                for (const Note& note : beat->notes)
                    if (note.fret >= 10)
                        right = std::max(right, 9.0);
                // Grace notes stand left of the beat and need 19 units, plus what the chord's own
                // heads push them out.
                if (hasGraceNote(*beat)) {
                    const double reach = graceReach(*beat);
                    left = std::min(left, -19.0 - reach);
                    if (i == 0)
                        firstGraceReach = std::max(firstGraceReach, reach);
                }
            }
            double aside = 0.0;
            // Heads that step aside for the second voice reach further right, so the shift is
            // added to both right edges.
            for (const Beat* beat : column.beats)
                aside = std::max(aside, voiceShift(*beat));
            right += aside;
            double rightUsed = right;
            double leftUsed = left;
            // Only short plain notes are measured; marks such as strokes, slides or graces keep
            // the full reserve. With progressive 0 nothing is crowded, so measuring is skipped.
            const bool measurable =
                P > 0 && std::all_of(column.beats.begin(), column.beats.end(), [](const Beat* beat) {
                    return beat->ticks < 480 && plainBeat(*beat) && beat->notes.front().fret >= 0;
                });
            if (measurable) {
                double rm = 0.0;
                double lm = 0.0;
                for (const Beat* beat : column.beats) {
                    const Note& note = beat->notes.front();
                    const QRectF label = metrics.fretLabel(note.fret);
                    rm = std::max(rm, label.right() + 0.65);
                    lm = std::min(lm, label.left() - 0.65);
                    if (inputs.notation) {
                        const StaffPosition position =
                            noteStaffPosition(track, note, measure.keyAccidentals, inputs.transposition);
                        const double y = (19.0 - (track.clefTranspose + position.step) / 2.0) * layoutStaffSpace;
                        const QRectF head = metrics.head(noteheadCode(position, beat->durationValue), false,
                                                         beat->durationValue);
                        // Ledger lines stick out past the head, so notes off the staff get 2 units
                        // more on each side.
                        const double g = (y >= ledgerBelow || y <= ledgerAbove) ? 2.65 : 0.65;
                        rm = std::max(rm, head.left() + head.width() + g);
                        lm = std::min(lm, head.left() - g);
                    }
                }
                rightUsed = rm + aside;
                leftUsed = lm;
            }
            // Signs widen both left edges, so even the tightest gap leaves them room.
            const auto accidental = accidentalLeft.find(column.tick);
            if (accidental != accidentalLeft.end()) {
                left = std::min(left, accidental->second);
                leftUsed = std::min(leftUsed, accidental->second);
            }
            column.right = right;
            column.rightUsed = rightUsed;
            if (i == 0) {
                // Graces moved left of their chord would reach into the clef, key and time signature, which stand
                // a fixed room before the content: the first beat moves right by as much instead.
                column.newX = column.x + firstGraceReach;
                // The shift of the first column cancels the extra reach of its graces, leaving the
                // usual 19 units to be covered by contentStart below.
                firstLeft = std::min(leftUsed, left) + firstGraceReach;
                continue;
            }
            const Column& prev = columns[i - 1];
            const double nominal = column.x - prev.x;
            const int t = weighedTicks(prev.tick, column.tick - prev.tick, result.dottedTuplets);
            const double weight = crowdingWeight(t, P);
            // With default spacing two plain notes need 7.05 + 7 + 8 = 22.05 units, so any nominal
            // gap below that is raised to it.
            const double wanted = std::max(nominal, scale.pad + prev.right - left);
            const double tight = std::max(prev.rightUsed - leftUsed + 0.75, 0.75);
            // The weight blends between the tightest gap the ink allows and the wanted one: wanted
            // 22.05, tight 12 and weight 2/3 give 18.7. At weight 1 the wanted gap is taken alone,
            // even if tight is larger.
            const double gap = weight == 1 ? wanted : tight + std::max(wanted - tight, 0.0) * weight;
            // Building on the previous new position passes every push on to all later columns.
            column.newX = prev.newX + gap;
        }

        const Column& last = columns.back();
        const int remaining = barEnd - last.tick;
        const double weight = crowdingWeight(weighedTicks(last.tick, remaining, result.dottedTuplets), P);
        const double trail = std::max(result.contentWidth - last.x, 0.0);
        const double r = std::max(last.rightUsed + 2, 2.0);
        // The room after the last column follows the same blend, between the ink's reach plus 2
        // and the nominal rest of the bar.
        double tail = weight == 1 ? trail : r + std::max(trail - r, 0.0) * weight;
        if (P > 0) {
            tail = std::max(tail, r);
            // A long last gap gives up half of its spare room, up to the limit: tail 40 with r 9
            // at progressive 1 loses 12.28, not 15.5. A bar with a single column keeps its tail.
            if (remaining >= 480 && columns.size() >= 2)
                tail -= std::min(P, 1.0) * std::min(std::max(tail - r, 0.0) / 2, trailingTrimLimit);
        }
        result.contentWidth = last.newX + tail;

        // The first column's ink must stay at least 4 units inside the bar. Graces reaching to -19
        // require a contentStart of 23; the fixed width grows by the same amount, because it
        // includes contentStart.
        if (result.contentStart < 4 - firstLeft) {
            result.fixedWidth += (4 - firstLeft) - result.contentStart;
            result.contentStart = 4 - firstLeft;
        }
        for (const Column& column : columns)
            result.positions[column.tick] = column.newX;
    }

    static double extraNeed(const Beat& beat)
    {
        // Marks on one beat share the room, so the largest need counts and not the sum: a bend
        // with a harmonic takes 25, not 33.
        double need = 0.0;
        const bool bend = !beat.tremoloBar.empty() ||
                          std::any_of(beat.notes.begin(), beat.notes.end(),
                                      [](const Note& note) { return !note.bend.empty(); });
        if (bend)
            need = std::max(need, 25.0);
        if (std::any_of(beat.notes.begin(), beat.notes.end(), [](const Note& note) { return note.trillFret != -1; }))
            need = std::max(need, 22.0);
        if (std::any_of(beat.notes.begin(), beat.notes.end(),
                        [](const Note& note) { return note.harmonicType != 0; }))
            need = std::max(need, 8.0);
        if (beat.wahValue != -1 || beat.wahDisplay)
            need = std::max(need, beat.wahDisplay || beat.wahValue == -2 ? 60.0 : 12.0);
        return need;
    }

    void extraRoom()
    {
        auto& positions = result.positions;
        // A copy of the positions before this pass, so that gaps are measured without the shifts
        // already handed out.
        std::vector<std::pair<int, double>> before(positions.begin(), positions.end());
        double shift = 0.0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const int tick = before[i].first;
            // A beat moves by what earlier beats needed; its own need only pushes the beats after
            // it.
            positions[tick] = before[i].second + shift;
            double need = 0.0;
            for (const Beat* beat : soundingBeats)
                if (beat->start == tick)
                    need = std::max(need, extraNeed(*beat));
            // A syllable or a chord name under or over the beat stays clear of the next beat's.
            double text = 0.0;
            if (inputs.lyricWidths != nullptr) {
                const auto lyric = inputs.lyricWidths->find(tick);
                if (lyric != inputs.lyricWidths->end())
                    text = lyric->second;
            }
            if (inputs.chordNames)
                for (const Beat* beat : beats)
                    if (beat->start == tick && !beat->chordName.empty())
                        text = std::max(text, chordNameWidth(beat->chordName));
            if (text > 0.0) {
                const double next = i + 1 < before.size() ? before[i + 1].second : result.contentWidth;
                // Only the shortfall is added: text 30 wide over a gap of 20 needs 30 + 6 - 20 =
                // 16 more, and text that fits adds nothing.
                need = std::max(need, text + 6 - (next - before[i].second));
            }
            shift += need;
        }
        // The need of the last beat has no later beat to push and ends up here, as a wider
        // content.
        result.contentWidth += shift;
    }

    void diagramRoom()
    {
        // The width grows with the strings: six give 16 + 5 * 1.5 mm, about 44.3 units.
        const double diagramWidth = 16 + (track.stringCount - 1) * 1.25 * 1.2 * millimetre;
        double shift = 0.0;
        // Far enough left that the first diagram is never pushed.
        double last = -1000000000.0;
        for (auto& [tick, x] : result.positions) {
            x += shift;
            const bool diagram = std::any_of(beats.begin(), beats.end(), [tick = tick](const Beat* beat) {
                // is_object is tested first because value can only be asked of an object.
                return beat->start == tick && beat->chord.is_object() && beat->chord.value("newFormat", false);
            });
            if (!diagram)
                continue;
            if (x - last < diagramWidth) {
                // Diagrams are compared with the last beat that carried one, so beats without a
                // diagram in between count as room. The missing width moves this beat and all
                // after it.
                shift += diagramWidth - (x - last);
                x = last + diagramWidth;
            }
            last = x;
        }
        result.contentWidth += shift;
    }

    const Track& track;
    const Measure& measure;
    int barIndex;
    const SpacingInputs& inputs;
    const Scale& scale;
    Metrics& metrics;
    // Computed from measure in the constructor, so it must stay declared after it.
    int barEnd;

    Beat cursor;
    bool hasCursor = false;
    std::vector<const Beat*> beats;
    std::vector<const Beat*> soundingBeats;
    std::set<std::pair<int, int>> tuplets;
    // Tick to the left edge of its accidentals; ticks without signs have no entry.
    std::map<int, double> accidentalLeft;
    std::vector<ChordSign> signs;
    bool twoVoices = false;  // a beat of the second voice sounds in the bar
    int shortest = 960;
    double base = 0.0;
    BarSpacing result;
};

}

BarSpacing spaceBar(const Track& track, int bar, const SpacingInputs& inputs)
{
    const Scale scale = scaleFor(inputs);
    Metrics metrics(inputs.musicFont);
    // The scale and metrics are locals here and outlive the temporary spacer that refers to them.
    // Glyphs are measured anew on each call, so spaceTrackBars is the cheaper way for many bars.
    return BarSpacer(track, bar, inputs, scale, metrics).run();
}

BarSpacing nominalSpacing(const Track& track, int bar, const SpacingInputs& inputs)
{
    const Scale scale = scaleFor(inputs);
    Metrics metrics(inputs.musicFont);
    return BarSpacer(track, bar, inputs, scale, metrics).nominal();
}

void spaceTrackBars(const Track& track, const SpacingInputs& inputs, SpacingCache& cache)
{
    const int s = std::clamp(inputs.spacing, 50, 200);
    const int p = std::clamp(inputs.progressive, 0, 300);
    // The clamped values are compared, so spacing 200 and 250 share their entries. Only these two
    // settings are checked: after a change of the font, notation, transposition, lyrics or the
    // bars themselves, the caller must reset the valid flags.
    if (cache.spacing != s || cache.progressive != p) {
        cache.bars.clear();
        cache.valid.clear();
        cache.spacing = s;
        cache.progressive = p;
    }
    const std::size_t count = track.measures.size();
    // When the number of bars changes, entries may no longer belong to their index, so every bar
    // is spaced again.
    if (cache.bars.size() != count || cache.valid.size() != count) {
        cache.bars.resize(count);
        cache.valid.assign(count, 0);
    }
    const Scale scale = scaleFor(inputs);
    Metrics metrics(inputs.musicFont);
    for (std::size_t bar = 0; bar < count; ++bar) {
        if (cache.valid[bar] != 0)
            continue;
        cache.bars[bar] = BarSpacer(track, static_cast<int>(bar), inputs, scale, metrics).run();
        // Set only after the bar was spaced, so an exception leaves it marked for another try.
        cache.valid[bar] = 1;
    }
}

// Gives all gaps in a run of equal tuplet beats the width of the widest, then moves what follows
// by the growth. Gaps of 10, 14 and 10 become 14 each, and everything after them shifts by 8.
void equalizeTupletSpacing(std::map<int, double>& positions, double& contentEnd,
                           const std::set<std::pair<int, int>>& tuplets)
{
    if (tuplets.empty() || positions.size() < 2)
        return;
    // Widths are read from this copy while the map is rewritten through the pointers below, which
    // stay valid because no entry is added or removed.
    std::vector<std::pair<int, double>> original(positions.begin(), positions.end());
    std::vector<double*> placed;
    for (auto& entry : positions)
        placed.push_back(&entry.second);

    double shift = 0.0;
    std::size_t q = 0;
    while (q + 1 < original.size()) {
        const int d = original[q + 1].first - original[q].first;
        // A gap counts only if a tuplet beat starts there and lasts exactly to the next position.
        // Other gaps keep their width, and their right end just takes the shift so far.
        if (!tuplets.count({original[q].first, d})) {
            *placed[q + 1] += shift;
            ++q;
            continue;
        }
        std::size_t last = q + 1;
        // The run goes on across tuplet borders as long as the beats have the same length, so two
        // triplets in a row are evened together.
        while (last + 1 < original.size() && original[last + 1].first - original[last].first == d &&
               tuplets.count({original[last].first, d}))
            ++last;
        double widest = 0.0;
        for (std::size_t j = q; j < last; ++j)
            widest = std::max(widest, original[j + 1].second - original[j].second);
        for (std::size_t j = q + 1; j <= last; ++j)
            *placed[j] = *placed[q] + static_cast<double>(j - q) * widest;
        // The run's last position already contains earlier shifts, so this replaces the old shift
        // instead of adding to it.
        shift = *placed[last] - original[last].second;
        // The last position starts the next gap, so a run of another length can follow directly.
        q = last;
    }
    // The final tuplet beat has no position after it, so its room up to the end keeps its width
    // and only moves along.
    contentEnd += shift;
}

}
