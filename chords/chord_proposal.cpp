#include "chords/chord_proposal.h"

#include "chords/chord_naming.h"
#include "chords/chord_recognition.h"
#include "chords/sounding_notes.h"
#include "chords/voicings.h"
#include "instruments/chord_reading.h"

namespace tesk::chords {

namespace {

const Json* arrayMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found != object.end() && found->is_array() ? &*found : nullptr;
}

// A diagram may leave out the fifth the notes do not play, but never plays a tone they do not: with a fifth
// missing it is proposed without one, with any other tone missing it is not proposed.
bool withinSoundingNotes(Definition& chord, unsigned sounding)
{
    chord = fifthAsHeard(chord, sounding);
    return (pitchClassMask(chord) & ~sounding) == 0;
}

// The shape the track plays at the tick, string 1 first, frets counted from the capo and -1 for a string not played;
// none when nothing sounds there or a string carries two notes (two voices), which is no one shape.
std::optional<std::vector<int>> playedShape(const Track& track, std::int64_t tick)
{
    std::vector<int> frets(track.tuning.size(), -1);
    bool any = false;
    const auto bar = measureAt(track.measures, tick);
    if (!bar)
        return std::nullopt;
    for (const Beat& beat : track.measures[*bar].beats) {
        if (beat.status != 1 || beat.start > tick || tick >= beat.start + beat.ticks)
            continue;
        for (const Note& note : beat.notes) {
            const auto pitch = soundingPitch(track, note);
            if (!pitch)
                continue;
            const std::size_t string = std::size_t(note.string - 1);
            const int fret = *pitch - track.tuning[string] - track.offset;
            if (fret < 0 || frets[string] >= 0)
                return std::nullopt;
            frets[string] = fret;
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    return frets;
}

}

Json proposedChord(const Score& score, int track, std::int64_t first, std::int64_t last, bool range,
                   int transposition, int currentTrack)
{
    if (track < 0 || track >= static_cast<int>(score.tracks.size()))
        return nullptr;
    auto chord = detectChord(score, first, last, range);
    if (!chord || !withinSoundingNotes(*chord, soundingPitchClasses(score, first, last, range)))
        return nullptr;
    const Track& compiled = score.tracks[static_cast<std::size_t>(track)];
    int fretCount = 24;
    if (const Json* song = score.document.is_object() && score.document.contains("song") ? &score.document["song"]
                                                                                         : nullptr) {
        if (const Json* tracks = arrayMember(*song, "tracks"); tracks != nullptr && std::size_t(track) < tracks->size())
            fretCount = intMember((*tracks)[std::size_t(track)], "fretCount", 24);
    }
    // The shape played at the cursor comes first when it is a voicing of the chord: the guitarist's own fingering.
    Json proposal;
    const auto played = range ? std::nullopt : playedShape(compiled, first);
    if (played && isVoicing(*chord, compiled.tuning, compiled.offset, *played, fretCount)) {
        proposal = voicingChord(*chord, *played, fretCount);
    } else {
        const std::vector<Json> found = voicings(*chord, compiled.tuning, compiled.offset, 0, fretCount);
        if (found.empty())
            return nullptr;
        proposal = found.front();
    }
    const Definition shown = shownChord(score, *chord, transposition, first, last, range, currentTrack);
    toJson(proposal, shown);
    proposal["name"] = chordUi::chordName(shown).toStdString();
    return proposal;
}

Json usedChords(const Json& document)
{
    Json used = Json::array();
    const Json* song = document.is_object() && document.contains("song") ? &document["song"] : nullptr;
    const Json* tracks = song != nullptr ? arrayMember(*song, "tracks") : nullptr;
    if (tracks == nullptr)
        return used;
    for (const Json& track : *tracks) {
        const Json* measures = arrayMember(track, "measures");
        for (std::size_t m = 0; measures != nullptr && m < measures->size(); ++m) {
            const Json* voices = arrayMember((*measures)[m], "voices");
            for (std::size_t v = 0; voices != nullptr && v < voices->size(); ++v) {
                const Json* beats = arrayMember((*voices)[v], "beats");
                for (std::size_t b = 0; beats != nullptr && b < beats->size(); ++b) {
                    const Json& beat = (*beats)[b];
                    if (!beat.is_object() || !beat.contains("effect") || !beat["effect"].is_object())
                        continue;
                    const Json& effect = beat["effect"];
                    const auto chord = effect.find("chord");
                    if (chord != effect.end() && !chord->is_null())
                        used.push_back(*chord);
                }
            }
        }
    }
    return used;
}

}
