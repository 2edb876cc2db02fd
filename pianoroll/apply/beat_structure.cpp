// Working copies of bars and the beat operations of the piano roll's note edits.
#include "pianoroll/apply/beat_structure.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"

#include <algorithm>

namespace tesk::pianoRoll {

using editing::enumOr;
using editing::integerOr;
using editing::memberOf;

namespace {

// Values of a beat's status: only beats with a status other than empty take part in the rhythm.
constexpr int emptyStatus = 0;
constexpr int playedStatus = 1;
constexpr int restStatusValue = 2;
constexpr int normalType = 1;
constexpr int tiedType = 2;
// A beat that already holds this many notes takes no further tied note.
constexpr int fullBeatNotes = 16;
// Bounds the loops that lay one tied piece per pass; a note that needs more passes is refused.
constexpr int tiePassLimit = 4096;

int beatStart(const Json& beat)
{
    // The clamp comes before the narrowing to int, and a beat without a start reads as tick 0.
    return static_cast<int>(std::clamp<std::int64_t>(integerOr(beat, "start", 0), 0, maxTick));
}

int ticksOfDuration(const Json& duration)
{
    // At least 1, because the result is used as a divisor.
    return std::max(editing::durationTicks(duration), 1);
}

Json notesOf(const Json& beat)
{
    // Returns a copy, so changes to it do not reach the beat; absent or malformed notes read as an
    // empty list.
    const Json* notes = memberOf(beat, "notes");
    return notes != nullptr && notes->is_array() ? *notes : Json::array();
}

// Tells whether a rest can be replaced without losing notes, text, a chord or a mix change.
// tieIntoRests swallows only such rests, and the first other beat ends its run.
bool isPlainRest(const Json& beat)
{
    if (editing::beatStatus(beat) != restStatusValue)
        return false;
    const Json* notes = memberOf(beat, "notes");
    if (notes != nullptr && !notes->is_null() && !(notes->is_array() && notes->empty()))
        return false;
    const Json* text = memberOf(beat, "text");
    if (text != nullptr && !text->is_null())
        return false;
    const Json* effect = memberOf(beat, "effect");
    if (effect == nullptr)
        return true;
    const Json* chord = memberOf(*effect, "chord");
    const Json* mix = memberOf(*effect, "mixTableChange");
    return (chord == nullptr || chord->is_null()) && (mix == nullptr || mix->is_null());
}

Json tiedNoteLike(const Json& continued, double fraction)
{
    // Starts from the default note and takes over only string, value and velocity, so the effects
    // of the continued note are not repeated on its ties. The fraction is the share of its beat
    // that the piece sounds.
    Json note = editing::defaults().at("Note");
    note["string"] = integerOr(continued, "string", 0);
    note["value"] = integerOr(continued, "value", -1);
    note["velocity"] = integerOr(continued, "velocity", 95);
    note["type"]["value"] = tiedType;
    note["durationPercent"] = fraction;
    return note;
}

// The value of a beat made in a gap: the grain's value, or the longest of those values that still ends by limit.
int gapBeatValue(int grain, int room)
{
    // A grain outside the table gives 64. A value lasts 3840 / value ticks, so grain 960 means
    // value 4.
    const int clamped = std::clamp(grain, 30, 960);
    int value = 64;
    switch (clamped) {
    case 960: value = 4; break;
    case 480: value = 8; break;
    case 240: value = 16; break;
    case 120: value = 32; break;
    default: break;
    }
    if (3840 / value <= room)
        return value;
    // Reached only when the grain's own value is too long, so the first fit is shorter than the
    // grain: grain 960 with room 500 skips 4 (960 ticks) and returns 8 (480 ticks).
    for (const int shorter : {4, 8, 16, 32, 64})
        if (3840 / shorter <= room)
            return shorter;
    // Less than 60 ticks of room holds none of the values; the caller treats 0 as a refusal.
    return 0;
}

Json* beatsOf(Json& measure, int voice)
{
    return editing::voiceBeats(measure, voice);
}

}

// Copies a bar from measures on first use and hands out that same copy afterwards, so successive
// steps of one edit build on each other while measures stays unchanged. The index must lie within
// measures unless the bar is already in working.
Json& workingMeasure(WorkingMeasures& working, const Json& measures, int index)
{
    const auto found = working.find(index);
    if (found != working.end())
        return found->second;
    return working.emplace(index, measures.at(static_cast<std::size_t>(index))).first->second;
}

void removeNotes(const Json& measures, WorkingMeasures& working, int voice, const std::set<editing::NoteIndex>& notes)
{
    // Going backwards erases the higher note indices of a beat first. With notes 0 and 2 selected,
    // erasing 0 first would move note 2 to index 1.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        const auto [bar, beat, note] = *it;
        if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
            continue;
        Json* beats = beatsOf(workingMeasure(working, measures, bar), voice);
        if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
            continue;
        Json& target = (*beats)[static_cast<std::size_t>(beat)];
        Json* beatNotes = memberOf(target, "notes");
        if (beatNotes == nullptr || !beatNotes->is_array() || note < 0
            || static_cast<std::size_t>(note) >= beatNotes->size())
            continue;
        beatNotes->erase(beatNotes->begin() + note);
        // A beat that loses its last note stays in place as a rest, so the rhythm of the voice is
        // kept.
        if (beatNotes->empty())
            target["status"]["value"] = restStatusValue;
    }
}


