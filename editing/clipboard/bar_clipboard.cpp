// Bars taken out, put in and emptied as runs: each array is rebuilt once however many bars move, so that a paste
// or cut of thousands of bars costs one pass over the score rather than one per bar.
#include "editing/clipboard/bar_clipboard.h"

#include "editing/bar_structure.h"
#include "editing/clipboard/kept_notes.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/document_access.h"
#include "editing/held_mix_settings.h"
#include "editing/json_read.h"
#include "editing/lyrics_shift.h"
#include "editing/own_mix_changes.h"
#include "editing/song_wide_changes.h"
#include "editing/ties.h"
#include "model/bar_list.h"
#include "model/defaults.h"
#include "model/timeline.h"

#include <algorithm>
#include <set>
#include <vector>
#include <stdexcept>

namespace tesk::editing {

namespace {

bool fitsStrings(const Json& measure, std::int64_t strings)
{
    const Json* voices = memberOf(measure, "voices");
    if (voices == nullptr || !voices->is_array())
        return true;
    for (const Json& voice : *voices) {
        const Json* beats = memberOf(voice, "beats");
        if (beats == nullptr || !beats->is_array())
            continue;
        for (const Json& beat : *beats) {
            const Json* notes = memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (const Json& note : *notes)
                if (integerOr(note, "string", 0) > strings)
                    return false;
        }
    }
    return true;
}

// What a pasted bar's notes are placed by when the destination track has another tuning: the source track's
// strings, capo and kind, as a notes payload names them.
Json sourceTuning(const Json& track)
{
    const Json* percussion = memberOf(track, "isPercussionTrack");
    const Json* strings = memberOf(track, "strings");
    return {{"sourceStrings", strings != nullptr ? *strings : Json()},
            {"sourceCapo", clipboardCapo(track)},
            {"percussion", percussion != nullptr ? *percussion : Json()}};
}

// Whether the copied track's notes land on another tuning or string count; drum tracks keep their keys.
bool tuningChanges(const Json& payload, std::size_t copied, const Json& track)
{
    const Json* sources = memberOf(payload, "sourceTracks");
    if (sources == nullptr || !sources->is_array() || copied >= sources->size())
        return false;
    const Json& source = (*sources)[copied];
    return !flagOr(source, "percussion", false) && !flagOr(track, "isPercussionTrack", false)
           && tuningsDiffer(source, track);
}

// The bars (from 0, as numbered where they were copied) whose notes name a string the track does not have.
std::set<int> barsBeyondStrings(const Json& headers, const Json& measures, std::int64_t strings)
{
    std::set<int> bars;
    for (std::size_t i = 0; i < measures.size(); ++i)
        if (!fitsStrings(measures[i], strings))
            bars.insert(static_cast<int>(integerOr(headers.at(i), "number", static_cast<std::int64_t>(i) + 1)) - 1);
    return bars;
}

// The tempo change heard at the tick, or the song's own tempo as one: a tempo given back after pasted bars starts
// at once and reads as the one it gives back.
Json tempoHeardAt(const Json& document, std::int64_t tick)
{
    Json heard = tempoChangeAt(document, tick);
    if (heard.is_null()) {
        const Json& song = document.at("song");
        heard = Json::object();
        heard["tempo"] = defaults().at("MixTableItem");
        heard["tempo"]["value"] = integerOr(song, "tempo", 120);
        heard["tempoName"] = memberOrNull(song, "tempoName").is_string() ? song.at("tempoName") : Json("");
        heard["hideTempo"] = flagOr(song, "hideTempo", false);
    }
    heard["tempo"]["duration"] = 0;
    return heard;
}

void emptyVoices(Json& measure)
{
    for (Json& voice : measure.at("voices"))
        voice["beats"] = Json::array();
}

// The array with elements [first, last] taken out, in one pass.
void eraseRun(Json& array, std::size_t first, std::size_t last)
{
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(first), array.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

}

Json copyBars(const Json& document, int track, int first, int last, bool allTracks)
{
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    if (first < 0 || last < first || static_cast<std::size_t>(last) >= headers.size() || track < 0
        || static_cast<std::size_t>(track) >= tracks.size())
        throw std::runtime_error("Invalid measure position.");
    Json payload = {{"allTracks", allTracks}, {"headers", Json::array()}, {"measures", Json::array()}};
    for (int bar = first; bar <= last; ++bar)
        payload["headers"].push_back(headers[static_cast<std::size_t>(bar)]);
    payload["sourceTracks"] = Json::array();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (!allTracks && t != static_cast<std::size_t>(track))
            continue;
        Json measures = Json::array();
        for (int bar = first; bar <= last; ++bar)
            measures.push_back(measureAt(document, static_cast<int>(t), bar));
        payload["measures"].push_back(std::move(measures));
        payload["sourceTracks"].push_back(sourceTuning(tracks[t]));
    }
    return payload;
}

bool pasteChangesTuning(const Json& document, int track, const Json& payload)
{
    const Json& tracks = tracksOf(document);
    const bool allTracks = payload.at("allTracks").get<bool>();
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if ((allTracks || t == static_cast<std::size_t>(track)) && tuningChanges(payload, allTracks ? t : 0, tracks[t]))
            return true;
    return false;
}

BarRun cutBars(Json& document, int first, int last)
{
    Json& headers = headersOf(document);
    Json& tracks = tracksOf(document);
    const auto count = static_cast<int>(headers.size());
    if (first < 0 || last < first || last >= count)
        throw std::runtime_error("Cannot delete a bar at this position.");
    // Removing from the last bar down, the first bar is kept and emptied once it is the only one left.
    const bool keepFirst = last - first + 1 == count;
    const int from = keepFirst ? 1 : first;
    for (Json& track : tracks) {
        Json& measures = track.at("measures");
        if (measures.size() != headers.size())
            throw std::runtime_error("Cannot delete a bar at this position.");
    }
    // The bars after the run keep the tempo, instruments and levels they played at.
    Json handedOn = changesHandedOnByBars(document, first, last);
    const HeldSettings held = settingsHeldAt(document, last + 1);
    if (from <= last) {
        eraseRun(headers, static_cast<std::size_t>(from), static_cast<std::size_t>(last));
        for (Json& track : tracks)
            eraseRun(track.at("measures"), static_cast<std::size_t>(from), static_cast<std::size_t>(last));
        shiftLyricsLines(document.at("song"), from, last - from + 1, false);
    }
    if (keepFirst)
        for (Json& track : tracks)
            emptyVoices(track.at("measures").at(0));
    stampTimeline(document);
    // The bar after the run follows the bar before it now: a tie there that held a cut note is struck, as the page
    // and playback already play it, so that the save keeps it; so is a later tie, across empty bars, whose note
    // before it on its string was cut and which now follows another fret, as Delete Bar repairs it.
    if (!keepFirst)
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            strikeTiesHoldingNothing(document, static_cast<int>(t), first, first);
            repairTies(document, static_cast<int>(t));
        }
    keepHeldSettings(document, first, held, handedOn);
    handOnToBar(document, first, std::move(handedOn));
    return BarRun{from, std::max(0, last - from + 1), 0};
}

