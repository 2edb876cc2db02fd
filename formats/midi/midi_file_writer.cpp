/*
 * Encodes a playback sequence as MIDI chunks and saves them as one file. writeMidiFile sorts the
 * events by output track, has encodeTrack build each chunk body in memory, and opens the file only
 * when all have been built and their sizes checked. Within a chunk, ChunkEncoder keeps the current
 * tick and port while encodeTrack appends meta data to the same bytes, so each item needs its
 * delta written first. Events, tempos and meta events must come in time order.
 */
#include "formats/midi/midi_file_writer.h"

#include "playback/midi_message.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tesk::midiExport {

namespace {

// Each limit is the largest value its field can hold: four groups of seven bits for a delta, two
// bytes for the chunk count and four for a chunk's length.
constexpr std::uint64_t maxVarLen = 0x0FFFFFFF;
constexpr std::size_t maxChunks = 65535;
constexpr std::uint64_t maxChunkBytes = 0xFFFFFFFFull;

// Highest byte first: 960 in two bytes is 03 C0. Bits above the given count are dropped.
void appendBigEndian(Bytes& bytes, std::uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(std::uint8_t((value >> (8 * i)) & 0xFF));
}

// Microseconds per quarter in three bytes: 120 gives 500000, or 07 A1 20. A tempo below 1 counts
// as 1, which avoids dividing by zero. Tempos of 3 or less would need more than three bytes and
// are written as the largest value, 0xFFFFFF.
Bytes tempoData(std::int32_t bpm)
{
    const std::int64_t perMinute = 60'000'000;
    const std::int64_t micros = std::clamp<std::int64_t>(perMinute / std::max<std::int32_t>(bpm, 1), 1, 0xFFFFFF);
    Bytes data;
    appendBigEndian(data, std::uint64_t(micros), 3);
    return data;
}

// The merge of a chunk's three time-ordered lists into one stream of deltas and items.
class ChunkEncoder {
public:
    ChunkEncoder(Bytes& bytes)
        : bytes_(bytes)
    {
    }

    // Must be called before each item, and an item at the same tick gets a delta of 0. A step back
    // in time throws, because a delta cannot be negative.
    void delta(std::int64_t tick)
    {
        if (tick < current_)
            throw std::runtime_error("Unsorted MIDI metadata.");
        appendVarLen(bytes_, std::uint64_t(tick - current_));
        current_ = tick;
    }

    void event(const PlaybackEvent& event)
    {
        const int slot = midiMessage::portSlot(event.message);
        // The delta already written goes to the port change, so the event after it needs a zero
        // delta of its own. Each chunk starts at port 0, so events on that port need no port
        // change until another one is used.
        if (slot != port_) {
            appendMeta(bytes_, 0x21, Bytes{std::uint8_t(slot)});
            bytes_.push_back(0x00);
            port_ = slot;
        }
        const int status = midiMessage::status(event.message);
        bytes_.push_back(std::uint8_t(status));
        bytes_.push_back(std::uint8_t(midiMessage::data1(event.message) & 0x7F));
        // Program changes (C0 to CF) and channel pressure (D0 to DF) have a single data byte; a
        // second one would be read as the next delta.
        if (status < 0xC0 || status > 0xDF)
            bytes_.push_back(std::uint8_t(midiMessage::data2(event.message) & 0x7F));
    }

    // If the sequence's length lies before the last item, the end of track follows that item at
    // once.
    void finish(std::int64_t length)
    {
        appendVarLen(bytes_, std::uint64_t(std::max<std::int64_t>(length - current_, 0)));
        appendMeta(bytes_, 0x2F, {});
    }

private:
    Bytes& bytes_;
    std::int64_t current_ = 0;
    int port_ = 0;
};

Bytes chunkHeader(const Bytes& body)
{
    Bytes header{'M', 'T', 'r', 'k'};
    appendBigEndian(header, body.size(), 4);
    return header;
}

}

