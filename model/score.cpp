/*
 * Turns a score's JSON document into typed tracks and bars, refusing it by exception at the first
 * rule it breaks. The full constructor checks schema, song values and counts in turn, then hands
 * each track object to compileTrack() with the shared measure headers and one counter. Bars a
 * reader has already compiled can be passed along and are moved in rather than built again.
 * lightCopy() and assembled() go round these checks and fill a Score directly.
 */
#include "model/score.h"

#include "model/checked_numbers.h"
#include "model/element_counter.h"

#include <stdexcept>

namespace tesk {

namespace {

// Tested against the number of measure headers; compileTrack() then holds each track to that same
// number, so this bounds the bars of a track too.
constexpr std::int64_t maxBars = 100000;
constexpr std::size_t maxTracks = 256;
constexpr std::size_t maxStrings = 16;

using checked::bounded;
using checked::integer;

[[noreturn]] void throwCountLimit()
{
    throw std::runtime_error("Score count limit exceeded");
}

// Only a missing key counts as false: a null or any other value that is not a boolean throws the
// library's type error.
bool flagOrFalse(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->get<bool>();
}

}

// The track's own members are read from the source even when compiled bars are supplied, because
// the string count found here decides whether those bars may be used. Bars taken over are moved
// out of the caller's vector.
Track compileTrack(const Json& source, const Json& measureHeaders, int barCount, ElementCounter& counts,
                   std::vector<Measure>* compiled, int compiledStrings)
{
    Track track;
    track.is12StringedRivareTrack = flagOrFalse(source, "is12StringedRivareTrack");
    track.isBanjoTrack = flagOrFalse(source, "isBanjoTrack");
    track.name = source.at("name").get<std::string>();
    track.offset = bounded(integer(source.at("offset")), 0, 36);
    track.isPercussionTrack = source.at("isPercussionTrack").get<bool>();

    const Json& channel = source.at("channel");
    track.channel = bounded(integer(channel.at("channel")), 0, 255);
    const auto effectChannel = channel.find("effectChannel");
    // The fallback is for a missing key only; a key that is present has its value converted and
    // range-checked like the main channel.
    track.effectChannel = effectChannel == channel.end() ? track.channel : bounded(integer(*effectChannel), 0, 255);
    track.instrument = bounded(integer(channel.at("instrument")), -1, 127);

    const auto clefTranspose = source.find("clefTranspose");
    // Null means the same as a missing key here and for writtenTranspose: the member keeps its
    // default from the Track struct.
    if (clefTranspose != source.end() && !clefTranspose->is_null())
        track.clefTranspose = bounded(integer(*clefTranspose), -48, 48);
    // A track that names no written transposition (every version 3-5 file) is written an octave above its sound.
    const auto writtenTranspose = source.find("writtenTranspose");
    if (writtenTranspose != source.end() && !writtenTranspose->is_null())
        track.writtenTranspose = bounded(integer(*writtenTranspose), -48, 48);

    const Json& strings = source.at("strings");
    // A list too long to be accepted reserves nothing. Its refusal comes after the loop, so a
    // value out of range in it is reported before the string count is.
    if (strings.size() <= maxStrings)
        track.tuning.reserve(strings.size());
    for (const Json& string : strings)
        track.tuning.push_back(bounded(checked::numberOnly(string.at("value")), 0, 127));
    if (track.tuning.empty() || track.tuning.size() > maxStrings)
        throw std::runtime_error("Unsupported string count");
    track.stringCount = static_cast<int>(track.tuning.size());

    const Json& measures = source.at("measures");
    if (measures.size() != static_cast<std::size_t>(barCount))
        throw std::runtime_error("Inconsistent bar count");
    // Both the number of bars and the string count must match: bars compiled for six strings are
    // dropped when the track now lists seven, and all are compiled afresh below.
    if (compiled != nullptr && compiled->size() == measures.size() && compiledStrings == track.stringCount) {
        track.measures = std::move(*compiled);
        // Bars taken over must still be counted, or their beats and notes would escape the limits
        // that span all tracks.
        for (const Measure& measure : track.measures)
            counts.add(measure);
        return track;
    }
    track.measures.reserve(measures.size());
    for (const Json& measure : measures) {
        track.measures.push_back(compileMeasure(measure, measureHeaders, track.stringCount, barCount));
        counts.add(track.measures.back());
    }
    track.transposition = 0;
    return track;
}

Json trackWithoutBars(const Json& track)
{
    Json shell = Json::object();
    for (const auto& [key, value] : track.items())
        if (key != "measures")
            shell[key] = value;
    // compileTrack() requires this key, and its empty list agrees with a bar count of 0.
    shell["measures"] = Json::array();
    return shell;
}

Track compileTrackWithoutBars(const Json& source)
{
    // With no bars to add, this counter stays unused; it only satisfies the parameter.
    ElementCounter counts;
    return compileTrack(trackWithoutBars(source), Json::array(), 0, counts);
}

// The list must keep step with the keys compileTrack() reads from the track object. One read there
// but missing here would let a change to it leave an outdated compiled track in use. The effect
// channel and instrument lie inside "channel", so they need no entry.
bool trackMemberCompiled(std::string_view key)
{
    for (const std::string_view read : {"is12StringedRivareTrack", "isBanjoTrack", "name", "offset", "isPercussionTrack",
                                        "channel", "clefTranspose", "writtenTranspose", "strings",
                                        "measures"})
        if (key == read)
            return true;
    return false;
}

bool songMemberCompiled(std::string_view key)
{
    for (const std::string_view read : {"title", "artist", "tempo", "measureHeaders", "tracks"})
        if (key == read)
            return true;
    return false;
}

// Empty compiled lists make every track compile from the document.
Score::Score(Json&& source)
    : Score(std::move(source), CompiledBars())
{
}

Score::Score(Json&& source, CompiledBars&& compiled)
    : document(std::move(source))
{
    // A version stored as the string "2" is unequal to the number and so refused; a missing key
    // throws from at() instead.
    if (document.at("schema") != "tesk.score" || document.at("schemaVersion") != 2)
        throw std::runtime_error("Unsupported score schema");

    // These references are not const because the loop below writes into the document itself,
    // adding "settings" to a track that has none.
    Json& song = document.at("song");
    Json& trackObjects = song.at("tracks");
    // Channels are never forced when a score is loaded, whatever the file said.
    for (Json& track : trackObjects)
        track["settings"]["forceChannels"] = false;

    title = song.at("title").get<std::string>();
    artist = song.at("artist").get<std::string>();
    tempo = bounded(integer(song.at("tempo")), 1, 1000);

    const Json& measureHeaders = song.at("measureHeaders");
    const auto headerCount = static_cast<std::int64_t>(measureHeaders.size());
    // Checking before the cast keeps the count within int. A score needs at least one bar, while
    // an empty track list passes.
    if (headerCount < 1 || headerCount > maxBars)
        throwCountLimit();
    barCount = static_cast<int>(headerCount);
    if (trackObjects.size() > maxTracks)
        throwCountLimit();

    // One counter for all tracks together, so the limits bound the whole score.
    ElementCounter counts;
    tracks.reserve(trackObjects.size());
    for (std::size_t index = 0; index < trackObjects.size(); ++index) {
        // A reader may supply fewer entries than there are tracks, so the index must lie within
        // both lists before either is used.
        const bool ready = index < compiled.tracks.size() && index < compiled.stringCounts.size();
        tracks.push_back(compileTrack(trackObjects[index], measureHeaders, barCount, counts,
                                      ready ? &compiled.tracks[index] : nullptr,
                                      ready ? compiled.stringCounts[index] : 0));
    }
}

Score Score::assembled(Json document, int tempo, std::vector<Track> tracks)
{
    Score copy;
    copy.tempo = tempo;
    copy.tracks = std::move(tracks);
    copy.document = std::move(document);
    return copy;
}

// The compiled bars are copied with the tracks, so the document's bars can be left out. Unlike
// trackWithoutBars(), this leaves no "measures" key at all, so compileTrack() would throw on these
// track objects.
Score Score::lightCopy(const Score& score)
{
    Score copy;
    copy.title = score.title;
    copy.artist = score.artist;
    copy.tempo = score.tempo;
    copy.barCount = score.barCount;
    copy.tracks = score.tracks;
    Json tracks = Json::array();
    for (const Json& track : score.document.at("song").at("tracks")) {
        Json shallow = Json::object();
        for (const auto& [key, value] : track.items())
            if (key != "measures")
                shallow[key] = value;
        tracks.push_back(std::move(shallow));
    }
    // Each brace level holds key and value pairs, which is what makes the library build objects
    // here rather than arrays.
    copy.document = {{"song", {{"tracks", std::move(tracks)}}}};
    return copy;
}

}