// Makes sure a beat starts at the tick and returns its index, or -1 with the bar unchanged. It
// finds an existing beat, cuts the one sounding across the tick, or fills a gap with rests and a
// new rest beat. All work is done on a filtered copy of the list that replaces the original only
// on success. Callers must then drop older beat indices and references, as empty beats are gone
// and cuts add entries.
int beatStartingAt(Json& measure, int voice, int measureStart, int measureLength, int tick, int grain)
{
    const Json* original = beatsOf(measure, voice);
    if (original == nullptr)
        return -1;
    Json beats = Json::array();
    for (const Json& beat : *original)
        if (editing::beatStatus(beat) != emptyStatus)
            beats.push_back(beat);

    // Every successful path ends here, so the starts are stamped again whenever the list is
    // replaced.
    const auto install = [&](Json rebuilt) {
        Json& target = *beatsOf(measure, voice);
        target = std::move(rebuilt);
        editing::stampBeatStarts(measure, measureStart);
    };

    // Index of the first beat after the tick, or the list's size when there is none; the gap code
    // below inserts before it.
    std::size_t stop = beats.size();
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const int start = beatStart(beats[i]);
        const int length = writtenTicks(beats[i]);
        if (start == tick) {
            install(std::move(beats));
            return static_cast<int>(i);
        }
        if (start > tick) {
            stop = i;
            break;
        }
        // The tick lies strictly inside this beat. For a beat at 960 lasting 960 and tick 1200,
        // 240 ticks go before the cut and 720 after it; if either side cannot be written as note
        // values, nothing is changed.
        if (tick < static_cast<long long>(start) + length) {
            std::vector<Json> before;
            std::vector<Json> after;
            if (!rhythmicParts(tick - start, before) || !rhythmicParts(start + length - tick, after))
                return -1;
            int beforeTicks = 0;
            for (const Json& part : before)
                beforeTicks += ticksOfDuration(part);
            Json rebuilt = Json::array();
            for (std::size_t k = 0; k < i; ++k)
                rebuilt.push_back(std::move(beats[k]));
            // Both splitBeat calls read this beat, so it is not moved out of the list like its
            // neighbours.
            for (Json& piece : splitBeat(beats[i], before, true, 0))
                rebuilt.push_back(std::move(piece));
            // Taken after the first half is in place, so it points at the beat that starts at the
            // tick.
            const int index = static_cast<int>(rebuilt.size());
            for (Json& piece : splitBeat(beats[i], after, false, beforeTicks))
                rebuilt.push_back(std::move(piece));
            for (std::size_t k = i + 1; k < beats.size(); ++k)
                rebuilt.push_back(std::move(beats[k]));
            install(std::move(rebuilt));
            return index;
        }
    }

    // The gap runs from the latest end of the beats before it, or the bar's start, to the next
    // beat or the bar's end.
    long long gapStart = measureStart;
    for (std::size_t k = 0; k < stop; ++k)
        gapStart = std::max<long long>(gapStart, static_cast<long long>(beatStart(beats[k])) + writtenTicks(beats[k]));
    const long long limit = stop < beats.size() ? beatStart(beats[stop])
                                                : static_cast<long long>(measureStart) + measureLength;
    // Beats that end after the tick were handled in the loop, so this refuses ticks before the bar
    // or at or past its end.
    if (tick < gapStart || tick >= limit)
        return -1;
    std::vector<Json> gap;
    // The span is capped just above longestSplitSpan before it is narrowed to int.
    if (!rhythmicParts(static_cast<int>(std::min<long long>(tick - gapStart, longestSplitSpan + 1)), gap))
        return -1;
    const int value = gapBeatValue(grain, static_cast<int>(limit - tick));
    if (value == 0)
        return -1;
    // The new beat is a rest; putting a note in it is left to the caller.
    Json added = editing::restBeat(editing::defaults().at("Duration"));
    added["duration"]["value"] = value;
    Json rebuilt = Json::array();
    for (std::size_t k = 0; k < stop; ++k)
        rebuilt.push_back(std::move(beats[k]));
    for (const Json& part : gap)
        rebuilt.push_back(editing::restBeat(part));
    const int index = static_cast<int>(rebuilt.size());
    rebuilt.push_back(std::move(added));
    for (std::size_t k = stop; k < beats.size(); ++k)
        rebuilt.push_back(std::move(beats[k]));
    install(std::move(rebuilt));
    return index;
}

