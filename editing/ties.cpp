// Ties repaired across a track and made at the cursor, over a working copy of the cursor's measure.
#include "editing/ties.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/defaults.h"
#include "model/measure.h"
#include "model/score.h"
#include "model/tie_chain.h"
#include "tools/struck_tie_places.h"
#include "model/ticks.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tesk::editing {

namespace {

// Note types other than these two never act as something to tie to: the searches and walks below
// take a string as silenced by them. Beat status 0 is an empty beat that the walk skips, and
// status 1 is written once a beat has received notes.
constexpr int normalNote = 1;
constexpr int tieNoteType = 2;
constexpr int restStatus = 2;

// What a string last sounded, in ticks of the song. The default of -1 stands for silence: an end
// of -1 lies before any start from 0 up, so a tie that meets it cannot continue anything.
struct StringState {
    std::int64_t fret = -1;
    std::int64_t end = -1;
};

void setNoteType(Json& note, int type)
{
    note["type"]["value"] = type;
}

// The note a tie on the string continues: searched back from just before the cursor beat, across bar lines.
std::optional<Json> tieSource(const Score& score, const Json& cursorMeasure, int track, int bar, int voice,
                              int beat, int string)
{
    // The cursor's bar is read from `cursorMeasure`, which may be an edited copy, and earlier bars
    // from the score. The search checks neither the length of the note it finds nor a gap after
    // it; whether the tie really holds is judged separately by struckTieReason.
    for (int b = bar; b >= 0; --b) {
        const Json& measure = b == bar ? cursorMeasure : measureAt(score.document, track, b);
        const Json* beats = voiceBeats(measure, voice);
        if (beats == nullptr)
            continue;
        // The index is lowered before its first use, so a cursor at beat 2 looks at beats 1 and 0.
        // The minimum covers a cursor standing after the last beat, and an earlier bar starts from
        // its own last beat.
        int index = b == bar ? std::min<int>(beat, static_cast<int>(beats->size())) : static_cast<int>(beats->size());
        while (--index >= 0) {
            const Json& candidate = (*beats)[static_cast<std::size_t>(index)];
            // A rest silences each string, so the search gives up here instead of going on to an
            // older note.
            if (beatStatus(candidate) == restStatus)
                return std::nullopt;
            const Json* notes = memberOf(candidate, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            const auto found = std::find_if(notes->begin(), notes->end(), [string](const Json& note) {
                return integerOr(note, "string", 0) == string;
            });
            if (found == notes->end())
                continue;
            // The nearest note on the string decides alone. If it is neither normal nor a tie,
            // such as a dead note, there is no source, even when a usable note stands further
            // back.
            const std::int64_t type = enumOr(*found, "type", 0);
            if (type == normalNote || type == tieNoteType)
                return *found;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Makes sure the cursor beat exists: a cursor just after the last beat gets a rest beat of the duration there.
bool ensureCursorBeat(const Score& score, Json& beats, int bar, int beat, const Json& duration)
{
    const auto count = static_cast<int>(beats.size());
    // A cursor may stand at most one place past the last beat; anything further would leave a hole
    // in the voice.
    if (beat < 0 || beat > count)
        return false;
    if (beat < count)
        return true;
    Json rest = restBeat(duration);
    // The new rest begins where the last beat ends: a last beat at 960 lasting 480 ticks puts it
    // at 1440. In an empty voice it takes the bar's own start from the headers, since there is no
    // beat to count from.
    if (count > 0) {
        const Json& last = beats.back();
        rest["start"] = integerOr(last, "start", 0) + beatTicks(last);
    } else {
        rest["start"] = headersOf(score.document).at(static_cast<std::size_t>(bar)).at("start");
    }
    beats.push_back(std::move(rest));
    return true;
}

// Fret and velocity come from the source and everything else from the default note, so effects of
// the source are not carried into the tie.
Json tieNoteFrom(const Json& source, int string)
{
    Json note = defaults().at("Note");
    note["string"] = string;
    note["value"] = source.at("value");
    note["velocity"] = source.at("velocity");
    setNoteType(note, tieNoteType);
    return note;
}

// Counts a note of any type, so tieBeat leaves a string alone whether it holds a normal note, a
// tie or a dead note.
bool holdsString(const Json& beat, int string)
{
    const Json* notes = memberOf(beat, "notes");
    return notes != nullptr && notes->is_array()
           && std::any_of(notes->begin(), notes->end(),
                          [string](const Json& note) { return integerOr(note, "string", 0) == string; });
}

}

namespace {

// The note of a compiled track at a place of its JSON: the beats of a bar keep the voices' order.
const Note& noteAt(const Track& track, const NotePlace& place)
{
    // The counter moves only on beats of the wanted voice, because the voice test stands before it
    // in the condition. With beats of voices 0, 0, 1, 1 and a place of voice 1, beat 1, the third
    // beat is counted as 0 and the fourth is the match.
    std::size_t inVoice = 0;
    for (const Beat& beat : track.measures.at(place[0]).beats)
        if (static_cast<std::size_t>(beat.voice == 0 ? 0 : 1) == place[1] && inVoice++ == place[2])
            return beat.notes.at(place[3]);
    throw std::out_of_range("No note at this place.");
}

// A tie note that no longer continues anything, by its place in the track.
struct BrokenTie {
    // Positions count from 0, the beat within its voice and the note within its beat. They stay
    // valid while a list is applied, because makeNormal changes a note's type and neither adds nor
    // removes anything.
    int bar;
    int voice;
    std::size_t beat;
    std::size_t note;
};

// Walks one track, each voice on its own and across bar lines, reading each bar's measure through `measureOf`,
// and lists every tie note that does not continue the previous note on its string (same fret, reaching at least
// to the tie's start), unless it is held on from its own grace note. Turning such a note into a normal one changes
// nothing for the notes after it, so the list can be applied after the walk.
template <class MeasureOf>
std::vector<BrokenTie> brokenTies(const Json& track, int bars, MeasureOf measureOf)
{
    const auto strings = static_cast<int>(track.at("strings").size());
    std::vector<BrokenTie> broken;
    for (int voice = 0; voice < 2; ++voice) {
        // Strings count from 1, so slot 0 stays unused. The state is made anew for each voice,
        // which keeps one voice from continuing a note of the other, and it outlives the bar loop
        // so that ties can cross bar lines.
        std::vector<StringState> state(static_cast<std::size_t>(std::max(strings, 0)) + 1);
        for (int bar = 0; bar < bars; ++bar) {
            // A pointer into the measure is kept for the whole bar, so `measureOf` has to return a
            // reference to a measure that lives on, not a temporary copy.
            const Json* beats = voiceBeats(measureOf(bar), voice);
            if (beats == nullptr)
                continue;
            for (std::size_t b = 0; b < beats->size(); ++b) {
                const Json& beat = (*beats)[b];
                const int status = beatStatus(beat);
                // An empty beat is passed over without clearing the strings; a gap in time is
                // still noticed later, when the stored end is compared with the tie's start.
                if (status == 0)
                    continue;
                if (status == restStatus) {
                    std::fill(state.begin(), state.end(), StringState{});
                    continue;
                }
                const std::int64_t start = beat.at("start").get<std::int64_t>();
                const std::int64_t ticks = beatTicks(beat);
                const Json* notes = memberOf(beat, "notes");
                if (notes == nullptr || !notes->is_array())
                    continue;
                for (std::size_t n = 0; n < notes->size(); ++n) {
                    const Json& note = (*notes)[n];
                    const std::int64_t string = integerOr(note, "string", 0);
                    if (string < 1 || string > strings)
                        continue;
                    StringState& last = state[static_cast<std::size_t>(string)];
                    const std::int64_t fret = integerOr(note, "value", -1);
                    const std::int64_t type = enumOr(note, "type", 0);
                    // A note on fret 5 at 960 lasting 480 ticks ends at 1440. A tie on fret 5 at
                    // 1440 continues it; one at 1920 is broken because 1440 is less than 1920, and
                    // one on fret 7 is broken because the frets differ.
                    if (type == tieNoteType && (last.end < start || last.fret != fret) && !heldFromItsGrace(track, note))
                        broken.push_back(BrokenTie{bar, voice, b, n});
                    // A broken tie is recorded as sounding too, so later ties on the string are
                    // measured against it and a chain loses just its first link.
                    if (type == tieNoteType || type == normalNote) {
                        const double percent = numberOr(note, "durationPercent", 1.0);
                        // The sounding length can be shorter than the beat: at 960 with 480 ticks
                        // and a percentage of 0.5 the note ends at 1200, and a tie at 1440 is then
                        // broken. The minimum of one tick keeps the end after the start even for a
                        // length of zero.
                        const auto sounding = static_cast<std::int64_t>(std::round(percent * double(ticks)));
                        last = StringState{fret, start + std::max<std::int64_t>(1, sounding)};
                    } else {
                        // Any other note type stops the string, so a tie after it has nothing to
                        // continue.
                        last = StringState{};
                    }
                }
            }
        }
    }
    return broken;
}

// The voice's beats are used without a null check, so the place must come from a walk over this
// same measure with no beats or notes moved since.
void makeNormal(Json& measure, const BrokenTie& tie)
{
    Json& note = (*voiceBeats(measure, tie.voice))[tie.beat].at("notes")[tie.note];
    setNoteType(note, normalNote);
}

}

// Repairs the whole track in place and tells whether a note changed. A track index outside the
// document changes nothing.
bool repairTies(Json& document, int track)
{
    Json& tracks = tracksOf(document);
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size())
        return false;
    Json& source = tracks[static_cast<std::size_t>(track)];
    Json& measures = source.at("measures");
    // The lambda's return type is spelled out because a deduced one would return a copy of the
    // measure, and brokenTies would then hold a pointer into a destroyed object.
    const auto broken = brokenTies(source, static_cast<int>(measures.size()),
                                   [&](int bar) -> const Json& { return measures[static_cast<std::size_t>(bar)]; });
    for (const BrokenTie& tie : broken)
        makeNormal(measures[static_cast<std::size_t>(tie.bar)], tie);
    return !broken.empty();
}

// Judges the track as it will be once the edited bars replace the live ones, without touching the
// live track. A bar outside `edited` that turns out to hold a broken tie is copied into the map,
// so the caller may get back more bars than it passed in.
bool repairTies(const Json& liveTrack, std::map<int, Json>& edited)
{
    const Json& measures = liveTrack.at("measures");
    const auto broken = brokenTies(liveTrack, static_cast<int>(measures.size()), [&](int bar) -> const Json& {
        const auto found = edited.find(bar);
        return found != edited.end() ? found->second : measures[static_cast<std::size_t>(bar)];
    });
    for (const BrokenTie& tie : broken) {
        // An existing entry keeps its edits; the live measure is copied only into a slot that was
        // just created. After editing bar 3, a tie broken in bar 4 adds an entry for bar 4 and
        // leaves bar 3 as it was.
        auto [slot, added] = edited.try_emplace(tie.bar);
        if (added)
            slot->second = measures[static_cast<std::size_t>(tie.bar)];
        makeNormal(slot->second, tie);
    }
    return !broken.empty();
}

// Unlike repairTies, this asks struckTiePlaces, which works on compiled bars, and it changes notes
// only in bars `first` to `last`, both included. A range that reaches past either end of the song
// is cut to it, and one wholly outside does nothing.
bool strikeTiesHoldingNothing(Json& document, int track, int first, int last)
{
    Json& tracks = tracksOf(document);
    const Json& headers = headersOf(document);
    const auto bars = static_cast<int>(headers.size());
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size() || first > last || last < 0 || first >= bars)
        return false;
    Json& source = tracks[static_cast<std::size_t>(track)];
    Json& measures = source.at("measures");
    // Most bars hold no tie at all, and need no walk.
    bool tied = false;
    for (int bar = std::max(first, 0); bar <= std::min(last, bars - 1) && !tied; ++bar)
        for (int voice = 0; voice < 2 && !tied; ++voice)
            if (const Json* beats = voiceBeats(measures.at(static_cast<std::size_t>(bar)), voice))
                for (const Json& beat : *beats)
                    if (const Json* notes = memberOf(beat, "notes"); notes != nullptr && notes->is_array())
                        for (const Json& note : *notes)
                            tied = tied || enumOr(note, "type", 0) == tieNoteType;
    if (!tied)
        return false;
    // The track's own members without its bars, compiled for its tuning and capo; then only the bars the walk
    // needs: the one before, the range, and the one after it, so that the range's last bar is not walked as the
    // song's end unless it is.
    Track compiled = compileTrackWithoutBars(source);
    // For a range of bars 4 to 6 in a song of 20, bars 3 to 7 are compiled. At the song's first or
    // last bar the missing neighbour is simply left out.
    const int from = std::max(first - 1, 0);
    const int to = std::min(last + 1, bars - 1);
    for (int bar = from; bar <= to; ++bar)
        compiled.measures.push_back(
            compileMeasure(measures.at(static_cast<std::size_t>(bar)), headers, compiled.stringCount, bars));
    bool changed = false;
    for (const NotePlace& place : struckTiePlaces(compiled)) {
        // Places count from the first compiled bar: with `from` at 3, a place in compiled bar 1 is
        // bar 4 of the song. The neighbours serve as context, so places found in them are dropped
        // below.
        const int bar = from + static_cast<int>(place[0]);
        // A tie held on from its own grace sounds once, from the grace, as it is written; untied it would be
        // struck again after it.
        if (bar < first || bar > last || heldFromItsGrace(compiled, noteAt(compiled, place)))
            continue;
        // The change goes into the JSON alone. The compiled bars stay as they were, so the places
        // and the grace test for the remaining notes still refer to the same state.
        makeNormal(measures[static_cast<std::size_t>(bar)],
                   BrokenTie{bar, static_cast<int>(place[1]), place[2], place[3]});
        changed = true;
    }
    return changed;
}

// Walks this one bar with silent strings at its start, as if nothing sounded into it. A tie with
// no earlier note on its string in the bar becomes normal unless its own grace note holds it;
// `track` supplies the strings and the grace test.
bool repairTiesAfterEmptyBar(Json& measure, const Json& track)
{
    const auto broken = brokenTies(track, 1, [&](int) -> const Json& { return measure; });
    for (const BrokenTie& tie : broken)
        makeNormal(measure, tie);
    return !broken.empty();
}

// Gives a tie to each string that is free at the cursor beat and has a source. After a chord on
// strings 1 and 3, with string 3 already filled at the cursor, only string 1 gets one.
bool tieBeat(const Score& score, Json& measure, int track, int bar, int voice, int beat, int stringCount,
             const Json& duration)
{
    Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr || !ensureCursorBeat(score, *beats, bar, beat, duration))
        return false;
    // Taken after ensureCursorBeat, since appending a beat can move the others in memory and would
    // leave an earlier reference invalid.
    Json& target = (*beats)[static_cast<std::size_t>(beat)];
    // Sources in the cursor's bar are read from the score, so edits already made in `measure` do
    // not count here; tieNote searches `measure` itself.
    const Json& liveMeasure = measureAt(score.document, track, bar);
    bool added = false;
    for (int string = 1; string <= stringCount; ++string) {
        if (holdsString(target, string))
            continue;
        if (const auto source = tieSource(score, liveMeasure, track, bar, voice, beat, string)) {
            target["notes"].push_back(tieNoteFrom(*source, string));
            added = true;
        }
    }
    // False here does not mean an untouched measure: a rest may already have been appended for the
    // cursor.
    if (!added)
        return false;
    sortNotesByString(target);
    // A rest or empty beat has now become a beat with notes. Left at its old status, the walk in
    // brokenTies would skip it or take it as silence.
    target["status"]["value"] = 1;
    return true;
}

// Works as a toggle: a tie on the string becomes a normal note of the same fret, and otherwise the
// string's note is made or turned into a tie.
bool tieNote(const Score& score, Json& measure, int track, int bar, int voice, int beat, int string,
             const Json& duration)
{
    Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr)
        return false;
    // The cursor may stand just after the last beat, where there is no beat to look at yet, hence
    // the bounds test before the toggle.
    if (beat >= 0 && static_cast<std::size_t>(beat) < beats->size()) {
        if (Json* notes = memberOf((*beats)[static_cast<std::size_t>(beat)], "notes"); notes != nullptr) {
            for (Json& note : *notes) {
                if (integerOr(note, "string", 0) == string && enumOr(note, "type", 0) == tieNoteType) {
                    setNoteType(note, normalNote);
                    return true;
                }
            }
        }
    }
    // The source is sought first, so when there is none no rest is appended and the measure stays
    // as it was. It is held as a copy, so it survives the beats being moved or rewritten below.
    const auto source = tieSource(score, measure, track, bar, voice, beat, string);
    if (!source || !ensureCursorBeat(score, *beats, bar, beat, duration))
        return false;
    Json& target = (*beats)[static_cast<std::size_t>(beat)];
    Json& notes = target["notes"];
    auto found = std::find_if(notes.begin(), notes.end(),
                              [string](const Json& note) { return integerOr(note, "string", 0) == string; });
    // A note already on the string keeps its other members and loses only its fret, velocity and
    // type. A new one starts from the default note, and the iterator is taken again because adding
    // to the array invalidates the old one.
    if (found == notes.end()) {
        notes.push_back(defaults().at("Note"));
        found = notes.end() - 1;
    }
    Json& note = *found;
    note["string"] = string;
    note["value"] = source->at("value");
    note["velocity"] = source->at("velocity");
    setNoteType(note, tieNoteType);
    // Sorting may move notes, so `note` can refer to a different one afterwards; the writes
    // through it have to come first.
    sortNotesByString(target);
    target["status"]["value"] = 1;
    return true;
}

