#include "formats/gp/presave_checks.h"

#include "formats/gp/save_integer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace tesk::gp {

namespace {

struct NotePlace {
    std::int64_t track = 0;
    std::int64_t bar = 0;
    std::int64_t voice = 0;
    std::int64_t beat = 0;
};

std::string trackName(const Json& track)
{
    const auto name = track.find("name");
    return name != track.end() && name->is_string() ? name->get<std::string>() : std::string();
}

// "Track 2 (Bass), bar 5, voice 1, beat 3": the start of every note refusal.
std::string placeText(const NotePlace& place, const Json& track)
{
    return "Track " + std::to_string(place.track + 1) + " (" + trackName(track) + "), bar "
        + std::to_string(place.bar + 1) + ", voice " + std::to_string(place.voice + 1) + ", beat "
        + std::to_string(place.beat + 1);
}

[[noreturn]] void refuse(const NotePlace& place, std::int64_t string, SaveFailure* location, const std::string& message)
{
    if (location)
        *location = SaveFailure{{"track", place.track}, {"bar", place.bar}, {"voice", place.voice},
                                {"beat", place.beat}, {"string", string}};
    throw std::runtime_error(message);
}

// Calls visit(place, track, beat) for every beat of every voice of every measure of every track.
void forEachBeat(const Json& document, const std::function<void(const NotePlace&, const Json&, const Json&)>& visit)
{
    const Json& tracks = modelList(document.at("song"), "tracks");
    NotePlace place;
    for (const Json& track : tracks) {
        place.bar = 0;
        for (const Json& measure : modelList(track, "measures")) {
            place.voice = 0;
            for (const Json& voice : modelList(measure, "voices")) {
                place.beat = 0;
                for (const Json& beat : modelList(voice, "beats")) {
                    visit(place, track, beat);
                    ++place.beat;
                }
                ++place.voice;
            }
            ++place.bar;
        }
        ++place.track;
    }
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

bool isPercussion(const Json& track)
{
    const auto flag = track.find("isPercussionTrack");
    if (flag == track.end() || flag->is_null())
        return false;
    return flag->is_boolean() ? flag->get<bool>() : modelInteger(*flag) != 0;
}

}

void checkStringAssignment(const Json& document, SaveFailure* location)
{
    forEachBeat(document, [location](const NotePlace& place, const Json& track, const Json& beat) {
        const auto stringCount = static_cast<std::int64_t>(modelList(track, "strings").size());
        unsigned used = 0;
        for (const Json& note : modelList(beat, "notes")) {
            const std::int64_t string = modelInteger(note.at("string"));
            const char* words = nullptr;
            if (string < 1 || string > stringCount || string > 7)
                words = "invalid string ";
            else if (used & (1u << string))
                words = "multiple notes on string ";
            if (words)
                refuse(place, string, location,
                       placeText(place, track) + ": " + words + std::to_string(string)
                           + ". GP5 requires one note per valid string in each beat. The destination was not changed.");
            used |= 1u << string;
        }
    });
}

void checkPitchRange(const Json& document, SaveFailure* location)
{
    forEachBeat(document, [location](const NotePlace& place, const Json& track, const Json& beat) {
        const Json& strings = modelList(track, "strings");
        const auto stringCount = static_cast<std::int64_t>(strings.size());
        const bool percussion = isPercussion(track);
        for (const Json& note : modelList(beat, "notes")) {
            if (modelInteger(note.at("type")) == 0)
                continue;
            const std::int64_t string = modelInteger(note.at("string"));
            if (string < 1 || string > stringCount)
                continue;
            std::int64_t base = 0;
            if (!percussion) {
                const auto offset = track.find("offset");
                base = saturatingAdd(modelInteger(strings.at(static_cast<std::size_t>(string - 1)).at("value")),
                                     offset == track.end() ? 0 : modelInteger(*offset));
            }
            const auto checkFret = [&](std::int64_t fret, const char* words) {
                const std::int64_t pitch = saturatingAdd(base, std::max<std::int64_t>(fret, 0));
                if (pitch < 0 || pitch > 127)
                    refuse(place, string, location,
                           placeText(place, track) + ", string " + std::to_string(string) + ": " + words
                               + std::to_string(fret) + " produces MIDI pitch " + std::to_string(pitch)
                               + ", outside the supported range of 0\u2013127. Correct this note before saving."
                                 " The destination file was not changed.");
            };
            checkFret(modelInteger(note.at("value")), "fret ");
            const Json& effect = note.at("effect");
            if (!effect.is_object())
                continue;
            const auto grace = effect.find("grace");
            if (grace != effect.end() && grace->is_object()) {
                const auto fret = grace->find("fret");
                checkFret(fret == grace->end() ? 0 : modelInteger(*fret), "grace-note fret ");
            }
        }
    });
}

void checkNoteEffects(const Json& document, SaveFailure* location)
{
    forEachBeat(document, [location](const NotePlace& place, const Json& track, const Json& beat) {
        for (const Json& note : modelList(beat, "notes")) {
            const Json& effect = note.at("effect");
            if (!effect.is_object())
                continue;
            const auto refuseNote = [&](const std::string& words) {
                const std::int64_t string = modelInteger(note.at("string"));
                refuse(place, string, location,
                       placeText(place, track) + ", string " + std::to_string(string) + ": " + words
                           + " The destination file was not changed.");
            };
            const auto harmonic = effect.find("harmonic");
            if (harmonic != effect.end() && harmonic->is_object()) {
                const auto type = harmonic->find("type");
                const auto pitch = harmonic->find("pitch");
                const auto octave = harmonic->find("octave");
                if ((type == harmonic->end() ? 1 : modelInteger(*type)) == 2
                    && (pitch == harmonic->end() || pitch->is_null() || octave == harmonic->end() || octave->is_null()))
                    refuseNote("artificial harmonic without pitch and octave. GP5 stores an artificial harmonic with "
                               "both; set them, or remove the harmonic, before saving.");
            }
            const auto grace = effect.find("grace");
            if (grace != effect.end() && grace->is_object()) {
                const auto fret = grace->find("fret");
                const std::int64_t value = fret == grace->end() ? 0 : modelInteger(*fret);
                if (value < 0 || value > 255)
                    refuseNote("grace-note fret " + std::to_string(value)
                               + " cannot be stored in GP5, which keeps grace-note frets from 0 to 255. Correct this "
                                 "grace note before saving.");
            }
        }
    });
}

}