// Rewrites a lone, untied note's beat and the plain rests after it as one chain of tied beats of
// the wanted length. Every check comes before the first move, so false leaves the bar's contents
// as they were and spreadPlacedNote can try fitNoteToBeats instead.
bool tieIntoRests(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                  int note, int length)
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= track.measures.size() || length <= 0 || voice < 0 || voice > 1)
        return false;
    Json& measure = workingMeasure(working, measures, bar);
    Json* beats = beatsOf(measure, voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    Json& own = (*beats)[static_cast<std::size_t>(beat)];
    // The beat takes a new duration, which would change any other note in it, so the note must be
    // alone.
    const Json* notes = memberOf(own, "notes");
    if (notes == nullptr || !notes->is_array() || notes->size() != 1 || note != 0)
        return false;
    const Json& edited = (*notes)[0];
    if (enumOr(edited, "type", 0) != normalType)
        return false;
    const Measure& record = track.measures[static_cast<std::size_t>(bar)];
    const long long start = beatStart(own);
    const long long barEnd = static_cast<long long>(record.start) + record.length;
    if (start >= barEnd)
        return false;
    const long long room = barEnd - start;
    const long long span = std::min<long long>(room, length);
    std::vector<Json> parts;
    if (span > longestSplitSpan || !rhythmicParts(static_cast<int>(span), parts) || parts.empty())
        return false;
    // For a note that leaves the bar, tieAcrossBars continues from this same beat, so the part
    // inside the bar has to be a single beat.
    if (room < length && parts.size() != 1)
        return false;
    std::size_t end = static_cast<std::size_t>(beat) + 1;
    while (end < beats->size() && isPlainRest((*beats)[end]))
        ++end;
    // When the rests reach the end of the voice, the free space runs to the bar's end.
    const long long runEnd = end < beats->size() ? beatStart((*beats)[end]) : barEnd;
    if (runEnd < start + span)
        return false;
    std::vector<Json> rests;
    // Time left over is written as rests only when a beat follows, to keep that beat in place. A
    // note at 0 of length 1440 before a beat at 1920 leaves 480 ticks of rest.
    if (end < beats->size()) {
        const long long left = runEnd - start - span;
        if (left > longestSplitSpan || !rhythmicParts(static_cast<int>(left), rests))
            return false;
    }
    // Last check before the list is taken apart: the note needs a string of this track and a value
    // of at least 0.
    const std::int64_t string = integerOr(edited, "string", 0);
    if (string < 1 || string > track.stringCount || integerOr(edited, "value", -1) < 0)
        return false;

    Json rebuilt = Json::array();
    for (int k = 0; k < beat; ++k)
        rebuilt.push_back(std::move((*beats)[static_cast<std::size_t>(k)]));
    Json head = std::move(own);
    head["duration"] = parts.front();
    head["notes"][0]["durationPercent"] =
        room < length ? static_cast<double>(span) / ticksOfDuration(parts.front()) : 1.0;
    // Copied from the head, because the note references taken earlier pointed into the beat that
    // has just been moved.
    const Json continued = head["notes"][0];
    rebuilt.push_back(std::move(head));
    for (std::size_t k = 1; k < parts.size(); ++k) {
        Json piece = editing::restBeat(parts[k]);
        piece["notes"].push_back(tiedNoteLike(continued, 1.0));
        piece["status"]["value"] = playedStatus;
        rebuilt.push_back(std::move(piece));
    }
    for (const Json& part : rests)
        rebuilt.push_back(editing::restBeat(part));
    for (std::size_t k = end; k < beats->size(); ++k)
        rebuilt.push_back(std::move((*beats)[k]));
    *beats = std::move(rebuilt);
    editing::stampBeatStarts(measure, record.start);
    return true;
}

