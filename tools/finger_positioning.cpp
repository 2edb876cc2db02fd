/*
 * Moves the notes of a bar range to other strings and frets by running the retuning placer with
 * one fretboard as both the old and the new. A pass over the track first finds the notes that ties
 * hold; the callback given to tickGroupsOf then fills in each note's pitch, limits and freedom to
 * move, placeTrack chooses the places, and the loop after it writes them. The groups and the tie
 * set keep pointers into the track's JSON, so no note may be added, removed or reordered before
 * those writes, which is why sorting comes last.
 */
#include "tools/finger_positioning.h"

#include "tools/json_integer.h"
#include "tools/sounding_together.h"
#include "tools/track_placement.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tesk::editing {

namespace {

// Notes that keep their string because a tie holds them: every tied note and the note it continues, looked up
// over the whole track, voice by voice.
std::set<const Json*> tieHeldNotes(Json& track)
{
    std::set<const Json*> held;
    Json& measures = track.at("measures");
    for (int voice = 0; voice < 2; ++voice) {
        // Kept across measures but fresh for each voice, so a tie at the start of a bar finds its
        // note in the bar before and never one of the other voice.
        std::map<int, const Json*> lastOnString;
        for (Json& measure : measures) {
            Json& voices = measure.at("voices");
            if (voice >= int(voices.size()))
                continue;
            for (Json& beat : voices.at(std::size_t(voice)).at("beats")) {
                const auto notes = beat.find("notes");
                if (notes == beat.end() || notes->is_null())
                    continue;
                for (Json& note : *notes) {
                    const int string = jsonInt(note.at("string"));
                    if (jsonInt(note.at("type").at("value")) == 2) {
                        held.insert(&note);
                        const auto previous = lastOnString.find(string);
                        if (previous != lastOnString.end())
                            held.insert(previous->second);
                    }
                    // A tied note becomes the last on its string too, so in a chain of ties each
                    // one holds the link before it and the whole chain is held.
                    lastOnString[string] = &note;
                }
            }
        }
    }
    return held;
}

// Whether the finger that stops the note also moves it: a bend, a vibrato or a slide.
bool movedByItsFinger(const Json& note)
{
    const auto effect = note.find("effect");
    if (effect == note.end() || !effect->is_object())
        return false;
    if (jsonIntegerOr(*effect, "vibrato", 0) != 0)
        return true;
    const auto slides = effect->find("slides");
    if (slides != effect->end() && slides->is_array() && !slides->empty())
        return true;
    const auto bend = effect->find("bend");
    if (bend == effect->end() || !bend->is_object())
        return false;
    const auto points = bend->find("points");
    // Points that are all at zero bend nothing, so they do not count as moving the note.
    return points != bend->end() && points->is_array()
           && std::any_of(points->begin(), points->end(),
                          [](const Json& point) { return point.is_object() && jsonIntegerOr(point, "value", 0) != 0; });
}

template<typename Visit>
void forRangeBeats(Json& measures, int firstBar, int lastBar, Visit visit)
{
    for (int bar = firstBar; bar <= lastBar; ++bar)
        for (Json& voice : measures.at(std::size_t(bar)).at("voices"))
            for (Json& beat : voice.at("beats"))
                visit(beat);
}

}

bool automaticPosition(Json& track, int firstBar, int lastBar, const PositioningProgress& progress)
{
    if (firstBar > lastBar)
        return true;
    // A tie in the bar after lastBar can hold a note inside the range, which a pass over the range
    // alone would miss.
    const std::set<const Json*> held = tieHeldNotes(track);

    retuning::PlacementRules rules;
    rules.shareStrings = true;
    rules.together = true;
    rules.positioning = true;
    rules.oldBoard = retuning::fretboardOf(track);
    rules.newBoard = rules.oldBoard;
    const retuning::Fretboard& board = rules.oldBoard;
    const int stringCount = int(board.open.size());
    // The stored count may be any integer.
    const int fretCount = int(std::clamp<std::int64_t>(jsonIntegerOr(track, "fretCount", 24), 0, 127));

    // Where the last note of each voice and string ends, when it slides on into the next one.
    std::map<std::pair<int, int>, long long> slidingOn;
    std::vector<retuning::TickGroup> groups =
        retuning::tickGroupsOf(track, true, [&](retuning::RetuneNote& entry, const NotePlace& place) {
            const int bar = int(place[0]);
            // Notes of the bars beside the range sound with its notes only where a tie, a slide or an overfull bar
            // joins them: they are placed around, never moved.
            if (bar < firstBar - 1 || bar > lastBar + 1)
                return false;
            // With firstBar 4 and lastBar 6, notes of bars 3 and 7 get this far with inside false
            // and end up fixed; those of bars 2 and 8 have already been turned away.
            const bool inside = bar >= firstBar && bar <= lastBar;
            Json& note = *entry.note;
            const int fret = jsonInt(note.at("value"));
            if (entry.oldString < 1 || entry.oldString > stringCount) {
                if (inside)
                    throw std::out_of_range("The note's string " + std::to_string(entry.oldString)
                                            + " is not one of the track's strings.");
                return false;
            }
            entry.oldOpenPitch = board.open[std::size_t(entry.oldString - 1)];
            entry.oldFret = fret;
            // A fret below the capo sounds as the capo does: with the capo at 2, frets 0 and 2
            // both give the open pitch plus 2, while fret 5 gives it plus 5.
            entry.pitch = entry.oldOpenPitch + std::max<long long>(fret, board.capo);
            entry.known = true;
            retuning::readNaturalHarmonic(entry, board);
            entry.lastFret = fretCount;
            entry.neckFret = fretCount;
            entry.joinsNext = retuning::joinsNextNote(note);
            entry.fixed = !inside || entry.dead || held.count(&note) > 0;
            // Must be read before the update below, which replaces or erases the entry for this
            // voice and string. A slide whose note ends at 960 reaches only a note that starts at
            // exactly 960.
            const auto slide = slidingOn.find({entry.voice, entry.oldString});
            const bool slidInto = slide != slidingOn.end() && slide->second == entry.start && entry.struck();
            entry.fingered = movedByItsFinger(note) || slidInto;
            if (retuning::slidesToNextNote(note))
                slidingOn[{entry.voice, entry.oldString}] = entry.end;
            else
                slidingOn.erase({entry.voice, entry.oldString});
            return true;
        });
    std::size_t total = 0;
    for (retuning::TickGroup& group : groups) {
        const int bar = group.notes.front().bar;
        group.outside = bar < firstBar || bar > lastBar;
        total += group.outside ? 0 : 1;
    }
    retuning::findLinkTargets(groups);
    if (progress)
        rules.progress = [&](std::size_t done) { return progress(done, total); };
    std::vector<retuning::NotePlacement> placements;
    if (retuning::placeTrack(groups, rules, placements) == retuning::TrackOutcome::Stopped)
        return false;
    // Where the second member is empty there is no place to write, and the note keeps the string
    // and fret it had.
    for (const retuning::NotePlacement& placement : placements)
        if (!placement.first.fixed && placement.second)
            retuning::writePlace(*placement.first.note, *placement.second, board, board);

    forRangeBeats(track.at("measures"), firstBar, lastBar, [](Json& beat) {
        const auto notes = beat.find("notes");
        if (notes == beat.end() || !notes->is_array())
            return;
        // The sort is stable, so notes that share a string keep their order.
        std::stable_sort(notes->begin(), notes->end(), [](const Json& a, const Json& b) {
            return jsonInt(a.at("string")) < jsonInt(b.at("string"));
        });
    });
    return true;
}

}