// Covers the ways tieSource finds nothing: it met a rest, met a note that cannot be held, or ran
// back past the first bar.
std::string noTieSourceReason()
{
    return "Nothing to tie to: a rest, a dead note or the start comes before it.";
}

namespace {

// Whether the beat of the voice holds a tie on the string.
bool holdsTie(const Json* beats, int beat, int string)
{
    // A missing voice or beat counts as holding no tie, which lets leaveOutTiesThatHoldNothing ask
    // about a state from before the cursor beat existed.
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    const Json* notes = memberOf((*beats)[static_cast<std::size_t>(beat)], "notes");
    if (notes == nullptr || !notes->is_array())
        return false;
    return std::any_of(notes->begin(), notes->end(), [string](const Json& note) {
        return integerOr(note, "string", 0) == string && enumOr(note, "type", 0) == tieNoteType;
    });
}

}

namespace {

// The strings as a guitarist lists them: "string 2", "strings 2 and 5", "strings 1, 3 and 4"; more than three by
// their number ("6 strings"), which the beat on the page shows.
std::string stringNames(const std::vector<int>& strings)
{
    if (strings.size() == 1)
        return "string " + std::to_string(strings.front());
    if (strings.size() > 3)
        return std::to_string(strings.size()) + " strings";
    std::string names = "strings ";
    // The separator is chosen before each name: for strings 1, 3 and 4 it is nothing, then a
    // comma, then "and" because the third is the last.
    for (std::size_t i = 0; i < strings.size(); ++i)
        names += (i == 0 ? "" : i + 1 == strings.size() ? " and " : ", ") + std::to_string(strings[i]);
    return names;
}

}