int pasteBars(Json& document, int track, int at, int count, BarPlacement placement, const Json& payload,
              bool keepNotes, const KeptNotesPlacement& place, DirectionChanges* directions, BarRun* run)
{
    const bool allTracks = payload.at("allTracks").get<bool>();
    const Json& copiedHeaders = payload.at("headers");
    const Json& copiedMeasures = payload.at("measures");
    Json& headers = headersOf(document);
    Json& tracks = tracksOf(document);
    const auto existing = static_cast<std::int64_t>(headers.size());
    const auto perCopy = static_cast<std::int64_t>(copiedHeaders.size());
    const std::int64_t total = perCopy * std::max(count, 0);
    if (total > scoreBarLimit || total + existing > scoreBarLimit)
        throw std::runtime_error("That paste exceeds the score's supported bar count.");
    if (allTracks && copiedMeasures.size() != tracks.size())
        throw std::runtime_error(
            "The copied track count differs from this score. Copy one track to paste between scores.");
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size() || perCopy == 0)
        throw std::runtime_error("Invalid measure position.");
    const std::int64_t start = placement == BarPlacement::AtEnd ? existing : at;
    if (start < 0 || start > existing || existing == 0)
        refuseInsertPosition();
    for (const Json& each : tracks)
        if (each.at("measures").size() != headers.size())
            refuseInsertPosition();
    // Drum notes go to drum tracks and instrument notes to instrument tracks. Notes keep their pitch on a track of
    // another tuning where the user asked so; otherwise they keep their strings and frets, which the track must have.
    const Json* sources = memberOf(payload, "sourceTracks");
    std::vector<KeptNotesTrack> kept;
    std::vector<bool> placed(tracks.size(), false);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (!allTracks && t != static_cast<std::size_t>(track))
            continue;
        const std::size_t copied = allTracks ? t : 0;
        if (sources != nullptr && sources->is_array() && copied < sources->size())
            refuseOtherTrackKind(memberOrNull((*sources)[copied], "percussion"), tracks[t]);
        placed[t] = keepNotes && tuningChanges(payload, copied, tracks[t]);
        if (placed[t]) {
            kept.push_back({static_cast<int>(t), (*sources)[copied]});
            continue;
        }
        const std::set<int> beyond = barsBeyondStrings(copiedHeaders, copiedMeasures.at(allTracks ? t : 0),
                                                       static_cast<std::int64_t>(tracks[t].at("strings").size()));
        if (!beyond.empty())
            throw std::runtime_error(
                QStringLiteral("The destination track has fewer strings than the notes copied from %1.")
                    .arg(barList(beyond))
                    .toStdString());
    }

    // Bars past the pasted run keep their place after it; over the selection the run replaces the bars it covers.
    const bool over = placement == BarPlacement::AtSelection;
    const std::int64_t resumeAt = over ? std::min(existing, start + total) : start;
    // The tempo the bars after the run played at, which they keep whatever tempo the pasted bars bring.
    const Json resumedTempo =
        resumeAt < existing
            ? tempoHeardAt(document, integerOr(headers.at(static_cast<std::size_t>(resumeAt)), "start", 0))
            : Json();
    // And each track's instrument and levels, whatever the pasted bars set and the replaced ones had set.
    const HeldSettings held = settingsHeldAt(document, static_cast<int>(resumeAt));
    const std::int64_t inserted = over ? std::max<std::int64_t>(0, start + total - existing) : total;
    // The direction signs of the bars the run replaces go with them, which the user is told.
    const bool replacesHeaders = allTracks && resumeAt > start;
    const std::vector<DirectionOnBar> signsBefore =
        replacesHeaders ? directionsOn(headers, 0, static_cast<int>(existing) - 1) : std::vector<DirectionOnBar>();
    // Bars put in between two bars of an alternate ending belong to it, as an inserted empty bar does; pasted
    // headers that bring repeat signs of their own keep them.
    const int ending = over ? 0 : endingOfInsertedBars(headers, static_cast<int>(start));
    // A bar the paste adds takes its signature from the bar before the first one added, the first bar when there
    // is none.
    const std::int64_t firstAdded = over ? existing : start;
    const Json added = emptyBarHeader(
        headers.at(static_cast<std::size_t>(std::clamp<std::int64_t>(firstAdded - 1, 0, existing - 1))), ending);

    // Each array keeps its elements before the run, gets the run, and keeps the elements from resumeAt on; a run
    // laid over the selection may keep an element it covers.
    const auto layRun = [&](Json& array, const auto& element) {
        Json rebuilt = Json::array();
        rebuilt.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(existing + inserted));
        for (std::int64_t bar = 0; bar < start; ++bar)
            rebuilt.push_back(std::move(array[static_cast<std::size_t>(bar)]));
        for (std::int64_t i = 0; i < total; ++i) {
            const std::int64_t position = start + i;
            Json* covered = over && position < existing ? &array[static_cast<std::size_t>(position)] : nullptr;
            rebuilt.push_back(element(i, position, covered));
        }
        for (std::int64_t bar = resumeAt; bar < existing; ++bar)
            rebuilt.push_back(std::move(array[static_cast<std::size_t>(bar)]));
        array = std::move(rebuilt);
    };
    const Json& blank = defaults().at("Measure");
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const bool pasted = allTracks || t == static_cast<std::size_t>(track);
        const Json& source = copiedMeasures.at(allTracks ? t : 0);
        layRun(tracks[t].at("measures"), [&](std::int64_t i, std::int64_t position, Json* covered) {
            if (!pasted)
                return covered != nullptr ? std::move(*covered) : blank;
            Json measure = source[static_cast<std::size_t>(i % perCopy)];
            measure["headerIndex"] = position;
            return measure;
        });
    }
    layRun(headers, [&](std::int64_t i, std::int64_t position, Json* covered) {
        if (!allTracks)
            return covered != nullptr ? std::move(*covered) : added;
        Json header = copiedHeaders[static_cast<std::size_t>(i % perCopy)];
        header["number"] = position + 1;
        if (ending != 0 && !flagOr(header, "isRepeatOpen", false) && integerOr(header, "repeatClose", -1) < 0
            && integerOr(header, "repeatAlternative", 0) == 0)
            header["repeatAlternative"] = ending;
        return header;
    });
    if (!over && total > 0)
        shiftLyricsLines(document.at("song"), static_cast<int>(start), static_cast<int>(total), true);
    stampTimeline(document);
    const auto firstPasted = static_cast<int>(start);
    const auto lastPasted = static_cast<int>(start + total - 1);
    // A direction sign stands on one bar of the score: where the score has it, the pasted bars leave it out.
    if (allTracks) {
        DirectionChanges told;
        told.leftOut = keepDirectionsOnce(headers, firstPasted, lastPasted);
        if (replacesHeaders)
            tellRemovedDirections(headers, signsBefore, firstPasted, static_cast<int>(resumeAt) - 1, told);
        if (directions != nullptr)
            *directions = std::move(told);
    }
    // The notes kept at their pitch find their strings once the bars stand where they sound.
    if (!keepPastedPitches(document, kept, firstPasted, lastPasted, place))
        return -1;
    // A pasted tie that holds nothing where it lands is struck, as the page and playback already play it, so that
    // what is written is what sounds and the save keeps it; likewise in the bar after the run.
    const std::int64_t lastTouched = std::min(start + total, static_cast<std::int64_t>(headers.size()) - 1);
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if (allTracks || t == static_cast<std::size_t>(track))
            strikeTiesHoldingNothing(document, static_cast<int>(t), static_cast<int>(start),
                                     static_cast<int>(lastTouched));
    if (resumeAt < existing) {
        // The bar after the run follows the pasted bars now: a tie there that held the note before them on is
        // struck again, and so is a later tie, across empty bars, whose note before it on its string was replaced,
        // in every track whose bars were put in or pasted.
        const auto after = static_cast<int>(start + total);
        for (std::size_t t = 0; t < tracks.size(); ++t)
            if (!over || allTracks || t == static_cast<std::size_t>(track))
                repairTies(document, static_cast<int>(t));
        const std::int64_t resumed = integerOr(headers.at(static_cast<std::size_t>(start + total)), "start", 0);
        if (tempoHeardAt(document, resumed).at("tempo").at("value") != resumedTempo.at("tempo").at("value"))
            placeSongWideChange(document, resumed, resumedTempo, HandingEdit::Paste);
        keepHeldSettings(document, after, held, Json::object());
    }
    if (run != nullptr)
        *run = BarRun{static_cast<int>(over ? existing : start), 0, static_cast<int>(inserted)};
    return static_cast<int>(start);
}

