// The song-wide MIDI channel table, the version 5 direction-sign slots, the master reverb and the
// bar and track counts.
#include "formats/gp/song_sections.h"

#include "formats/gp/codec_mix_table.h"

#include <stdexcept>

namespace tesk::gp {
namespace {

// Also the range for the bar numbers that attachDirectionSigns accepts, since it checks against
// the count limited here.
constexpr int maxBars = 100000;
constexpr int maxTracks = 256;
// Limits bars times tracks on top of the two limits above: with 256 tracks a song can have at most
// 3906 bars.
constexpr std::int64_t maxCells = 1000000;
// Lower bounds of what a header, a track and one bar of one track take in any version; a count the
// rest of the file cannot hold is refused before anything is looped over.
constexpr std::int64_t minHeaderBytes = 1;
constexpr std::int64_t minTrackBytes = 98;
constexpr std::int64_t minBarBytes = 4;

struct DirectionSlot {
    const char* name;
    const char* member;
};

// The position in this table is the slot's position in the file and in
// SongTransfer::directionSlots, so entries must not be reordered. The second text names the header
// member that attachDirectionSigns fills.
constexpr std::array<DirectionSlot, 19> directionSlots = {{
    {"Coda", "direction"},
    {"Double Coda", "direction"},
    {"Segno", "direction"},
    {"Segno Segno", "direction"},
    {"Fine", "direction"},
    {"Da Capo", "fromDirection"},
    {"Da Capo al Coda", "fromDirection"},
    {"Da Capo al Double Coda", "fromDirection"},
    {"Da Capo al Fine", "fromDirection"},
    {"Da Segno", "fromDirection"},
    {"Da Segno al Coda", "fromDirection"},
    {"Da Segno al Double Coda", "fromDirection"},
    {"Da Segno al Fine", "fromDirection"},
    {"Da Segno Segno", "fromDirection"},
    {"Da Segno Segno al Coda", "fromDirection"},
    {"Da Segno Segno al Double Coda", "fromDirection"},
    {"Da Segno Segno al Fine", "fromDirection"},
    {"Da Coda", "fromDirection"},
    {"Da Double Coda", "fromDirection"},
}};

Json channelTemplate(int index)
{
    Json entry = codecTemplate("MidiChannel");
    entry["channel"] = index;
    entry["effectChannel"] = index;
    return entry;
}

// The file keeps eighths of the model's MIDI-like mixer values.
void transferMixerValue(CodecStream& stream, Json& entry, const char* key)
{
    // Writing drops the low three bits and stores the rest: 100 becomes 12, and the entry then
    // holds 96.
    int byte = 0;
    if (stream.writing)
        byte = std::clamp(integerOf(entry.at(key)) >> 3, -127, 128);
    byte = transferInteger(stream, byte, 1, true);
    // A negative byte becomes 0 in the model, in both directions.
    entry[key] = byte < 0 ? 0 : byte * 8;
}

// The channel record of the first track naming this index as its channel or effect channel.
const Json* trackChannelFor(const Json& tracks, int index)
{
    // With no track list the caller keeps its template entry. A result points into tracks, so it
    // holds only while tracks is unchanged.
    if (!tracks.is_array())
        return nullptr;
    for (const Json& track : tracks) {
        const Json& channel = track.at("channel");
        // The first match wins, so when several tracks share a channel the first one's sound is
        // written. A match by effect channel gives that slot the sound of the track's main
        // channel.
        if (integerOf(channel.at("channel")) == index || integerOf(channel.at("effectChannel")) == index)
            return &channel;
    }
    return nullptr;
}

bool namesSign(const Json& member, const char* name)
{
    return member.is_object() && member.value("name", std::string()) == name;
}

}

void transferChannelTable(CodecStream& stream, const Json& song, SongTransfer& transfer)
{
    requireRemaining(stream, channelCount * 12);
    transfer.channels.clear();
    transfer.channels.reserve(channelCount);
    for (int c = 0; c < channelCount; ++c) {
        // Slots that no track names are written with these template values.
        Json entry = channelTemplate(c);
        if (stream.writing) {
            if (const Json* channel = trackChannelFor(song.at("tracks"), c))
                entry = *channel;
        }
        int instrument = transferInteger(stream, stream.writing ? integerOf(entry.at("instrument")) : 0, 4, true);
        // Slots 9, 25, 41 and 57 are the percussion channels. Elsewhere -1 stays in the table
        // until transferTrackRecord sets it to 0 for a track that uses the slot.
        if (!stream.writing && instrument == -1 && c % 16 == 9)
            instrument = 0;
        entry["instrument"] = instrument;
        for (const char* key : channelControlKeys)
            transferMixerValue(stream, entry, key);
        transferReserved(stream, 2);
        // The position must equal c, because transferTrackRecord looks entries up by channel
        // index.
        transfer.channels.push_back(std::move(entry));
    }
}

void transferDirectionSlots(CodecStream& stream, Json& song, SongTransfer& transfer)
{
    for (std::size_t slot = 0; slot < directionSlots.size(); ++slot) {
        int bar = -1;
        if (stream.writing) {
            const Json& headers = song.at("measureHeaders");
            int index = 0;
            for (const Json& header : headers) {
                ++index;
                const char* name = directionSlots[slot].name;
                // The sign is found in either member, whichever one the table names for it. The
                // loop runs on, so a sign present in several bars is stored for the last of them.
                if (namesSign(header.value("direction", Json()), name) || namesSign(header.value("fromDirection", Json()), name))
                    bar = index;
            }
        }
        // Reading can only note the bar numbers here, since the counts and bar headers come later
        // in the file; attachDirectionSigns uses them once the headers exist.
        transfer.directionSlots[slot] = transferInteger(stream, bar, 2, true);
    }
    transferIntegerField(stream, song["masterEffect"], "reverb", 4, true);
}

void transferCounts(CodecStream& stream, Json& song, SongTransfer& transfer)
{
    const auto clampedCount = [](const Json& member, int limit) {
        // Stopping at one above the limit lets a huge count fit an int and still show as too
        // large.
        return int(std::min<std::int64_t>(elementCount(member), std::int64_t(limit) + 1));
    };
    transfer.barCount = transferCount(stream, stream.writing ? clampedCount(song.at("measureHeaders"), maxBars) : 0, maxBars);
    transfer.trackCount = transferCount(stream, stream.writing ? clampedCount(song.at("tracks"), maxTracks) : 0, maxTracks);
    const std::int64_t cells = std::int64_t(transfer.barCount) * transfer.trackCount;
    if (transfer.barCount < 1 || transfer.trackCount < 1 || cells > maxCells)
        throw std::runtime_error("Invalid score dimensions");
    // For 100 bars and 2 tracks this asks for 100 + 196 + 800 = 1096 bytes.
    requireRemaining(stream, transfer.barCount * minHeaderBytes + transfer.trackCount * minTrackBytes + cells * minBarBytes);
    // transferMeasureHeaders appends to this array when reading, so it must start empty.
    if (!stream.writing)
        song["measureHeaders"] = Json::array();
}

// Needs the complete headers, so it runs after transferMeasureHeaders. Slots are applied in table
// order: if two signs for the same member fall on one bar, the later slot replaces the earlier.
void attachDirectionSigns(Json& song, const SongTransfer& transfer)
{
    Json& headers = song.at("measureHeaders");
    for (std::size_t slot = 0; slot < directionSlots.size(); ++slot) {
        const int bar = transfer.directionSlots[slot];
        // Bar numbers count from 1, so -1 and 0 both mean that the sign is not used.
        if (bar < 1)
            continue;
        if (bar > transfer.barCount)
            throw std::runtime_error("Direction points outside score");
        headers.at(std::size_t(bar - 1))[directionSlots[slot].member] =
            Json{{"$type", "DirectionSign"}, {"name", directionSlots[slot].name}};
    }
}

}