std::string tiesLeftOutText(const std::vector<std::pair<int, std::string>>& leftOut)
{
    // Each reason ("Nothing to tie to: why.") is said once for the strings it names: "Nothing to tie to on string 2:
    // why.", or on strings 1, 3 and 4 the same said of several notes; a reason that cannot be said of several notes
    // is said of each string.
    static const std::string lead = "Nothing to tie to: ";
    // The keys must match, letter for letter, what struckTieReason returns after the lead. If the
    // wording there changes without a change here, strings with the same reason are no longer
    // gathered into one group.
    static const std::map<std::string, std::string> saidOfSeveral = {
        {"the note before it ends before this beat.", "their notes end before this beat."},
        {"its grace note picks it again.", "their grace notes pick them again."}};
    struct Group {
        std::string why;
        std::vector<int> strings;
    };
    std::vector<Group> groups;
    for (const auto& [string, reason] : leftOut) {
        const std::string why = reason.rfind(lead, 0) == 0 ? reason.substr(lead.size()) : reason;
        const auto group = std::find_if(groups.begin(), groups.end(), [&why](const Group& g) { return g.why == why; });
        // A reason without a plural form opens a new group even when an equal one exists, so only
        // groups with an entry in the map grow beyond one string, and the lookup with `at` further
        // down cannot fail.
        if (group != groups.end() && saidOfSeveral.count(why) != 0)
            group->strings.push_back(string);
        else
            groups.push_back({why, {string}});
    }
    std::string text = "Nothing to tie to";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& group = groups[i];
        std::string said = group.strings.size() > 1 ? saidOfSeveral.at(group.why) : group.why;
        // Full stops between groups become semicolons. Strings 1 and 3 ending early and string 4
        // lacking a harmonic give "Nothing to tie to on strings 1 and 3: their notes end before
        // this beat; on string 4: the note before it sounds no pinch harmonic."
        if (i + 1 < groups.size() && !said.empty() && said.back() == '.')
            said.back() = ';';
        text += " on " + stringNames(group.strings) + ": " + said;
    }
    return text;
}