namespace {

// One tied piece of a continued note: the beat it sits in, its index there, and the ticks it covers.
struct TiedPiece {
    int beat = 0;
    int note = 0;
    long long ticks = 0;
};

// Finds a beat by its exact start, the way to locate it again after beatStartingAt has rebuilt the
// list; -1 when there is none.
int beatIndexStartingAt(const Json& measure, int voice, long long tick)
{
    const Json* beats = editing::voiceBeats(measure, voice);
    for (std::size_t i = 0; beats != nullptr && i < beats->size(); ++i)
        if (beatStart((*beats)[i]) == tick)
            return static_cast<int>(i);
    return -1;
}

// Lays the next tied piece of a note, from `from` towards `until`, on the voice's beat that starts at `from`: the
// beat is made there when none starts there, and cut where the note ends when the rhythm can be written so (one
// that cannot keeps the tie as a fraction of its length). A tie of the same string and fret found there is the
// note's own continuation, left by an earlier cut of a beat it already sounded in, when `ownTiesThere` says one
// can be; any other note on the string, or a full beat, refuses.
std::optional<TiedPiece> tiePiece(Json& measure, int voice, const Measure& record, long long from, long long until,
                                  const Json& continued, bool ownTiesThere)
{
    const long long need = until - from;
    // The largest step that the remaining length covers, 700 ticks giving 480. It matters only
    // when a beat has to be made in a gap.
    const int grain = need >= 960 ? 960 : need >= 480 ? 480 : need >= 240 ? 240 : need >= 120 ? 120 : 60;
    int index = beatStartingAt(measure, voice, record.start, record.length, static_cast<int>(from), grain);
    // Fetched after beatStartingAt, which may have replaced the list.
    Json* beats = beatsOf(measure, voice);
    if (index < 0 || beats == nullptr || static_cast<std::size_t>(index) >= beats->size())
        return std::nullopt;
    long long ticks = writtenTicks((*beats)[static_cast<std::size_t>(index)]);
    long long used = std::min(ticks, need);
    // The beat outlasts the note. Both sides must be writable for a cut; otherwise the beat stays
    // whole and the tie covers a fraction, such as 0.5 for 480 ticks of a 960-tick beat.
    if (need < ticks) {
        std::vector<Json> first;
        std::vector<Json> second;
        if (rhythmicParts(static_cast<int>(used), first) && rhythmicParts(static_cast<int>(ticks - used), second)
            && beatStartingAt(measure, voice, record.start, record.length, static_cast<int>(from + used), grain) >= 0) {
            beats = beatsOf(measure, voice);
            index = beatIndexStartingAt(measure, voice, from);
            if (index < 0)
                return std::nullopt;
            // Read again because the first side may itself be several beats. Then used covers only
            // the first of them, and the caller's loop comes back for the rest.
            ticks = writtenTicks((*beats)[static_cast<std::size_t>(index)]);
            used = std::min(ticks, need);
        }
    }
    Json& target = (*beats)[static_cast<std::size_t>(index)];
    const double fraction = static_cast<double>(used) / std::max<long long>(ticks, 1);
    const std::int64_t string = integerOr(continued, "string", 0);
    const Json targetNotes = notesOf(target);
    for (std::size_t n = 0; n < targetNotes.size(); ++n) {
        const Json& other = targetNotes[n];
        if (integerOr(other, "string", 0) != string)
            continue;
        // The string is taken. Only the note's own earlier tie may be reused, and then just its
        // length is set, so the string never gets a second note here.
        if (!ownTiesThere || enumOr(other, "type", 0) != tiedType
            || integerOr(other, "value", -1) != integerOr(continued, "value", -1))
            return std::nullopt;
        target["notes"][n]["durationPercent"] = fraction;
        return TiedPiece{index, static_cast<int>(n), used};
    }
    if (targetNotes.size() >= fullBeatNotes)
        return std::nullopt;
    // A rest may have no notes array yet, and one is needed before the tie is appended.
    if (!target["notes"].is_array())
        target["notes"] = Json::array();
    target["notes"].push_back(tiedNoteLike(continued, fraction));
    target["status"]["value"] = playedStatus;
    return TiedPiece{index, static_cast<int>(target["notes"].size()) - 1, used};
}

}

