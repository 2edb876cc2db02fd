// The other voice's heads, accidentals and rests as boxes, and beams moved off them by growing their stems.
#include "view/voice_beams.h"

#include "view/accidental_columns.h"
#include "view/accidental_signs.h"
#include "view/beams.h"
#include "view/glyph_shapes.h"
#include "view/music_glyphs.h"
#include "view/staff_position.h"
#include "view/stems.h"
#include "view/voice_placement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk::engraving {
namespace {

// Ledger lines reach this far past a head on either side.
constexpr double ledgerReach = 2.0;
// A beam bar's thickness, and how far each further level lies toward the heads.
constexpr double beamThickness = 3.0;
// Together with beamThickness this gives a beam of n levels a depth of 3 + 5 * (n - 1): 3 for one
// level, 8 for two, 13 for three.
constexpr double beamLevelStep = 5.0;

// x and y place the glyph's origin, so box has to be translated by them before it is compared with
// other ink. note points into the measured beat and must not outlive it.
struct Head {
    const Note* note = nullptr;
    double y = 0;
    double x = 0;
    StaffPosition position;
    QRectF box;  // the glyph's box around its origin
};

// A start tick without an entry in positions falls back to contentStart, so the beat is still
// measured instead of failing.
double columnOf(const MeasureBox& box, const Beat& beat)
{
    const auto found = box.positions.find(beat.start);
    return found != box.positions.end() ? found->second : box.contentStart;
}

// The x where a beat's heads stand: its column, or right of the second voice's heads it meets.
double headsX(const Track& track, const Measure& bar, const MeasureBox& box, const Beat& beat, double staffSpace,
              int transposition, const VoiceGlyphs& glyphs)
{
    const double x = columnOf(box, beat);
    const Beat* beside = secondVoiceBeside(track, bar, beat, staffSpace, transposition);
    return beside == nullptr ? x : x + stepAsideWidth(track, bar, *beside, transposition, glyphs.head);
}

// The direction in the map wins; a beat without an entry there has its direction worked out by
// stemGeometry, of whose result only up is used.
bool stemUpOf(const Track& track, const Measure& bar, const Beat& beat, const std::map<const Beat*, Stem>& stems,
              double staffSpace, int transposition)
{
    const auto found = stems.find(&beat);
    return found != stems.end() ? found->second.up : stemGeometry(track, bar, beat, 0, staffSpace, transposition).up;
}

// The beat's written heads top to bottom, a head within 0.6 spaces of the one above in the other column.
std::vector<Head> headsOf(const Track& track, const Measure& bar, const Beat& beat, double x, bool up,
                          double staffSpace, int transposition, const VoiceGlyphs& glyphs)
{
    std::vector<Head> heads;
    for (const Note& note : beat.notes) {
        if (isUnwrittenNote(beat, note))
            continue;
        Head head;
        head.note = &note;
        head.position = noteStaffPosition(track, note, bar.keyAccidentals, transposition);
        // y runs downwards from the staff top, half a space per step. With a staffSpace of 10 and
        // no clefTranspose, step 38 gives 0, step 37 gives 5 and step 30 gives 40.
        head.y = (19.0 - (head.position.step + track.clefTranspose) / 2.0) * staffSpace;
        head.x = x;
        head.box = glyphs.head(noteheadCode(head.position, beat.durationValue), note.harmonicType != 0,
                               beat.durationValue);
        heads.push_back(head);
    }
    // The column pass below compares a head only with its predecessor, so the heads must be
    // ordered by y first. Heads at the same y keep their order in the beat.
    std::stable_sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.y < b.y; });
    bool other = false;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        // In a cluster the columns alternate: with a staffSpace of 10, heads at 0, 5 and 10 stand
        // in the main, the other and again the main column. A gap above 0.6 spaces starts over in
        // the main column; the 1e-9 absorbs rounding.
        other = i > 0 && std::abs(heads[i].y - heads[i - 1].y) <= 0.6 * staffSpace + 1e-9 ? !other : false;
        if (other)
            heads[i].x += up ? heads[i].box.width() : -heads[i].box.width();
    }
    return heads;
}

}