// Looks only at ties that `measure` has and `before` lacks, so older ties at the cursor stay even
// if they hold nothing. `anyKept` likewise speaks of new ties alone.
TiesLeftOut leaveOutTiesThatHoldNothing(const Score& score, const Json& before, Json& measure, int track, int bar,
                                        int voice, int beat, int stringCount)
{
    TiesLeftOut result;
    std::vector<std::pair<int, std::string>> leftOut;
    for (int string = 1; string <= stringCount; ++string) {
        if (!holdsTie(voiceBeats(measure, voice), beat, string) || holdsTie(voiceBeats(before, voice), beat, string))
            continue;
        // No reason means that the tie holds. Ties are judged while the others are still in place
        // and removed only after the loop, so each answer refers to the same measure.
        const std::optional<std::string> reason = struckTieReason(score, measure, track, bar, voice, beat, string);
        if (!reason) {
            result.anyKept = true;
            continue;
        }
        leftOut.emplace_back(string, *reason);
    }
    if (leftOut.empty())
        return result;
    // The voice and the beat are known to exist here, because an entry in `leftOut` required
    // holdsTie to find a tie in them.
    Json& notes = (*voiceBeats(measure, voice))[static_cast<std::size_t>(beat)]["notes"];
    // The lambda's capture gives `string` a fresh variable because a structured binding cannot be
    // captured directly in C++17.
    for (const auto& [string, reason] : leftOut)
        notes.erase(std::remove_if(notes.begin(), notes.end(), [string = string](const Json& note) {
                        return integerOr(note, "string", 0) == string && enumOr(note, "type", 0) == tieNoteType;
                    }), notes.end());
    result.reason = tiesLeftOutText(leftOut);
    return result;
}