void appendVarLen(Bytes& bytes, std::uint64_t value)
{
    // This limit also keeps the value within the four groups of the array below.
    if (value > maxVarLen)
        throw std::runtime_error("MIDI delta time exceeds file limit");
    std::uint8_t groups[4];
    int count = 0;
    // Groups come out lowest first and are written in reverse, all but the last with the top bit
    // set: 200 becomes 81 48. The loop runs at least once, so 0 gives one byte.
    do {
        groups[count++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        bytes.push_back(std::uint8_t(groups[count] | (count > 0 ? 0x80 : 0x00)));
    }
}

void appendMeta(Bytes& bytes, std::uint8_t type, const Bytes& data)
{
    bytes.push_back(0xFF);
    bytes.push_back(type);
    appendVarLen(bytes, data.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
}

Bytes encodeTrack(const PlaybackSequence& sequence, const std::string& name, const std::vector<PlaybackEvent>& events,
                  const std::vector<PlaybackTempo>& tempos, const std::vector<PlaybackMetaEvent>& metaEvents)
{
    Bytes bytes;
    if (!name.empty()) {
        appendVarLen(bytes, 0);
        appendMeta(bytes, 0x03, Bytes(name.begin(), name.end()));
    }
    ChunkEncoder encoder(bytes);
    // Stands in for the tick of a list that has run out, so the others go first. The size checks
    // below are still needed, since two finished lists would compare as equal.
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    std::size_t meta = 0;
    std::size_t tempo = 0;
    std::size_t event = 0;
    for (;;) {
        const std::int64_t metaTick = meta < metaEvents.size() ? metaEvents[meta].tick : never;
        const std::int64_t tempoTick = tempo < tempos.size() ? tempos[tempo].tick : never;
        const std::int64_t eventTick = event < events.size() ? events[event].tick : never;
        if (meta == metaEvents.size() && tempo == tempos.size() && event == events.size())
            break;
        // At equal ticks meta events go first, then tempos, then channel events, so a time
        // signature or tempo at tick 0 is in place before the first note.
        if (meta < metaEvents.size() && metaTick <= tempoTick && metaTick <= eventTick) {
            encoder.delta(metaTick);
            const PlaybackMetaEvent& item = metaEvents[meta++];
            appendMeta(bytes, std::uint8_t(item.type), Bytes(item.data.begin(), item.data.end()));
        } else if (tempo < tempos.size() && tempoTick <= eventTick) {
            encoder.delta(tempoTick);
            appendMeta(bytes, 0x51, tempoData(tempos[tempo++].bpm));
        } else {
            encoder.delta(eventTick);
            encoder.event(events[event++]);
        }
    }
    encoder.finish(sequence.length);
    return bytes;
}

void writeMidiFile(const PlaybackSequence& sequence, const std::string& pathUtf8)
{
    const std::vector<std::string>& names = sequence.trackNames;
    std::vector<Bytes> chunks;
    if (names.empty()) {
        chunks.push_back(encodeTrack(sequence, {}, sequence.events, sequence.tempos, sequence.metaEvents));
    } else {
        // The conductor chunk counts towards the limit too.
        if (names.size() + 1 > maxChunks)
            throw std::runtime_error("Too many tracks for a MIDI file.");
        std::vector<std::vector<PlaybackEvent>> perTrack(names.size());
        std::vector<PlaybackEvent> conductor;
        // Splitting keeps the order of events within each track. Events whose track has no name
        // entry go to the conductor chunk.
        for (const PlaybackEvent& event : sequence.events) {
            if (event.track >= 0 && std::size_t(event.track) < names.size())
                perTrack[std::size_t(event.track)].push_back(event);
            else
                conductor.push_back(event);
        }
        chunks.push_back(encodeTrack(sequence, "Tempo", conductor, sequence.tempos, sequence.metaEvents));
        for (std::size_t i = 0; i < names.size(); ++i) {
            chunks.push_back(encodeTrack(sequence, names[i], perTrack[i], {}, {}));
            // Frees a track's events once they are encoded, so both forms of the whole score are
            // not in memory together.
            perTrack[i].clear();
            perTrack[i].shrink_to_fit();
        }
    }

    for (const Bytes& chunk : chunks)
        if (chunk.size() > maxChunkBytes)
            throw std::runtime_error("MIDI track exceeds the file size limit.");

    Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    appendBigEndian(header, names.empty() ? 0 : 1, 2);
    appendBigEndian(header, chunks.size(), 2);
    appendBigEndian(header, 960, 2);

    QSaveFile file(QString::fromUtf8(pathUtf8.data(), qsizetype(pathUtf8.size())));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Could not write MIDI file");
    const auto write = [&](const Bytes& bytes) {
        return file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
    };
    bool written = write(header);
    for (const Bytes& chunk : chunks)
        written = written && write(chunkHeader(chunk)) && write(chunk);
    // Without a commit, QSaveFile discards its temporary file when destroyed, so the throw leaves
    // the old file in place. After a failed write the remaining chunks are skipped.
    if (!written || !file.commit())
        throw std::runtime_error("Could not write MIDI file");
}

}
