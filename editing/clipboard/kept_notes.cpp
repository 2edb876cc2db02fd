// The pasted bars are handed to the pitch tools' placement in a pair of songs of their own: the tracks' bars before
// the run empty, so that the bars a question names are where the notes landed, and the run's notes all counted as
// moved, so that none is left beyond the neck or under the capo without being asked about.
#include "editing/clipboard/kept_notes.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/bar_list.h"
#include "model/score.h"
#include "tools/json_integer.h"
#include "tools/struck_tie_places.h"

#include <algorithm>
#include <stdexcept>

namespace tesk::editing {

namespace {

// A pasted note as a pitch tool leaves a note it moved: each fret (grace and trill too) the distance above the
// open string it was copied on of the pitch it sounds there, a fret under the capo sounding at the capo. A dead
// note sounds no pitch and stays on its string, where the notes it mutes keep theirs whenever they can, or on the
// track's lowest string when it has fewer.
void writeSoundingFrets(Json& measure, int capo, int sourceStrings, int strings)
{
    Json* voices = memberOf(measure, "voices");
    if (voices == nullptr || !voices->is_array())
        return;
    for (Json& voice : *voices) {
        Json* beats = memberOf(voice, "beats");
        if (beats == nullptr || !beats->is_array())
            continue;
        for (Json& beat : *beats) {
            Json* notes = memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (Json& note : *notes) {
                if (enumOr(note, "type", normalNoteType) == deadNoteType) {
                    const std::int64_t string = integerOr(note, "string", 0);
                    if (string >= 1 && string <= sourceStrings)
                        note["string"] = std::min<std::int64_t>(string, strings);
                    continue;
                }
                note["value"] = std::max<std::int64_t>(integerOr(note, "value", 0), capo);
                forFollowingFrets(note, [capo](Json& item) {
                    item["fret"] = std::max<std::int64_t>(integerOr(item, "fret", 0), capo);
                });
            }
        }
    }
}

// The pasted ties that hold nothing, read with the tuning they were copied with: a tie within the run holds the
// note before it as it did where it was copied; a tie opening the run has no note before it in the placement and
// is placed as the note it sounds, the repair after the paste telling whether it holds what it lands after.
NotePlaces struckTiesOfRun(const Json& track, const Json& source, const Json& headers, int first, int last)
{
    Json frame = trackWithoutBars(track);
    frame["strings"] = source.at("sourceStrings");
    frame["offset"] = integerOr(source, "sourceCapo", 0);
    Json runHeaders = Json::array();
    for (int bar = first; bar <= last; ++bar) {
        Json measure = track.at("measures").at(static_cast<std::size_t>(bar));
        measure["headerIndex"] = bar - first;
        frame["measures"].push_back(std::move(measure));
        runHeaders.push_back(headers.at(static_cast<std::size_t>(bar)));
    }
    NotePlaces places;
    for (NotePlace place : struckTiePlaces(frame, runHeaders)) {
        place[0] += static_cast<std::size_t>(first);
        places.insert(place);
    }
    return places;
}

}

std::optional<Json> placeKeptNotesWithinNeck(const Json& song, const Json& moved, const std::vector<int>& tracks,
                                             const StruckTiesByTrack& struck)
{
    Json placed = moved;
    if (refingerTouchedTracks(song, placed, tracks, false, false, NeckReach::WithinNeck, {}, nullptr, &struck)
        == RefingerOutcome::Placed)
        return placed;
    Json deleted = moved;
    std::vector<TrackLosses> losses;
    refingerTouchedTracks(song, deleted, tracks, true, false, NeckReach::WithinNeck, {}, &losses, &struck);
    std::set<int> bars;
    for (const TrackLosses& track : losses)
        bars.insert(track.losses.removed.begin(), track.losses.removed.end());
    throw std::runtime_error(QStringLiteral("Some pasted notes fit no string of their track within its frets, in %1.")
                                 .arg(barList(bars))
                                 .toStdString());
}

bool keepPastedPitches(Json& document, const std::vector<KeptNotesTrack>& tracks, int first, int last,
                       const KeptNotesPlacement& place)
{
    if (tracks.empty() || last < first)
        return true;
    const Json& headers = headersOf(document);
    Json& documentTracks = tracksOf(document);
    // Every track has its place, so that the placement's track numbers are the score's; only the pasted ones have
    // bars.
    Json song = {{"tracks", Json::array()}};
    for (const Json& track : documentTracks)
        song["tracks"].push_back(trackWithoutBars(track));
    Json moved = song;
    StruckTiesByTrack struck;
    std::vector<int> touched;
    for (const KeptNotesTrack& kept : tracks) {
        const Json& track = documentTracks.at(static_cast<std::size_t>(kept.track));
        const Json& sourceStrings = kept.source.at("sourceStrings");
        const int capo = static_cast<int>(integerOr(kept.source, "sourceCapo", 0));
        Json& before = song["tracks"][static_cast<std::size_t>(kept.track)];
        before["strings"] = sourceStrings;
        before["offset"] = capo;
        Json& after = moved["tracks"][static_cast<std::size_t>(kept.track)];
        for (int bar = 0; bar <= last; ++bar) {
            before["measures"].push_back(Json::object());
            if (bar < first) {
                after["measures"].push_back(Json::object());
                continue;
            }
            Json measure = track.at("measures").at(static_cast<std::size_t>(bar));
            writeSoundingFrets(measure, capo, static_cast<int>(sourceStrings.size()),
                               static_cast<int>(track.at("strings").size()));
            after["measures"].push_back(std::move(measure));
        }
        struck[kept.track] = struckTiesOfRun(track, kept.source, headers, first, last);
        touched.push_back(kept.track);
    }
    std::sort(touched.begin(), touched.end());
    std::optional<Json> placed = place ? place(song, moved, touched, struck)
                                       : placeKeptNotesWithinNeck(song, moved, touched, struck);
    if (!placed)
        return false;
    for (const int t : touched) {
        Json& measures = documentTracks.at(static_cast<std::size_t>(t)).at("measures");
        Json& placedMeasures = placed->at("tracks").at(static_cast<std::size_t>(t)).at("measures");
        for (int bar = first; bar <= last; ++bar)
            measures.at(static_cast<std::size_t>(bar)) = std::move(placedMeasures.at(static_cast<std::size_t>(bar)));
    }
    return true;
}

}