namespace {

// The tie on the string at the cursor beat of a compiled bar, null where there is none.
Note* tieAt(Measure& record, int voice, int beat, int string)
{
    // The index counts beats of the wanted voice only, matching the beat's position in the JSON.
    // The pointer returned leads into `record`, so callers can change the note there and ask
    // again.
    int index = 0;
    for (Beat& candidate : record.beats) {
        if (candidate.voice != voice || index++ != beat)
            continue;
        const auto found = std::find_if(candidate.notes.begin(), candidate.notes.end(),
                                        [string](const Note& note) { return note.string == string; });
        return found != candidate.notes.end() && found->type == tieNoteType ? &*found : nullptr;
    }
    return nullptr;
}

// Whether the tie at the cursor of `record`, put in the place of the track's bar, holds nothing (the shared rule)
// and sounds as a note struck there: held on from its own grace note, it sounds once, from the grace.
bool tieStruck(const Track& live, int bar, const Measure& record, const Note& tie)
{
    // The set is searched by address, so `tie` must be the note inside `record` itself; a copy
    // with equal contents would never be found.
    return struckTiesIn(live, bar, record).count(&tie) != 0 && !heldFromItsGrace(live, tie);
}

// The harmonic kinds as a guitarist names them, by harmonic type 1..5.
std::string harmonicName(int type)
{
    static constexpr std::array<const char*, 5> names{"natural harmonic", "artificial harmonic", "tapped harmonic",
                                                      "pinch harmonic", "semi harmonic"};
    return type >= 1 && type <= 5 ? names[static_cast<std::size_t>(type - 1)] : "harmonic";
}

}

