// Tuplet brackets, beams, accidentals and stems written into the beats' "display" and the notes' spelling flag.
#include "editing/effects/engraving_marks.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/effects/effect_targets.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/defaults.h"
#include "model/score.h"
#include "view/beams.h"
#include "view/hit_test.h"
#include "view/score_page.h"
#include "view/stems.h"
#include "view/track_transposition.h"
#include "view/tuplet_groups.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

namespace tesk::editing {

namespace {

// The "display" object of a beat, made from the template when missing; nullptr when it is there but not an
// object.
Json* displayOf(Json& beat)
{
    if (!beat.is_object())
        return nullptr;
    // Indexing adds a null member when "display" is missing, so a missing and a null "display"
    // both get the template. The beat is changed by this even if the caller then writes nothing.
    Json& display = beat["display"];
    if (display.is_null())
        display = defaults().at("BeatDisplay");
    return display.is_object() ? &display : nullptr;
}

// Beams of a duration value: 8 gives 1, 16 gives 2, 32 gives 3, 64 gives 4.
int beamCount(std::int64_t value)
{
    // Each halving of the note length adds a beam: 16 / 4 = 4 has bit width 3, less 1 gives 2.
    // Values below 4 divide to 0 and are caught apart, since the formula would give -1 for them.
    const std::int64_t quarters = value / 4;
    return quarters > 0 ? std::bit_width(static_cast<std::uint64_t>(quarters)) - 1 : 0;
}

// True for a beat of status 1 with an eighth or shorter; a beat without a duration counts as value
// 0 and is refused.
bool beamable(const Json& beat)
{
    const Json* length = memberOf(beat, "duration");
    return beatStatus(beat) == 1 && length != nullptr && integerOr(*length, "value", 0) > 7;
}

std::int64_t durationValue(const Json& beat)
{
    const Json* length = memberOf(beat, "duration");
    return length != nullptr ? integerOr(*length, "value", 0) : 0;
}

// A range goes through a working copy of the track and one document commit; a lone cursor note
// goes through a measure command, which can put the cursor back on undo and redo.
void changeAccidentals(EditHost& host, const Selection& cursor)
{
    const std::shared_ptr<Score> score = host.liveScore();
    ScorePage& page = host.page();
    if (page.selectionActive) {
        Json working = trackWorkingCopy(*score, page);
        bool changed = false;
        for (const TargetBeat& taken :
             selectedBeats(page, workingTrackMeasures(working, cursor.track), VoiceScan::CursorOrWholeBar)) {
            Json* notes = memberOf(*taken.beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (Json& note : *notes)
                if (noteType(note) == 1 && note.is_object()) {
                    // Each note flips on its own, so a selection with mixed spellings stays mixed
                    // and a second run restores them all. A missing flag counts as false and
                    // becomes true.
                    note["swapAccidentals"] = !flagOr(note, "swapAccidentals", false);
                    changed = true;
                }
        }
        if (changed)
            commitDocument(host, QStringLiteral("Change accidentals"), std::move(working), cursor);
        host.focusEditingView();
        return;
    }
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    Json* beats = voiceBeats(edit->after, cursor.voice);
    if (beats == nullptr || cursor.beat < 0 || static_cast<std::size_t>(cursor.beat) >= beats->size())
        return;
    if (Json* notes = memberOf((*beats)[static_cast<std::size_t>(cursor.beat)], "notes");
        notes != nullptr && notes->is_array())
        for (Json& note : *notes)
            if (noteString(note) == cursor.string && noteType(note) == 1)
                note["swapAccidentals"] = !flagOr(note, "swapAccidentals", false);
    // The comparison has to come before the moves, which empty both copies. It fails when no
    // normal note stands on the cursor string, and then nothing is recorded.
    if (edit->after != edit->before)
        host.undoStack().push(measureEditCommand(host, QStringLiteral("Change accidental"), cursor.track, cursor.bar,
                                                 std::move(edit->before), std::move(edit->after),
                                                 stayingCursor(cursor), true, true));
    host.focusEditingView();
}

// Works on two forms of the same bars: the built records of the score tell which beats share a
// beam and how their stems are drawn, and the result is written into a JSON copy. Beats are
// matched between the two by voice and start tick.
void setStemDirections(EditHost& host, const QString& id, const Selection& cursor)
{
    // Held to the end because `track`, the measure records and the beat pointers below all lead
    // into this score.
    const std::shared_ptr<Score> score = host.liveScore();
    const ScorePage& page = host.page();
    const Track& track = score->tracks.at(static_cast<std::size_t>(cursor.track));
    const int transposition = engraving::shownTransposition(page, track);
    const bool automatic = id == QLatin1String("Note_AutoDirection");
    Json working = trackWorkingCopy(*score, page);
    Json& measures = workingTrackMeasures(working, cursor.track);
    int first = cursor.bar;
    int last = cursor.bar;
    if (page.selectionActive) {
        first = std::max(0, std::min(page.selectionAnchor.bar, page.selectionEnd.bar));
        last = std::max(page.selectionAnchor.bar, page.selectionEnd.bar);
    }
    // Keeps a selection that reaches past the end within the track; a track without measures gives
    // -1 and the loop does not run.
    last = std::min(last, static_cast<int>(track.measures.size()) - 1);
    for (int bar = first; bar <= last; ++bar) {
        const Measure& record = track.measures[static_cast<std::size_t>(bar)];
        std::vector<const Beat*> chosen;
        if (page.selectionActive) {
            for (const Beat& beat : record.beats)
                if ((page.wholeBarSelection || beat.voice == cursor.voice) && page.selectionContains(bar, beat.start))
                    chosen.push_back(&beat);
        } else {
            const auto beats = engraving::voiceBeats(record, cursor.voice);
            if (cursor.beat >= 0 && static_cast<std::size_t>(cursor.beat) < beats.size())
                chosen.push_back(beats[static_cast<std::size_t>(cursor.beat)]);
        }
        // Leaves beats that can have a stem to turn: status 1, at least one note, and shorter than
        // a whole note, whose duration value is 1.
        std::erase_if(chosen, [](const Beat* beat) {
            return beat->status != 1 || beat->durationValue <= 1 || beat->notes.empty();
        });
        const engraving::BeatGroups groups = engraving::beamGroups(record);
        // Selected beats under one beam lead to the same group, so the group is handled once, at
        // its first selected beat.
        std::set<const Beat*> done;
        Json& measure = measures.at(static_cast<std::size_t>(bar));
        for (const Beat* beat : chosen) {
            if (done.contains(beat))
                continue;
            // A beat outside every beam group stands alone. Otherwise the whole group replaces it,
            // so choosing one beat of a beam turns all its beats, including those outside the
            // selection.
            std::vector<const Beat*> group{beat};
            for (const auto& candidate : groups)
                if (std::find(candidate.begin(), candidate.end(), beat) != candidate.end())
                    group = candidate;
            // Read from the score as it is now, not from the working copy, so directions written
            // for earlier groups do not influence this one.
            const bool up = engraving::stemUp(track, record, group, engraving::layoutStaffSpace, transposition);
            // 0 leaves the direction to the layout. For inverting, a group drawn stem up gets 2
            // and one drawn stem down gets 1, the opposite side each time.
            const int value = automatic ? 0 : up ? 2 : 1;
            for (const Beat* member : group) {
                done.insert(member);
                Json* beats = voiceBeats(measure, member->voice);
                if (beats == nullptr)
                    continue;
                for (Json& written : *beats) {
                    // Without the numeric test a beat lacking "start" would read as 0 and be taken
                    // for a member at tick 0.
                    const Json* start = memberOf(written, "start");
                    if (start == nullptr || !start->is_number() || integerOr(written, "start", 0) != member->start)
                        continue;
                    if (Json* display = displayOf(written))
                        setEnum(*display, "beamDirection", "VoiceDirection", value);
                }
            }
        }
    }
    commitDocument(host, automatic ? QStringLiteral("Automatic direction") : QStringLiteral("Invert direction"),
                   std::move(working), cursor);
}

}

// Finds the tuplets in the built record, carries them over to the JSON measure as (voice, start)
// keys and flips their brackets there. Only the cursor bar is changed, even when the selection
// spans several bars.
void forceTupletBracketCommand(EditHost& host)
{
    if (editingBlocked(host))
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const Measure& record = recordAt(*score, cursor.track, cursor.bar);
    const std::int64_t cursorTick = page.cursorTick();
    std::set<std::pair<int, std::int64_t>> keys;
    for (const auto& group : engraving::tupletGroups(record)) {
        // One beat inside the selection, or under the cursor, is enough to take its whole tuplet,
        // because a bracket covers all the beats of its group.
        const bool hit = std::any_of(group.begin(), group.end(), [&](const Beat* beat) {
            if (page.selectionActive)
                return (page.wholeBarSelection || beat->voice == cursor.voice)
                    && page.selectionContains(cursor.bar, beat->start);
            return beat->voice == cursor.voice && beat->start == cursorTick;
        });
        if (hit)
            for (const Beat* beat : group)
                keys.emplace(beat->voice, beat->start);
    }
    if (keys.empty())
        return;
    // A copy of the live measure; the pointers collected next lead into it and hold because no
    // beat is added or removed before the commit.
    Json measure = measureAt(score->document, cursor.track, cursor.bar);
    std::vector<Json*> collected;
    for (int voice = 0; voice < 2; ++voice)
        if (Json* beats = voiceBeats(measure, voice))
            for (Json& beat : *beats) {
                const Json* start = memberOf(beat, "start");
                // displayOf also creates a missing "display", which the at("display") in the test
                // below relies on.
                if (start != nullptr && start->is_number() && keys.contains({voice, integerOr(beat, "start", 0)}))
                    if (displayOf(beat) != nullptr)
                        collected.push_back(&beat);
            }
    if (collected.empty())
        return;
    // Decided once before anything is written, so the group ends up uniform: with one of three
    // beats forced all three become forced, and the next run releases all three.
    const bool allForced = std::all_of(collected.begin(), collected.end(), [](Json* beat) {
        return flagOr(beat->at("display"), "forceBracket", false);
    });
    for (Json* beat : collected)
        (*beat)["display"]["forceBracket"] = !allForced;
    commitSingleMeasure(host, QStringLiteral("Force tuplet bracket"), cursor.track, cursor.bar, std::move(measure),
                        cursor, false);
    host.syncRhythm(true);
}

// Beaming is a matter between two beats, so there is no cursor form: without a range selection the
// command does nothing.
void beamCommand(EditHost& host, const QString& id)
{
    if (editingBlocked(host) || !host.page().selectionActive)
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    Json working = trackWorkingCopy(*score, page);
    Json& measures = workingTrackMeasures(working, cursor.track);
    for (int voice = 0; voice < 2; ++voice) {
        if (!page.wholeBarSelection && voice != cursor.voice)
            continue;
        // One list per voice across all the selected bars, so the last beat of one bar and the
        // first beat of the next also form a pair.
        std::vector<Json*> list;
        const int first = std::max(0, std::min(page.selectionAnchor.bar, page.selectionEnd.bar));
        const int last = std::max(page.selectionAnchor.bar, page.selectionEnd.bar);
        for (int bar = first; bar <= last && static_cast<std::size_t>(bar) < measures.size(); ++bar) {
            Json* beats = voiceBeats(measures[static_cast<std::size_t>(bar)], voice);
            if (beats == nullptr)
                continue;
            for (Json& beat : *beats) {
                // Beats of status 0 are left out, which makes the beats on either side of them
                // neighbours. Other beats that cannot be beamed stay in the list and separate
                // their neighbours.
                const Json* start = memberOf(beat, "start");
                if (start != nullptr && start->is_number() && page.selectionContains(bar, integerOr(beat, "start", 0))
                    && beatStatus(beat) != 0)
                    list.push_back(&beat);
            }
        }
        // The link between two beats is stored on the later one. The first selected beat is
        // therefore only read, and its link to the beat before the selection stays as it is.
        for (std::size_t k = 1; k < list.size(); ++k) {
            const Json& previous = *list[k - 1];
            Json& later = *list[k];
            if (!beamable(previous) || !beamable(later))
                continue;
            Json* display = displayOf(later);
            if (display == nullptr)
                continue;
            if (id == QLatin1String("Note_BreakSecondaryBeam")) {
                // Only the beams both beats have can be broken between them, hence the smaller
                // count: an eighth beside a sixteenth shares 1 and is left alone.
                const int shared = std::min(beamCount(durationValue(previous)), beamCount(durationValue(later)));
                // Each run moves on one step and wraps round: two 32nds share 3 beams and go 0, 1,
                // 2, 0, while two sixteenths share 2 and switch between 0 and 1.
                if (shared > 1) {
                    (*display)["breakSecondary"] = (integerOr(*display, "breakSecondary", 0) + 1) % shared;
                    (*display)["breakSecondaryTuplet"] = false;
                }
                // Goes on to the next pair before the writes below, so the main beam's break and
                // force flags survive a change of the secondary beams.
                continue;
            }
            (*display)["breakBeam"] = id == QLatin1String("Note_BreakLink");
            (*display)["forceBeam"] = id == QLatin1String("Note_ForceLink");
            // For this id both comparisons above give false, which clears the forced and the
            // broken link; the secondary breaks are reset as well. Forcing or breaking a link
            // keeps them.
            if (id == QLatin1String("Note_AutoLink")) {
                (*display)["breakSecondary"] = 0;
                (*display)["breakSecondaryTuplet"] = false;
            }
        }
    }
    // Reached even when no pair qualified; the commit compares the copy with the live document and
    // records nothing if they are equal.
    commitDocument(host, host.actionText(id), std::move(working), cursor);
}

void notationCommand(EditHost& host, const QString& id)
{
    if (editingBlocked(host))
        return;
    const std::shared_ptr<Score> score = host.liveScore();
    const Selection cursor = pageCursor(host.page());
    if (id == QLatin1String("Note_ChangeAccidental")) {
        // A percussion track is left untouched for this command only; the stem commands below
        // still apply to it.
        if (score->tracks.at(static_cast<std::size_t>(cursor.track)).isPercussionTrack)
            return;
        changeAccidentals(host, cursor);
        return;
    }
    // Any id other than the accidental one lands here, and setStemDirections treats everything but
    // "Note_AutoDirection" as inverting, so a new id needs its own branch above.
    setStemDirections(host, id, cursor);
}

}
