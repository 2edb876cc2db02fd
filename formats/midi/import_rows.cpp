/*
 * Turns each track of a read MIDI file into a row of import choices plus the JSON track object it
 * will become. firstRows drives the work: it assigns port and channel, picks a starting tuning by
 * program, lets firstTuning swap that for a library tuning that fits, and only then builds the
 * track object, since strings, clef and colour follow the final tuning. defaultTrackImports runs
 * the same path with the stock tunings and drops the checks.
 */
#include "formats/midi/import_rows.h"

#include "formats/midi/import_quantize.h"
#include "formats/midi/note_placement.h"
#include "model/tuning_library.h"

#include <algorithm>
#include <cstdint>

namespace tesk::midiImport {

namespace {

constexpr int defaultFretCount = 24;

}

RowOutput defaultOutput(bool percussion, int melodicIndex)
{
    if (percussion)
        return {1, percussionSourceChannel};
    // Each port has fifteen melodic channels, with 0-based channel 9 stepped over: index 8 gives
    // channel 8, index 9 gives channel 10, index 24 gives port 2, channel 10. From index 60 on the
    // port stays 4 while the slot still wraps, so index 60 shares its output with index 45.
    const int slot = melodicIndex % 15;
    return {1 + std::min(melodicIndex / 15, 3), slot > 8 ? slot + 1 : slot};
}

std::vector<int> defaultTuning(bool percussion, int program)
{
    if (percussion)
        return std::vector<int>(6, 0);
    const char* wanted = program >= 32 && program <= 39 ? "Bass - 4 strings" : "Rivare - Standard";
    for (const Json& entry : tuningLibrary::stock()) {
        if (!entry.is_object() || entry.value("name", std::string()) != wanted)
            continue;
        std::vector<int> values;
        for (const Json& value : entry.at("values"))
            if (value.is_number_integer())
                values.push_back(value.get<int>());
        return values;
    }
    return {64, 59, 55, 50, 45, 40};
}

void setTrackOutput(Json& track, int port, int channel, int effectChannel, int instrument)
{
    track["port"] = port;
    // A reference, so the writes below land in the track; the object under "channel" has a
    // "channel" number of its own.
    Json& output = track["channel"];
    output["channel"] = channel;
    output["effectChannel"] = effectChannel;
    output["instrument"] = instrument;
}

int fretCountOf(const Json& track)
{
    const auto frets = track.is_object() ? track.find("fretCount") : track.end();
    if (!track.is_object() || frets == track.end() || !frets->is_number_integer())
        return defaultFretCount;
    // Clamped while still 64 bits wide, so a huge stored number becomes 127 instead of being cut
    // to some other int.
    return int(std::clamp<std::int64_t>(frets->get<std::int64_t>(), 0, 127));
}

void setTrackMixer(Json& track, const MidiTrack& source)
{
    // A saved score keeps mixer levels in eighths, so the level is the nearest eighth, as a save would keep it.
    const auto eighths = [](int level) { return std::min((level + 4) / 8, 16) * 8; };
    // A level of 100 becomes 13 eighths, 104; 3 becomes 0; 124 and up become 128. A negative level
    // leaves the track's value as it is.
    Json& output = track["channel"];
    if (source.volume >= 0)
        output["volume"] = eighths(source.volume);
    if (source.balance >= 0)
        output["balance"] = eighths(source.balance);
}

Json stringsOf(const std::vector<int>& tuning)
{
    Json strings = Json::array();
    for (std::size_t k = 0; k < tuning.size(); ++k)
        strings.push_back({{"$type", "RivareString"}, {"number", k + 1}, {"value", tuning[k]}});
    return strings;
}

void setKindLook(Json& track, bool percussion, std::size_t stringCount)
{
    // Drums are ruled out first, so a drum row with few strings keeps the drum colour and an
    // untransposed clef.
    const bool bass = !percussion && stringCount < 6;
    track["clefTranspose"] = bass ? 12 : 0;
    track["color"] = {{"$type", "Color"}, {"r", 255}, {"g", bass ? 255 : 0}, {"b", percussion ? 255 : 0}};
}

Json rowTrack(const MidiTrack& source, const Json& trackTemplate, RowOutput output, const std::vector<int>& tuning)
{
    const bool percussion = source.channel == percussionSourceChannel;
    Json track = trackTemplate;
    track["name"] = source.name.toStdString();
    track["isPercussionTrack"] = percussion;
    setTrackOutput(track, output.port, output.channel, output.channel, source.program);
    setTrackMixer(track, source);
    track["strings"] = stringsOf(tuning);
    setKindLook(track, percussion, tuning.size());
    return track;
}

void appendTunings(std::vector<std::vector<int>>& tunings, const Json& entries)
{
    if (!entries.is_array())
        return;
    for (const Json& entry : entries) {
        if (!entry.is_object() || !entry.contains("values") || !entry.at("values").is_array())
            continue;
        std::vector<int> values;
        for (const Json& value : entry.at("values"))
            if (value.is_number_integer())
                values.push_back(value.get<int>());
        // An entry left without integer pitches is still added, as an empty tuning, which
        // firstTuning skips.
        tunings.push_back(std::move(values));
    }
}

namespace {

// The tuning a melodic track starts on, with its check: its instrument's when the notes fit it, else the first of
// the library that holds them. Tunings whose strings and frets cannot reach the notes, or too few strings for the
// notes struck together, are passed over without placing the notes on them.
FirstRow firstTuning(const MidiTrack& source, TrackImport row, const std::vector<std::vector<int>>& library,
                     int fretCount)
{
    // This check is given the library, so when no tuning fits and it is returned, it also tells
    // whether any other tuning could hold the notes.
    FitCheck own = checkFit(source, row.tuning, row.octave, firstGrid, firstGrid, fretCount, library);
    if (own.fits || source.notes.empty())
        return {std::move(row), std::move(own)};
    const auto [lowest, highest] = std::minmax_element(
        source.notes.begin(), source.notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
    // Strikes are counted after quantizing, because snapping starts to the grid can bring together
    // notes that were apart in the file.
    std::vector<Note> quantized = source.notes;
    quantizeNotes(quantized, firstGrid, firstGrid, row.octave);
    const int struck = mostStruckAtOnce(quantized);
    for (const std::vector<int>& tuning : library) {
        // The empty test must come before minmax_element, whose results are dereferenced; the
        // row's own tuning has already failed.
        if (tuning.empty() || int(tuning.size()) < struck || tuning == row.tuning)
            continue;
        const auto [lowString, highString] = std::minmax_element(tuning.begin(), tuning.end());
        // Strings from 40 to 64 with 24 frets reach pitches 40 to 88, so a note at 39 or 89 rules
        // that tuning out.
        if (lowest->pitch < *lowString || highest->pitch > *highString + fretCount)
            continue;
        FitCheck check = checkFit(source, tuning, row.octave, firstGrid, firstGrid, fretCount);
        if (check.fits) {
            row.tuning = tuning;
            return {std::move(row), std::move(check)};
        }
    }
    return {std::move(row), std::move(own)};
}

}

std::vector<FirstRow> firstRows(const MidiFile& file, const Json& blankScore,
                                const std::vector<std::vector<int>>& library)
{
    const Json& trackTemplate = blankScore.at("song").at("tracks").at(0);
    const int fretCount = fretCountOf(trackTemplate);
    std::vector<FirstRow> rows;
    rows.reserve(file.tracks.size());
    int melodic = 0;
    for (const MidiTrack& source : file.tracks) {
        const bool percussion = source.channel == percussionSourceChannel;
        const bool hasNotes = !source.notes.empty();
        const RowOutput output = defaultOutput(percussion, melodic);
        // A melodic track without notes does not use up its slot: the next melodic track is given
        // the same port and channel.
        if (!percussion && hasNotes)
            ++melodic;
        TrackImport row;
        row.import = hasNotes;
        row.tuning = defaultTuning(percussion, source.program);
        row.channel = output.channel;
        row.effectChannel = output.channel;
        row.port = output.port;
        row.instrument = source.program;
        FirstRow first;
        if (percussion) {
            first.check = checkFit(source, row.tuning, row.octave, firstGrid, firstGrid, fretCount, library);
            first.import = std::move(row);
        } else {
            first = firstTuning(source, std::move(row), library, fretCount);
        }
        // Built last, from first.import.tuning, as firstTuning may have replaced the default; row
        // has been moved from by now.
        first.import.track = rowTrack(source, trackTemplate, output, first.import.tuning);
        rows.push_back(std::move(first));
    }
    return rows;
}

std::vector<TrackImport> defaultTrackImports(const MidiFile& file, const Json& blankScore)
{
    std::vector<std::vector<int>> library;
    appendTunings(library, tuningLibrary::stock());
    std::vector<TrackImport> rows;
    for (FirstRow& row : firstRows(file, blankScore, library))
        rows.push_back(std::move(row.import));
    return rows;
}

}