// Walks the bar tick by tick and collects the heads of both voices at a tick before placing their
// accidentals, since these share one stack. The result holds both voices' ink; a caller tells them
// apart by beat->voice. The beat pointers refer to bar.beats, so bar must outlive the result.
std::vector<VoiceInk> voiceInk(const Track& track, const Measure& bar, const MeasureBox& box,
                               const std::map<const Beat*, Stem>& stems, double staffSpace, int transposition,
                               const VoiceGlyphs& glyphs, const StruckTies& struck)
{
    std::vector<VoiceInk> ink;
    std::vector<const Beat*> beats;
    for (const Beat& beat : bar.beats)
        if (beat.status != 0)
            beats.push_back(&beat);
    // The tick loop needs beats with equal starts side by side. Stability keeps beats of one tick
    // in bar order, which decides which of them writes an accidental first.
    std::stable_sort(beats.begin(), beats.end(), [](const Beat* a, const Beat* b) { return a->start < b->start; });

    // Accidentals are remembered through the bar in the order painting writes them: tick by tick, beat by beat,
    // note by note from the top.
    std::map<int, int> memory;
    const int key = writtenKey(track, bar.keyAccidentals);
    std::vector<std::pair<const Beat*, Head>> tickHeads;
    std::vector<std::pair<const Beat*, Head>> written;
    std::vector<ChordSign> signs;
    for (std::size_t first = 0; first < beats.size();) {
        const int tick = beats[first]->start;
        tickHeads.clear();
        // This loop advances first, so the outer loop has no increment of its own. It takes at
        // least one beat, because tick was read from beats[first].
        for (; first < beats.size() && beats[first]->start == tick; ++first) {
            const Beat& beat = *beats[first];
            const double column = columnOf(box, beat);
            // A beat without notes is measured as a rest at its plain column. It adds nothing to
            // tickHeads and so does not push accidentals to the left.
            if (beat.notes.empty()) {
                const QRectF alone = glyphs.rest(beat.durationValue);
                const double shift =
                    restShift(track, bar, beat, alone.top(), alone.bottom(), staffSpace, transposition);
                ink.push_back({&beat, alone.translated(column, shift)});
                continue;
            }
            const bool up = stemUpOf(track, bar, beat, stems, staffSpace, transposition);
            const double x = headsX(track, bar, box, beat, staffSpace, transposition, glyphs);
            for (const Head& head : headsOf(track, bar, beat, x, up, staffSpace, transposition, glyphs)) {
                QRectF reach = head.box.translated(head.x, head.y).adjusted(-ledgerReach, 0, ledgerReach, 0);
                // The dot's edge lies 4.4 right of the head, past the 2.0 of ledger reach, so it
                // sets the right side of a dotted head's box.
                if (beat.isDotted)
                    reach.setRight(std::max(reach.right(), head.x + head.box.right() + 3 + 1.4));
                ink.push_back({&beat, reach});
                tickHeads.emplace_back(&beat, head);
            }
        }
        // Percussion tracks get no sign boxes. The test for an empty tick also guards the front()
        // call below when only rests start here.
        if (track.isPercussionTrack || tickHeads.empty())
            continue;
        double leftmost = tickHeads.front().second.x + tickHeads.front().second.box.left();
        written.clear();
        for (const auto& [beat, head] : tickHeads) {
            // Taken before the continue below, so that heads without an accidental count too and
            // the signs stand left of the whole tick. The bare head box is used, not the one
            // widened for ledger lines.
            leftmost = std::min(leftmost, head.x + head.box.left());
            const int step = head.position.step;
            const auto remembered = memory.find(step);
            // Memory is kept per step, so a sign in one octave leaves the others alone, while the
            // key applies to a step in any octave. The double modulo keeps negative steps in 0 to
            // 6: step -1 becomes 6.
            const int inForce = remembered != memory.end() ? remembered->second
                                                           : keyAccidental(((step % 7) + 7) % 7, key);
            // A head skipped here leaves memory unchanged, so later notes on its step are judged
            // by what was in force before it.
            if (isWrittenAsTie(track, *head.note, &struck) || head.position.alteration == inForce)
                continue;
            memory[step] = head.position.alteration;
            written.emplace_back(beat, head);
        }
        // The heads arrive beat by beat, so those of two voices may be interleaved; the stack gets
        // them from top to bottom. From here on written, signs and xs share one index.
        std::stable_sort(written.begin(), written.end(),
                         [](const auto& a, const auto& b) { return a.second.y < b.second.y; });
        signs.clear();
        for (const auto& [beat, head] : written)
            signs.push_back({head.y, glyphs.sign(head.position.alteration)});
        const std::vector<double> xs = stackChordSigns(signs, leftmost - 1.5);
        for (std::size_t k = 0; k < written.size(); ++k)
            ink.push_back({written[k].first, signs[k].box.translated(xs[k], signs[k].y)});
    }
    return ink;
}