std::set<int> clearBars(Json& document, int track, bool allTracks, int first, int last)
{
    Json& tracks = tracksOf(document);
    const auto count = static_cast<int>(headersOf(document).size());
    if (first < 0 || last < first || last >= count)
        throw std::runtime_error("Invalid measure position.");
    const auto cleared = [&](int t, int bar) {
        return (allTracks || t == track) && bar >= first && bar <= last;
    };
    // What each cleared beat set for its own track stays in force at its time, on the rests left there.
    const std::vector<OwnMixChange> own = ownMixChanges(document, cleared);
    // The song's tempo stays: what the cleared beats carried for the whole song goes to the other tracks, or back
    // onto rests of the cleared bars at its time where no other track takes it.
    const CarriedChanges carried = carrySongWideChanges(document, cleared);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (!allTracks && t != static_cast<std::size_t>(track))
            continue;
        for (int bar = first; bar <= last; ++bar)
            emptyVoices(measureAt(document, static_cast<int>(t), bar));
    }
    stampTimeline(document);
    std::set<int> lost;
    const std::vector<UnplacedChange> left = keepOnOwnBeats(document, carried.unplaced);
    for (const UnplacedChange& change : keepBetweenBeats(document, cleared, left, HandingEdit::ClearBars))
        lost.insert(barAtTick(document, change.tick));
    keepOwnMixChanges(document, own);
    for (std::size_t t = 0; t < tracks.size(); ++t)
        if (allTracks || t == static_cast<std::size_t>(track))
            repairTies(document, static_cast<int>(t));
    return lost;
}

}