// Matches a note's length to the beats of its own bar and returns the last piece, from which
// tieAcrossBars goes on. A shorter note gets its beat cut, a longer one gets ties up to the bar's
// end, and an exact fit changes nothing. On nullopt the working bar's contents are unchanged.
std::optional<NotePiece> fitNoteToBeats(const Json& measures, WorkingMeasures& working, const Track& track, int bar,
                                        int voice, int beat, int note, int length)
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= track.measures.size() || length <= 0)
        return std::nullopt;
    // Worked on a copy: a bar whose rhythm cannot be written so stays as the placement left it.
    Json measure = workingMeasure(working, measures, bar);
    const Json* beats = beatsOf(measure, voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return std::nullopt;
    const Json& own = (*beats)[static_cast<std::size_t>(beat)];
    const Json* notes = memberOf(own, "notes");
    if (notes == nullptr || !notes->is_array() || note < 0 || static_cast<std::size_t>(note) >= notes->size())
        return std::nullopt;
    // Copied because cutting beats below replaces the list this note lives in.
    const Json continued = (*notes)[static_cast<std::size_t>(note)];
    const std::int64_t string = integerOr(continued, "string", 0);
    if (string < 1 || string > track.stringCount || integerOr(continued, "value", -1) < 0)
        return std::nullopt;
    const Measure& record = track.measures[static_cast<std::size_t>(bar)];
    const long long start = beatStart(own);
    const long long beatEnd = start + writtenTicks(own);
    const long long barEnd = static_cast<long long>(record.start) + record.length;
    // Capped at the bar's end; what lies beyond is left to tieAcrossBars.
    const long long end = std::min<long long>(start + length, barEnd);
    NotePiece last{beat, note, start};
    if (start + length < beatEnd) {
        // The note stops inside its beat: the beat is cut there, its other notes going on as ties. A beat that
        // runs past its bar's end is left to the bar's own mismatch.
        if (start + length > barEnd
            || beatStartingAt(measure, voice, record.start, record.length, static_cast<int>(start + length), 960) < 0)
            return std::nullopt;
        last.beat = beatIndexStartingAt(measure, voice, start);
    } else if (end > beatEnd) {
        // The note sounds past its beat: it fills it and goes on as ties through the beats after it.
        (*beatsOf(measure, voice))[static_cast<std::size_t>(beat)]["notes"][static_cast<std::size_t>(note)]
            ["durationPercent"] = 1.0;
        // For a note at 0 in a 960-tick beat with length 1440, done starts at 960 and a 480-tick
        // piece takes it to 1440, which ends the loop.
        long long done = beatEnd;
        int passes = 0;
        while (done < end) {
            if (++passes > tiePassLimit)
                return std::nullopt;
            // Passing true lets a tie of this note be reused, since cutting a beat it sounded in
            // can leave one.
            const std::optional<TiedPiece> piece = tiePiece(measure, voice, record, done, end, continued, true);
            if (!piece)
                return std::nullopt;
            last = NotePiece{piece->beat, piece->note, done};
            done += piece->ticks;
        }
        // The start tick identifies the last piece however often the list was rebuilt.
        last.beat = beatIndexStartingAt(measure, voice, last.start);
    }
    if (last.beat < 0)
        return std::nullopt;
    // The only write to the working bar's contents, reached when every step has succeeded.
    working[bar] = std::move(measure);
    return last;
}