// Returns nothing when the tie holds, and also when there is no tie at the cursor. The bar is
// compiled from `measure` and judged against the live track around it.
std::optional<std::string> struckTieReason(const Score& score, const Json& measure, int track, int bar, int voice,
                                           int beat, int string)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return std::nullopt;
    const Track& live = score.tracks[static_cast<std::size_t>(track)];
    Measure record = compileMeasure(measure, headersOf(score.document), live.stringCount, score.barCount);
    Note* tie = tieAt(record, voice, beat, string);
    if (tie == nullptr || !tieStruck(live, bar, record, *tie))
        return std::nullopt;
    // The grace note is tested first, so it is the reason given even when the tie also carries a
    // harmonic.
    if (tie->grace)
        return "Nothing to tie to: its grace note picks it again.";
    // An experiment on the local compiled bar: with the harmonic cleared, a tie that now holds was
    // struck because of the harmonic alone. If it is still struck, the length is given as the
    // reason. `measure` is not changed.
    if (const int harmonic = tie->harmonicType; harmonic != 0) {
        tie->harmonicType = 0;
        if (!tieStruck(live, bar, record, *tie))
            return "Nothing to tie to: the note before it sounds no " + harmonicName(harmonic) + ".";
    }
    return "Nothing to tie to: the note before it ends before this beat.";
}