// Works in three passes: drop groups that cannot be moved, drop those a rough bound shows to be
// clear, then measure the rest against the exact ink. Only tips change, never directions.
void clearOtherVoice(std::map<const Beat*, Stem>& stems, const Track& track, const Measure& bar,
                     const MeasureBox& box, double staffSpace, int transposition, const VoiceGlyphs& glyphs,
                     const StruckTies& struck)
{
    if (!hasSecondVoice(bar))
        return;
    BeatGroups groups = beamGroups(bar);
    // A single beat has no beam to move. Groups with a beat missing from stems must go as well,
    // because the at() calls below throw on an absent key.
    std::erase_if(groups, [&](const std::vector<const Beat*>& group) {
        return group.size() < 2 ||
               std::any_of(group.begin(), group.end(), [&](const Beat* beat) { return stems.count(beat) == 0; });
    });
    // Where each voice's ink can reach at most: two spaces beyond its notes (a head, a flat), and its rests.
    // A beam that stays beyond that from the other voice keeps its stems without measuring the ink in detail.
    std::array<double, 2> highest{1e9, 1e9};
    // A voice without ink keeps these limits, so the rough test below finds the opposite beams
    // clear and drops them.
    std::array<double, 2> lowest{-1e9, -1e9};
    for (const Beat& beat : bar.beats) {
        if (beat.status == 0 || (beat.voice != 0 && beat.voice != 1))
            continue;
        const auto v = static_cast<std::size_t>(beat.voice);
        if (beat.notes.empty()) {
            const QRectF alone = glyphs.rest(beat.durationValue);
            const double shift = restShift(track, bar, beat, alone.top(), alone.bottom(), staffSpace, transposition);
            highest[v] = std::min(highest[v], alone.top() + shift);
            lowest[v] = std::max(lowest[v], alone.bottom() + shift);
        }
        for (const Note& note : beat.notes) {
            // Unwritten notes are counted here too; that can only widen the bound and cause a
            // detailed measurement, not hide a collision.
            const double y = noteStaffY(track, note, bar.keyAccidentals, staffSpace, transposition);
            highest[v] = std::min(highest[v], y - 2 * staffSpace);
            lowest[v] = std::max(lowest[v], y + 2 * staffSpace);
        }
    }
    // Further levels lie toward the heads, so the critical edge is tip + depth for up stems. With
    // highest at 10, a one-level beam with its tip at 4 reaches 7, and 7 + 2 fits: the group is
    // dropped. A tip at 6 gives 11 and is measured in detail.
    std::erase_if(groups, [&](const std::vector<const Beat*>& group) {
        const bool up = stems.at(group.front()).up;
        const std::size_t other = group.front()->voice == 0 ? 1 : 0;
        double reach = up ? -1e9 : 1e9;
        for (const Beat* beat : group) {
            const double depth = beamThickness + beamLevelStep * (beamLevel(beat->durationValue) - 1);
            const double tip = stems.at(beat).tip;
            reach = up ? std::max(reach, tip + depth) : std::min(reach, tip - depth);
        }
        return up ? reach + otherVoiceBeamGap <= highest[other] : reach - otherVoiceBeamGap >= lowest[other];
    });
    if (groups.empty())
        return;
    // Measured once for all groups. This stays valid while tips move below, because the ink
    // depends on stem directions and not on stem lengths.
    const std::vector<VoiceInk> ink = voiceInk(track, bar, box, stems, staffSpace, transposition, glyphs, struck);
    for (const std::vector<const Beat*>& group : groups) {
        const bool up = stems.at(group.front()).up;
        const int voice = group.front()->voice;
        // The beam as drawn: from stem to stem, each stem on the right (up) or left (down) edge of its head.
        std::vector<QPointF> tips;
        int levels = 1;
        for (const Beat* beat : group) {
            // The first note's head stands for the whole chord when the stem's x is found, so each
            // grouped beat must have at least one note.
            const Note& first = beat->notes.front();
            const QRectF head =
                glyphs.head(noteheadCode(noteStaffPosition(track, first, bar.keyAccidentals, transposition),
                                         beat->durationValue),
                            first.harmonicType != 0, beat->durationValue);
            const double x = headsX(track, bar, box, *beat, staffSpace, transposition, glyphs) + head.left() +
                             (up ? head.width() - 0.45 : 0.45);
            tips.emplace_back(x, stems.at(beat).tip);
            levels = std::max(levels, beamLevel(beat->durationValue));
        }
        const double depth = beamThickness + beamLevelStep * (levels - 1);
        const double left = tips.front().x();
        const double right = tips.back().x();
        // Interpolates between neighbouring tips: with tips at (0, 10) and (20, 20), x = 5 gives
        // 12.5. Tips that share an x, or run backwards, yield the left tip's y, which avoids a
        // division by zero.
        const auto tipAt = [&](double x) {
            for (std::size_t i = 1; i < tips.size(); ++i)
                if (x <= tips[i].x() || i + 1 == tips.size()) {
                    const QPointF a = tips[i - 1];
                    const QPointF b = tips[i];
                    return b.x() - a.x() <= 0 ? a.y() : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
                }
            return tips.front().y();
        };
        double shift = 0;
        for (const VoiceInk& item : ink) {
            if (item.beat->voice == voice || item.box.right() < left - 0.425 || item.box.left() > right + 0.425)
                continue;
            // Ink that sticks out past the beam, or lies just beside it, is tested at the nearest
            // beam end.
            const double from = std::clamp(item.box.left(), left, right);
            const double to = std::clamp(item.box.right(), left, right);
            // The beam line is straight between tips, so its extremes over the ink lie at the
            // ink's edges or at a tip between them; no other x needs testing.
            std::vector<double> xs{from, to};
            for (const QPointF& tip : tips)
                if (tip.x() > from && tip.x() < to)
                    xs.push_back(tip.x());
            for (const double x : xs) {
                const double tip = tipAt(x);
                // For up stems with a tip at 20, depth 3, gap 2 and ink top at 22, the shift is 3:
                // the tip moves to 17 and the beam's lower edge to 20, just 2 above the ink.
                shift = std::max(shift, up ? tip + depth + otherVoiceBeamGap - item.box.top()
                                           : item.box.bottom() - (tip - depth - otherVoiceBeamGap));
            }
        }
        if (shift <= 0)
            continue;
        // One shared shift, the largest found, keeps the slope. y grows downwards, so up stems
        // grow by subtracting.
        for (const Beat* beat : group)
            stems.at(beat).tip += up ? -shift : shift;
    }
}

// The functions hold their own copies of family and staffSpace, so the result may outlive the
// arguments. Each call fetches the glyph anew, without a cache here.
VoiceGlyphs voiceGlyphsOf(const QString& family, double staffSpace)
{
    VoiceGlyphs glyphs;
    glyphs.head = [family](int code, bool diamond, int durationValue) {
        return noteheadOutline(family, code, diamond, durationValue).box;
    };
    glyphs.sign = [family](int alteration) {
        return accidentalOutline(family, alteration, noteAccidentalSize).boundingRect();
    };
    glyphs.rest = [family, staffSpace](int durationValue) { return restBox(family, durationValue, staffSpace); };
    return glyphs;
}

}
