#include "tools/retune.h"

#include "tools/json_integer.h"
#include "tools/note_sound.h"
#include "tools/sounding_together.h"
#include "tools/track_placement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace tesk::editing {

namespace {

using retuning::Fretboard;
using retuning::NotePlacement;
using retuning::RetuneCandidate;
using retuning::RetuneNote;
using retuning::TickGroup;
using retuning::intMember;
using retuning::optionalInt;

// The highest fret a score file keeps for a note.
constexpr int lastStoredFret = 99;

// With soundingFrets every fret of the new track is read as the distance above the old open string of the pitch
// it should sound, as a pitch tool leaves it; else as a stored fret, sounding at open + max(fret, capo).
enum class FretReading { Stored, Sounding, CapoRaisesStrings };

// The note at the same place of another track, or nullptr where that track has none.
const Json* noteAt(const Json& track, std::size_t measure, std::size_t voice, std::size_t beat, std::size_t note)
{
    const Json* found = &track;
    const auto step = [&found](const char* key, std::size_t index) {
        if (found == nullptr || !found->is_object())
            return found = nullptr;
        const auto list = found->find(key);
        found = list != found->end() && list->is_array() && index < list->size() ? &(*list)[index] : nullptr;
        return found;
    };
    step("measures", measure);
    step("voices", voice);
    step("beats", beat);
    step("notes", note);
    return found;
}

// The frets a note may take under the reach: the tool's own moves are held to the neck, and so are the notes it
// did not move, which a moved note may push onto another string; only a note the tool left beyond the neck keeps
// the retuning's limit, so that it stays where it was written.
void limitFrets(RetuneNote& entry, const Json& oldTrack, const std::array<std::size_t, 4>& place, NeckReach reach,
                int neck)
{
    if (reach == NeckReach::Unlimited)
        return;
    const Json* before = noteAt(oldTrack, place[0], place[1], place[2], place[3]);
    const std::int64_t fret = jsonIntegerOr(*entry.note, "value", 0);
    entry.unmoved = before != nullptr && jsonIntegerOr(*before, "value", 0) == fret;
    if (entry.unmoved && fret > neck)
        return;
    entry.neckFret = neck;
    entry.lastFret = reach == NeckReach::WithinNeck ? neck : lastStoredFret;
}

// A part whose file gives it no strings opens on strings tuned to 0, its frets saying only which pitch it plays:
// it has no neck. What the page shows of a track (its tablature hidden or not) says nothing of its neck.
bool hasNeck(const Json& track)
{
    const auto strings = track.find("strings");
    if (strings == track.end() || !strings->is_array())
        return false;
    return std::any_of(strings->begin(), strings->end(),
                       [](const Json& string) { return string.is_object() && optionalInt(string, "value", 0) != 0; });
}

bool placePitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable,
                  FretReading reading, NeckReach reach = NeckReach::Unlimited, PlacementLosses* losses = nullptr,
                  const NotePlaces* struckTies = nullptr)
{
    // The pitch tools and the retuning on the neck share a neck's strings out among the voices; the format's own
    // retuning and the importers keep each voice to its own strings, as the files they read do, and so does a part
    // without a neck, whose strings only carry its pitches.
    const bool onNeck = hasNeck(newTrack);
    // The importers' strings only carry the pitches their files give; on a neck a harmonic keeps its sound.
    const bool harmonicsSound = onNeck && reading != FretReading::CapoRaisesStrings;
    const bool shareStrings = onNeck && (reading == FretReading::Sounding || reach != NeckReach::Unlimited);
    if (!onNeck)
        reach = NeckReach::Unlimited;
    // Placed first and written only once every group has its places, so a strict failure leaves the track as it
    // was without a copy of it.
    Json& working = newTrack;
    oldTrack.at("strings").get_ref<const Json::array_t&>();
    retuning::PlacementRules rules;
    rules.shareStrings = shareStrings;
    // Beats that sound together are placed together where notes share out a neck's strings.
    rules.together = shareStrings && reach != NeckReach::Unlimited;
    rules.deleteUnplayable = deleteUnplayable;
    rules.octaveShift = octaveShiftUnplayable;
    rules.reach = reach;
    rules.losses = losses;
    Fretboard& oldBoard = rules.oldBoard;
    Fretboard& newBoard = rules.newBoard;
    oldBoard = retuning::fretboardOf(oldTrack);
    newBoard = retuning::fretboardOf(working);
    if (reading != FretReading::Stored)
        oldBoard.capo = std::numeric_limits<int>::min();
    if (reading == FretReading::CapoRaisesStrings) {
        for (long long& open : oldBoard.open)
            open += optionalInt(oldTrack, "offset", 0);
        for (long long& open : newBoard.open)
            open += optionalInt(working, "offset", 0);
        newBoard.capo = 0;
    }
    const std::vector<long long>& oldOpen = oldBoard.open;
    const int neck = int(std::clamp<std::int64_t>(jsonIntegerOr(working, "fretCount", 24), 0, lastStoredFret));

    std::vector<TickGroup> groups =
        retuning::tickGroupsOf(working, shareStrings, [&](RetuneNote& entry, const NotePlace& place) {
            Json& note = *entry.note;
            const long long fret = intMember(note, "value");
            entry.struckTie = entry.tied && struckTies != nullptr && struckTies->count(place) != 0;
            entry.joinsNext = rules.together && retuning::joinsNextNote(note);
            // Notes on strings the old track does not have cannot be placed.
            if (entry.oldString >= 1 && entry.oldString <= int(oldOpen.size())) {
                entry.oldOpenPitch = oldOpen[std::size_t(entry.oldString - 1)];
                entry.oldFret = fret;
                entry.pitch = entry.oldOpenPitch + std::max(fret, oldBoard.capo);
                entry.known = true;
                if (harmonicsSound)
                    retuning::readNaturalHarmonic(entry, oldBoard);
            }
            limitFrets(entry, oldTrack, place, reach, neck);
            entry.leftAlone = entry.unmoved && reading == FretReading::Sounding;
            return true;
        });
    // Slides and hammer-ons keep their notes on one string only on a neck; elsewhere strings only carry pitches.
    if (rules.together)
        retuning::findLinkTargets(groups);
    std::vector<NotePlacement> placements;
    if (retuning::placeTrack(groups, rules, placements) != retuning::TrackOutcome::Placed)
        return false;

    for (const NotePlacement& placement : placements) {
        if (placement.second)
            retuning::writePlace(*placement.first.note, *placement.second, oldBoard, newBoard);
        else
            (*placement.first.note)["$retuningDelete"] = true;
    }

    const auto measures = working.find("measures");
    if (measures != working.end()) {
        for (Json& measure : *measures) {
            const auto voices = measure.find("voices");
            if (voices == measure.end())
                continue;
            for (Json& voice : *voices) {
                const auto beats = voice.find("beats");
                if (beats == voice.end())
                    continue;
                for (Json& beat : *beats) {
                    const auto notes = beat.find("notes");
                    if (notes == beat.end())
                        continue;
                    const bool hadNotes = !notes->empty();
                    Json kept = Json::array();
                    for (Json& note : *notes) {
                        const auto mark = note.find("$retuningDelete");
                        if (mark == note.end() || !mark->is_boolean() || !mark->get<bool>())
                            kept.push_back(std::move(note));
                    }
                    std::stable_sort(kept.begin(), kept.end(), [](const Json& a, const Json& b) {
                        return intMember(a, "string") < intMember(b, "string");
                    });
                    const bool emptied = hadNotes && kept.empty();
                    *notes = std::move(kept);
                    // After the notes: adding a "status" the beat lacked moves its members and the iterator with them.
                    if (emptied)
                        beat["status"]["value"] = 2;
                }
            }
        }
    }
    return true;
}

}