// Continues a note over the bar line, through as many bars as its length needs. It returns true
// without a change when the note ends inside its bar, and false when it would pass the track's
// last bar or a piece cannot be laid. A false return can come after ties were already added,
// leaving working partly changed.
bool tieAcrossBars(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                   int note, int length)
{
    if (bar < 0 || static_cast<std::size_t>(bar) >= track.measures.size() || length <= 0)
        return false;
    Json* beats = beatsOf(workingMeasure(working, measures, bar), voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    Json& own = (*beats)[static_cast<std::size_t>(beat)];
    Json* notes = memberOf(own, "notes");
    if (notes == nullptr || !notes->is_array() || note < 0 || static_cast<std::size_t>(note) >= notes->size())
        return false;
    const long long start = beatStart(own);
    const long long end = start + length;
    const Measure& last = track.measures.back();
    if (end > static_cast<long long>(last.start) + last.length)
        return false;
    const Measure& record = track.measures[static_cast<std::size_t>(bar)];
    const long long barEnd = static_cast<long long>(record.start) + record.length;
    if (barEnd >= end)
        return true;
    Json& edited = (*notes)[static_cast<std::size_t>(note)];
    const std::int64_t string = integerOr(edited, "string", 0);
    if (string < 1 || string > track.stringCount || integerOr(edited, "value", -1) < 0)
        return false;
    // The note sounds up to the bar line: with 480 ticks left in a 960-tick beat this is 0.5.
    edited["durationPercent"] = static_cast<double>(barEnd - start) / writtenTicks(own);
    // A copy serves as the model for the ties in all the following bars.
    const Json continued = edited;

    long long done = barEnd;
    for (std::size_t next = static_cast<std::size_t>(bar) + 1; done < end; ++next) {
        if (next >= track.measures.size())
            return false;
        const Measure& following = track.measures[next];
        // Each bar takes the note up to its own end or the note's end, whichever comes first. With
        // bars of 3840 ticks, a note at 2880 of length 1920 ends at 4800 and takes 960 ticks of
        // the second bar.
        const long long segmentEnd = std::min<long long>(static_cast<long long>(following.start) + following.length, end);
        Json& measure = workingMeasure(working, measures, static_cast<int>(next));
        done = std::max<long long>(following.start, done);
        int passes = 0;
        while (done < segmentEnd) {
            if (++passes > tiePassLimit)
                return false;
            // Passing false makes any note already on the string refuse, even a tie of the same
            // value.
            const std::optional<TiedPiece> piece = tiePiece(measure, voice, following, done, segmentEnd, continued, false);
            if (!piece)
                return false;
            done += piece->ticks;
        }
    }
    return true;
}

// Writes a placed note's full length, first over following rests, then by cutting and tying beats,
// and last across bar lines. If neither of the first two works, the note keeps its beat as placed
// and only the step across bars decides the result. The bar must exist in measures or working.
bool spreadPlacedNote(const Json& measures, WorkingMeasures& working, const Track& track, int bar, int voice, int beat,
                      int note, int length)
{
    NotePiece last{beat, note, 0};
    const Json* beats = beatsOf(workingMeasure(working, measures, bar), voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    const long long start = beatStart((*beats)[static_cast<std::size_t>(beat)]);
    last.start = start;
    if (!tieIntoRests(measures, working, track, bar, voice, beat, note, length))
        if (const std::optional<NotePiece> fitted = fitNoteToBeats(measures, working, track, bar, voice, beat, note, length))
            last = *fitted;
    // The length still to go is counted from the last piece: with length 1920 and that piece 960
    // ticks after the start, 960 remain.
    return tieAcrossBars(measures, working, track, bar, voice, last.beat, last.note,
                         static_cast<int>(length - (last.start - start)));
}

namespace {

// The ticks a voice's sounding beats take, and whether it has any.
std::pair<long long, bool> voiceSpan(const Json& measure, int voice)
{
    const Json* beats = editing::voiceBeats(measure, voice);
    long long span = 0;
    bool used = false;
    if (beats == nullptr)
        return {0, false};
    for (const Json& beat : *beats)
        if (editing::beatStatus(beat) != emptyStatus) {
            span += editing::durationTicks(beat.value("duration", Json::object()));
            used = true;
        }
    return {span, used};
}

}

// Adds rests behind a voice that the edit left shorter than its bar, in the working bars only. A
// voice first used with 960 ticks in a 3840-tick bar gets 2880 ticks of rests.
void fillVoicesToBarEnd(WorkingMeasures& working, const Json& measures, const Track& track, int voice)
{
    for (auto& [bar, measure] : working) {
        if (bar < 0 || static_cast<std::size_t>(bar) >= track.measures.size()
            || static_cast<std::size_t>(bar) >= measures.size())
            continue;
        const Measure& record = track.measures[static_cast<std::size_t>(bar)];
        const auto [before, usedBefore] = voiceSpan(measures[static_cast<std::size_t>(bar)], voice);
        // A voice that was already short before the edit stays short, so an existing mismatch is
        // not altered.
        if (usedBefore && before < record.length)
            continue;
        const auto [after, usedAfter] = voiceSpan(measure, voice);
        if (!usedAfter || after >= record.length || record.length - after > longestSplitSpan)
            continue;
        std::vector<Json> rests;
        if (!rhythmicParts(static_cast<int>(record.length - after), rests))
            continue;
        // Not null here, because usedAfter means the voice has at least one sounding beat.
        Json* beats = editing::voiceBeats(measure, voice);
        for (const Json& part : rests)
            beats->push_back(editing::restBeat(part));
        editing::stampBeatStarts(measure, record.start);
    }
}

// Returns a copy of the score with bars appended until it reaches endTick; the given score is not
// touched. Null means either that it is already long enough or that it cannot be extended, so
// callers cannot tell these apart from the result alone.
std::shared_ptr<Score> extendedScore(const Score& score, long long endTick)
{
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return nullptr;
    const Measure& last = score.tracks.front().measures.back();
    long long end = static_cast<long long>(last.start) + last.length;
    if (end >= endTick)
        return nullptr;
    Json document = score.document;
    // With an end at 3840 and endTick 5000, one bar of 3840 ticks is enough. The cap on appended
    // bars stops a distant endTick from growing the document without limit.
    for (int appended = 0; end < endTick && appended < mostAppendedBars; ++appended) {
        const int count = static_cast<int>(editing::headersOf(document).size());
        editing::insertBar(document, count, count - 1, false);
        end += editing::headerTicks(editing::headersOf(document).back());
    }
    if (end < endTick)
        return nullptr;
    editing::stampTimeline(document);
    return std::make_shared<Score>(std::move(document));
}

// Turns the working bars into one commit, choosing the narrowest form that holds the change: a
// single bar, a patch of several bars, or the whole document when bars were appended.
void commitWorkingMeasures(editing::EditHost& host, WorkingMeasures working, const Json& measures,
                           const std::shared_ptr<Score>& extended, int track, const QString& label,
                           const editing::Selection& selection)
{
    for (auto it = working.begin(); it != working.end();) {
        // Steps copy a bar before they know whether they will change it, so equal bars are dropped
        // here. Appended bars have no counterpart in measures and are kept.
        if (static_cast<std::size_t>(it->first) < measures.size() && it->second == measures[static_cast<std::size_t>(it->first)])
            it = working.erase(it);
        else
            ++it;
    }
    // With no changed bar nothing is committed, not even the bars of an extended score.
    if (working.empty())
        return;
    // A beat's notes are kept in string order, as a saved score holds them, wherever the edit appended a note or
    // changed its string.
    for (auto& [index, measure] : working)
        for (int voice = 0; voice < 2; ++voice)
            if (Json* beats = editing::voiceBeats(measure, voice))
                for (Json& beat : *beats)
                    if (const Json* notes = memberOf(beat, "notes"); notes != nullptr && notes->is_array() && notes->size() > 1)
                        editing::sortNotesByString(beat);
    // Appended bars exist only in the extended document, so the working bars are written into a
    // copy of it and the whole is committed.
    if (extended) {
        Json document = extended->document;
        for (auto& [index, measure] : working)
            editing::measureAt(document, track, index) = std::move(measure);
        editing::commitDocument(host, label, std::move(document), selection);
        return;
    }
    if (working.size() == 1) {
        auto& [index, measure] = *working.begin();
        editing::commitSingleMeasure(host, label, track, index, std::move(measure), selection, false);
        return;
    }
    editing::commitDocument(host, label, editing::localMeasuresPatch(track, std::move(working)), selection);
}

}
