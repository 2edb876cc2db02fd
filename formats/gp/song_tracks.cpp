// Track records: flags, name, tuning, port and channels, frets, capo, colour and, in version 5,
// notation settings, RSE data and clef transposition. The file names a channel by its index in the
// song's channel table, which holds the channel's sound; the model keeps a full channel record in every track,
// with the effect channel and (version 5) the bank that the track's own record names.
#include "formats/gp/song_sections.h"

#include "formats/gp/save_refusal.h"

#include <limits>
#include <stdexcept>

namespace tesk::gp {
namespace {

// Also the number of tuning values in each track record, however many strings the track has.
constexpr int maxStrings = 7;

// The position is the bit number in the track's flag byte, so the order is part of the format.
// Versions 3 and 4 use just the first three.
constexpr std::array<const char*, 8> trackFlagKeys = {
    "isPercussionTrack", "is12StringedRivareTrack", "isBanjoTrack", "isVisible",
    "isSolo",            "isMute",                  "useRSE",       "indicateTuning"};

struct SettingBit {
    int bit;
    const char* key;
};

// Bits without an entry, such as 0x0100, are dropped on reading and written as 0.
constexpr std::array<SettingBit, 11> settingBits = {{
    {0x0001, "tablature"},
    {0x0002, "notation"},
    {0x0004, "diagramsAreBelow"},
    {0x0008, "showRhythm"},
    {0x0010, "forceHorizontal"},
    {0x0020, "forceChannels"},
    {0x0040, "diagramList"},
    {0x0080, "diagramsInScore"},
    {0x0200, "autoLetRing"},
    {0x0400, "autoBrush"},
    {0x0800, "extendRhythmic"},
}};

// A channel number of the file is the model's index plus one.
int plusOne(const Json& value)
{
    const int v = integerOf(value);
    // Tested before adding, because adding one to the largest int would overflow.
    if (v == std::numeric_limits<int>::max())
        throw std::runtime_error("GP5 integer is outside the format range");
    return v + 1;
}

// Clef transposition written for a track that has none: an octave for instruments whose lowest
// string sits below MIDI 35 (basses), none otherwise.
int defaultClefTranspose(const Json& strings)
{
    // Without strings there is no pitch to judge by, and the track gets the octave.
    if (!strings.is_array() || strings.empty())
        return 12;
    // The last string is taken as the lowest: a value of 40 gives 0, a value of 28 gives 12.
    const Json& value = strings.back().at("value");
    return !value.is_null() && integerOf(value) >= 35 ? 0 : 12;
}

// Null is replaced just when writing, and in the copy of the track, so the song keeps its null.
void transferClefField(CodecStream& stream, Json& track, const char* key)
{
    Json& field = track[key];
    int value = 0;
    if (stream.writing)
        value = field.is_null() ? defaultClefTranspose(track.at("strings")) : integerOf(field);
    field = transferInteger(stream, value, 4, true);
}

// Everything here is in file order and exists in version 5 only. transferTrackRecord must have
// filled track["channel"] first, as the bank is put into it.
void transferSettingsAndSound(CodecStream& stream, Json& track)
{
    Json& settings = track["settings"];
    int flags = 0;
    if (stream.writing) {
        for (const SettingBit& setting : settingBits) {
            if (isTrue(settings.value(setting.key, Json())))
                flags |= setting.bit;
        }
    }
    flags = transferInteger(stream, flags, 2, true);
    // Runs in both directions, so a setting missing from a track being written becomes false in
    // its copy.
    for (const SettingBit& setting : settingBits)
        settings[setting.key] = (flags & setting.bit) != 0;

    Json& rse = track["rse"];
    transferEnumByte(stream, rse, "autoAccentuation", false);
    // Changes the track's own channel record, not the shared table, so tracks on one channel can
    // have different banks.
    transferIntegerField(stream, track["channel"], "bank", 1, false);
    transferIntegerField(stream, rse, "humanize", 1, false);
    transferClefField(stream, track, "clefTranspose");
    transferClefField(stream, track, "clefTransposeSecondary");
    // Written as a fixed 100; the value read is dropped.
    transferInteger(stream, 100, 4, true);
    transferReserved(stream, 12);
    Json& instrument = rse["instrument"];
    transferIntegerField(stream, instrument, "instrument", 4, true);
    transferIntegerField(stream, instrument, "unknown", 4, true);
    transferIntegerField(stream, instrument, "soundBank", 4, true);
    // The field is four bytes wide in 5.10 and two in 5.00.
    transferIntegerField(stream, instrument, "effectNumber", stream.isV510 ? 4 : 2, true);
    // A 5.00 record ends after this filler byte. The equalizer and the effect names are not in it
    // and keep the template's values when read.
    if (!stream.isV510) {
        transferReserved(stream, 1);
        return;
    }
    transferEqualizer(stream, rse["equalizer"], 3);
    transferStringField(stream, instrument, "effect", StringForm::DoublePrefixed);
    transferStringField(stream, instrument, "effectCategory", StringForm::DoublePrefixed);
}

void transferTuning(CodecStream& stream, Json& track)
{
    Json& strings = track["strings"];
    // The count is cut to 8 at most, enough to show that there are too many strings without
    // overflowing int.
    const int count = transferCount(
        stream, stream.writing ? int(std::min<std::int64_t>(elementCount(strings), maxStrings + 1)) : 0, maxStrings);
    if (count < 1)
        throw std::runtime_error("Track has no strings");
    if (!stream.writing)
        strings = Json::array();
    // Seven values are always transferred. For a six-string track the seventh is written as 0, and
    // on reading it is consumed but not kept.
    for (int i = 0; i < maxStrings; ++i) {
        int value = 0;
        if (stream.writing && i < count)
            value = integerOf(strings.at(std::size_t(i)).at("value"));
        value = transferInteger(stream, value, 4, true);
        if (!stream.writing && i < count)
            strings.push_back(Json{{"$type", "RivareString"}, {"number", i + 1}, {"value", value}});
    }
}

// One track record after its reserved byte.
void transferTrackRecord(CodecStream& stream, Json& track, SongTransfer& transfer)
{
    const bool gp5 = stream.major == 5;
    int flags = 0;
    if (stream.writing) {
        for (std::size_t bit = 0; bit < trackFlagKeys.size(); ++bit) {
            if (isTrue(track.value(trackFlagKeys[bit], Json())))
                flags |= 1 << bit;
        }
    }
    flags = transferInteger(stream, flags, 1, false);
    for (std::size_t bit = 0; bit < trackFlagKeys.size(); ++bit) {
        // In versions 3 and 4 the other five flags are not taken from the byte and keep the
        // template's values.
        if (bit < 3 || gp5)
            track[trackFlagKeys[bit]] = (flags & (1 << bit)) != 0;
    }
    transferStringField(stream, track, "name", StringForm::Padded, 40);
    transferTuning(stream, track);

    transferIntegerField(stream, track, "port", 4, true);
    Json& channel = track["channel"];
    const int channelNumber = transferInteger(stream, stream.writing ? plusOne(channel.at("channel")) : 0, 4, true);
    const int effectNumber = transferInteger(stream, stream.writing ? plusOne(channel.at("effectChannel")) : 0, 4, true);
    // The file counts channels from 1, so 1 to 64 become table indexes 0 to 63 below. The check
    // must come before the table lookup.
    if (channelNumber < 1 || channelNumber > channelCount)
        throw std::runtime_error("Invalid MIDI channel");
    const int c = channelNumber - 1;
    if (!stream.writing) {
        // A reference, so a negative instrument is corrected in the table itself and later tracks
        // on this channel see 0 as well.
        Json& entry = transfer.channels.at(std::size_t(c));
        if (integerOf(entry.at("instrument")) < 0)
            entry["instrument"] = 0;
        // Tracks sharing a channel share its sound, but each names its own effect channel.
        channel = entry;
        // Percussion channels keep the table's effect channel, which is the channel's own index.
        // For others a stored 2 becomes 1; the subtraction is in 64 bits so that it cannot
        // overflow.
        if (c % 16 != 9)
            channel["effectChannel"] = std::int64_t(effectNumber) - 1;
        // Must follow the flag byte and the channel copy: a track on index 9 counts as percussion
        // even if its flag bit is clear.
        if (c == 9)
            track["isPercussionTrack"] = true;
    }

    transferIntegerField(stream, track, "fretCount", 4, true);
    transferIntegerField(stream, track, "offset", 4, true);
    Json& color = track["color"];
    for (const char* key : {"r", "g", "b"})
        transferIntegerField(stream, color, key, 1, false);
    transferReserved(stream, 1);

    if (gp5)
        transferSettingsAndSound(stream, track);
}

}

// Runs after transferChannelTable and transferCounts, since reading takes each track's sound from
// transfer.channels and the number of tracks from transfer.trackCount.
void transferTracks(CodecStream& stream, Json& song, SongTransfer& transfer)
{
    const bool gp5 = stream.major == 5;
    Json& tracks = song["tracks"];
    if (!stream.writing)
        tracks = Json::array();
    const Json& trackTemplate = codecDefaults().at("Track");
    for (int t = 0; t < transfer.trackCount; ++t) {
        // Writing normalises a copy that is dropped after the track, so the list in song keeps its
        // records unchanged.
        Json track = stream.writing ? tracks.at(std::size_t(t)) : trackTemplate;
        // Version 5.10 has this byte before the first track only, 5.00 before each track. With the
        // closing bytes below, three tracks take 2 reserved bytes in 5.10 and 5 in 5.00.
        if (gp5 && (t == 0 || !stream.isV510))
            transferReserved(stream, 1);
        if (!stream.writing) {
            transferTrackRecord(stream, track, transfer);
        } else {
            // A track the format cannot hold is refused by its number and name, for the user to find.
            try {
                transferTrackRecord(stream, track, transfer);
            } catch (const std::runtime_error& error) {
                // Only runtime_error is caught, so a JSON access error passes through without the
                // track's place. The name comes from the unchanged record in tracks, not from the
                // half-processed copy.
                throw LocatedRefusal(trackPlaceText(t, tracks.at(std::size_t(t))) + ": " + error.what(),
                                     beatPlace(t, -1, -1, -1));
            }
        }
        track["number"] = t + 1;
        if (!stream.writing)
            tracks.push_back(std::move(track));
    }
    if (gp5)
        transferReserved(stream, stream.isV510 ? 1 : 2);
}

}