// Makes the same experiment as struckTieReason but writes the result back: the harmonic is removed
// from `measure` only if the tie holds without it. Otherwise the measure stays as it was and
// nothing is returned.
std::optional<std::string> takeOffHarmonicTheTieCannotCarry(const Score& score, Json& measure, int track, int bar,
                                                            int voice, int beat, int string)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return std::nullopt;
    const Track& live = score.tracks[static_cast<std::size_t>(track)];
    Measure record = compileMeasure(measure, headersOf(score.document), live.stringCount, score.barCount);
    Note* tie = tieAt(record, voice, beat, string);
    if (tie == nullptr || tie->harmonicType == 0 || !tieStruck(live, bar, record, *tie))
        return std::nullopt;
    const int harmonic = tie->harmonicType;
    tie->harmonicType = 0;
    if (tieStruck(live, bar, record, *tie))
        return std::nullopt;
    Json* beats = voiceBeats(measure, voice);
    // The beat needs no check, since the tie was found in a bar compiled from this very measure.
    for (Json& note : (*beats)[static_cast<std::size_t>(beat)]["notes"])
        if (integerOr(note, "string", 0) == string && enumOr(note, "type", 0) == tieNoteType)
            note["effect"]["harmonic"] = nullptr;
    return harmonicTakenOffText(harmonic);
}