bool preserveTuningPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable)
{
    return placePitches(oldTrack, newTrack, deleteUnplayable, octaveShiftUnplayable, FretReading::Stored);
}

bool placeMovedPitches(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable,
                       NeckReach reach, PlacementLosses* losses, const NotePlaces& struckTies)
{
    return placePitches(oldTrack, newTrack, deleteUnplayable, octaveShiftUnplayable, FretReading::Sounding, reach,
                        losses, &struckTies);
}

bool retuneOnNeck(const Json& oldTrack, Json& newTrack, bool deleteUnplayable, bool octaveShiftUnplayable,
                  const NotePlaces& struckTies)
{
    return placePitches(oldTrack, newTrack, deleteUnplayable, octaveShiftUnplayable, FretReading::Stored,
                        NeckReach::BeyondNeckKept, nullptr, &struckTies);
}

std::set<int> barsWithoutPlace(const Json& oldTrack, const Json& newTrack, NeckReach reach, const NotePlaces& struckTies)
{
    PlacementLosses losses;
    Json placed = newTrack;
    placePitches(oldTrack, placed, true, false, FretReading::Sounding, reach, &losses, &struckTies);
    return losses.removed;
}

PlacementLosses retuneLosses(const Json& oldTrack, const Json& newTrack, const NotePlaces& struckTies)
{
    PlacementLosses losses;
    Json deleted = newTrack;
    placePitches(oldTrack, deleted, true, false, FretReading::Stored, NeckReach::BeyondNeckKept, &losses, &struckTies);
    PlacementLosses shifting;
    Json shifted = newTrack;
    placePitches(oldTrack, shifted, false, true, FretReading::Stored, NeckReach::BeyondNeckKept, &shifting,
                 &struckTies);
    losses.merged = std::move(shifting.merged);
    return losses;
}

bool placeImportedPitches(const Json& oldTrack, Json& newTrack)
{
    return placePitches(oldTrack, newTrack, false, false, FretReading::CapoRaisesStrings);
}

}
