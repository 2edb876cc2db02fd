#include "formats/gp/save_notices.h"

#include "formats/gp/save_integer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace tesk::gp {
namespace {

// What a file without a written transposition gives every track: its notes an octave above their sound.
constexpr std::int64_t guitarOctave = 12;

// "a semitone", "an octave and a perfect fifth": an interval of 1 to 48 semitones as a musician names it.
std::string intervalWords(std::int64_t semitones)
{
    static constexpr const char* withinOctave[] = {"",
                                                   "a semitone",
                                                   "a whole tone",
                                                   "a minor third",
                                                   "a major third",
                                                   "a perfect fourth",
                                                   "a tritone",
                                                   "a perfect fifth",
                                                   "a minor sixth",
                                                   "a major sixth",
                                                   "a minor seventh",
                                                   "a major seventh"};
    static constexpr const char* octaves[] = {"", "an octave", "two octaves", "three octaves", "four octaves"};
    const std::string octave = octaves[semitones / 12];
    const std::string rest = withinOctave[semitones % 12];
    if (octave.empty())
        return rest;
    return rest.empty() ? octave : octave + " and " + rest;
}

// "2 ("Db")", or "2" for a track without a name.
std::string trackLabel(std::size_t index, const Json& track)
{
    const std::string name = track.value("name", std::string());
    return std::to_string(index + 1) + (name.empty() ? std::string() : " (\"" + name + "\")");
}

bool isPercussion(const Json& track)
{
    const Json flag = track.value("isPercussionTrack", Json());
    return !flag.is_null() && modelInteger(flag) != 0;
}

// A transposition by whole octaves keeps the concert key; any other writes the track in a key of its own.
bool inOwnKey(std::int64_t writtenTranspose) { return writtenTranspose % 12 != 0; }

// The tracks written alike, in their order.
struct Group {
    std::int64_t writtenTranspose = 0;
    std::vector<std::string> labels;

    bool one() const { return labels.size() == 1; }

    // "track 2 ("Db")", "tracks 1 ("Voice"), 3 and 4 ("Piano")".
    std::string tracks() const
    {
        std::string words = one() ? "track " : "tracks ";
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i > 0)
                words += i + 1 == labels.size() ? " and " : ", ";
            words += labels[i];
        }
        return words;
    }

    // "at its sound", "a semitone below its sound" (which a musician reads as written in a key of its own).
    std::string howWritten() const
    {
        const std::string its = one() ? "its" : "their";
        if (writtenTranspose == 0)
            return "at " + its + " sound";
        return intervalWords(std::llabs(writtenTranspose)) + (writtenTranspose > 0 ? " above " : " below ") + its
            + " sound";
    }
};

}

std::vector<std::string> saveNotices(const Json& document)
{
    std::vector<Group> groups;
    std::size_t trackCount = 0;
    const Json& tracks = modelList(document.at("song"), "tracks");
    for (std::size_t index = 0; index < tracks.size(); ++index) {
        const Json& track = tracks[index];
        const Json written = track.value("writtenTranspose", Json());
        if (written.is_null() || isPercussion(track))
            continue;
        // The score keeps no more than four octaves either way.
        const std::int64_t semitones = std::clamp<std::int64_t>(modelInteger(written), -48, 48);
        if (semitones == guitarOctave)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.writtenTranspose == semitones; });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{semitones, {}});
        group->labels.push_back(trackLabel(index, track));
        ++trackCount;
    }
    if (groups.empty())
        return {};
    // One sentence names every track and how it is written now, the verb said once ("Track 1 is written at its
    // sound; track 2 a semitone below its sound"), then what all of them become.
    std::string sentence;
    bool ownKey = false;
    for (const Group& group : groups) {
        if (sentence.empty()) {
            std::string tracksWords = group.tracks();
            tracksWords[0] = 'T';
            sentence = tracksWords + (group.one() ? " is" : " are") + " written " + group.howWritten();
        } else {
            sentence += "; " + group.tracks() + " " + group.howWritten();
        }
        ownKey = ownKey || inOwnKey(group.writtenTranspose);
    }
    const bool one = trackCount == 1;
    const std::string its = one ? "its" : "their";
    sentence += ". A .gp5 file has no place for that: reopened, " + std::string(one ? "it" : "they")
        + " will be written an octave above " + its + " sound" + (ownKey ? " in the concert key" : "")
        + ", as a guitar is. " + (one ? "Its" : "Their") + " pitches and tablature are kept.";
    return {sentence};
}

}