std::string harmonicTakenOffText(int harmonicType)
{
    return "Tied without its " + harmonicName(harmonicType) + ": a tie sounds as the note it holds.";
}

// Appends to the end of the voice, not after the copied beat: with beats at 960 and 1440 of 480
// ticks each, copying the first puts the copy at 1920. Empty beats are refused, while rests are
// copied.
bool copyBeatToEnd(Json& measure, int voice, int beat)
{
    Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    const Json& original = (*beats)[static_cast<std::size_t>(beat)];
    if (beatStatus(original) == 0)
        return false;
    // A full copy is made before the append, because growing the array may move the beats that
    // `original` and `last` refer to. The chord is cleared in the copy alone.
    Json copy = original;
    const Json& last = beats->back();
    copy["start"] = integerOr(last, "start", 0) + beatTicks(last);
    copy["effect"]["chord"] = nullptr;
    beats->push_back(std::move(copy));
    return true;
}

// Lists the given note, whatever its type, and the ties that follow it on its string, as bar, beat
// and note positions. It goes by string and type only; frets, rests and lengths are not compared.
// A position outside the measures gives an empty list.
std::vector<NoteIndex> tieChain(const Json& measures, int bar, int voice, int beat, int note)
{
    std::vector<NoteIndex> chain;
    if (!measures.is_array() || bar < 0 || static_cast<std::size_t>(bar) >= measures.size() || voice < 0 || voice > 1)
        return chain;
    const Json* beats = voiceBeats(measures[static_cast<std::size_t>(bar)], voice);
    if (beats == nullptr || !beats->is_array() || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return chain;
    const Json* notes = memberOf((*beats)[static_cast<std::size_t>(beat)], "notes");
    if (notes == nullptr || !notes->is_array() || note < 0 || static_cast<std::size_t>(note) >= notes->size())
        return chain;
    const std::int64_t string = integerOr((*notes)[static_cast<std::size_t>(note)], "string", 0);
    if (string <= 0)
        return chain;
    chain.emplace_back(bar, beat, note);
    for (std::size_t b = static_cast<std::size_t>(bar); b < measures.size(); ++b) {
        const Json* barBeats = voiceBeats(measures[b], voice);
        if (barBeats == nullptr || !barBeats->is_array())
            continue;
        // The note's own bar is searched from the beat after it, later bars from their first beat.
        const std::size_t first = b == static_cast<std::size_t>(bar) ? static_cast<std::size_t>(beat) + 1 : 0;
        for (std::size_t i = first; i < barBeats->size(); ++i) {
            const Json* beatNotes = memberOf((*barBeats)[i], "notes");
            if (beatNotes == nullptr || !beatNotes->is_array())
                continue;
            const auto found = std::find_if(beatNotes->begin(), beatNotes->end(), [string](const Json& candidate) {
                return integerOr(candidate, "string", 0) == string;
            });
            // A beat without a note on the string does not end the chain, while the first note
            // there that is no tie does. A note in bar 0, a tie at beat 0 of bar 1 and a normal
            // note at beat 2 give a chain of two.
            if (found == beatNotes->end())
                continue;
            if (enumOr(*found, "type", 0) != tieNoteType)
                return chain;
            chain.emplace_back(static_cast<int>(b), static_cast<int>(i),
                               static_cast<int>(found - beatNotes->begin()));
        }
    }
    return chain;
}

}
