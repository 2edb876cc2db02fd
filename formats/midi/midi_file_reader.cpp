/*
 * Decodes a Standard MIDI File held in memory into note tracks, tempos and time signatures, with
 * times rescaled to 960 ticks per quarter. readMidiFile checks the header, then gives each track
 * chunk a cursor that cannot read past the chunk and a new ChunkReader to collect its notes.
 * Channel events move a note from open to finished, or by way of the held notes while the pedal is
 * down; end() must close what is left before appendTracks() turns finished notes into tracks. The
 * note count is shared by all chunks, so its limit applies to the whole file. A refusal throws, so
 * no half-read result gets out.
 */
#include "formats/midi/midi_file_reader.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tesk::midiImport {

namespace {

// 2,236,962 quarter notes of 960 ticks is the longest span whose ticks fit a signed 32-bit number.
constexpr std::uint64_t maxQuarterNotes = 2236962;
constexpr int channelCount = 16;
constexpr int keyCount = 128;
constexpr int percussionChannel = 9;

// Being noreturn, this lets variableLength() end on a refusal without a return value. The message
// reaches the caller as the exception's text.
[[noreturn]] void refuseMidi(const char* message)
{
    throw std::runtime_error(message);
}

// Reads bytes within [position, end), failing with the end-of-data message past the end.
class ByteCursor {
public:
    // The position must not lie past the end: remaining() subtracts the two as unsigned numbers
    // and would wrap to a huge count.
    ByteCursor(const unsigned char* data, std::size_t position, std::size_t end)
        : data_(data), position_(position), end_(end)
    {
    }

    std::uint8_t byte()
    {
        if (position_ >= end_)
            refuseMidi("Unexpected end of MIDI data.");
        return data_[position_++];
    }

    std::uint32_t bigEndian(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | byte();
        return value;
    }

    // At most four bytes; a fourth that still announces more is refused.
    std::uint32_t variableLength()
    {
        // Each byte adds seven bits, the highest first, and its top bit says whether another
        // follows. The bytes 81 48 give (1 << 7) | 0x48 = 200.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t next = byte();
            value = (value << 7) | (next & 0x7F);
            if ((next & 0x80) == 0)
                return value;
        }
        refuseMidi("Invalid MIDI variable-length value.");
    }

    // Compares the count with what is left before adding it, so a huge length cannot wrap the
    // position around.
    void skip(std::uint64_t count)
    {
        if (count > remaining())
            refuseMidi("Truncated MIDI event.");
        position_ += static_cast<std::size_t>(count);
    }

    std::size_t remaining() const { return end_ - position_; }
    std::size_t position() const { return position_; }
    // Gives a bare pointer without a bounds check. Compare remaining() with the bytes needed
    // before reading through it.
    const unsigned char* here() const { return data_ + position_; }

private:
    const unsigned char* data_;
    std::size_t position_;
    std::size_t end_;
};

// Names carry no encoding mark, so UTF-8 is tried first. Latin-1 is the fallback because it gives
// every byte a character and so cannot fail. The stateless flag makes a sequence cut off at the
// end count as an error too.
QString trackNameText(const unsigned char* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Everything one chunk gathers before it becomes tracks.
class ChunkReader {
public:
    // The count belongs to readMidiFile and carries on from chunk to chunk. In the three number
    // arrays, -1 means that the channel has not set the value yet.
    ChunkReader(int& noteCount)
        : noteCount_(noteCount)
    {
        programs_.fill(-1);
        volumes_.fill(-1);
        balances_.fill(-1);
        sustain_.fill(false);
    }

    void noteOn(int channel, int key, int velocity, std::int64_t tick)
    {
        // One slot per channel and key, so key 36 on channel 9 sits at 9 * 128 + 36 = 1188. This
        // is a reference: assigning to it below changes the slot itself.
        std::optional<Note>& open = open_[std::size_t(channel * keyCount + key)];
        // One key struck twice at one tick sounds once: the doubled hit is the same note, also when the first
        // was released at that tick before the second came.
        if (!open)
            open = releasedAt(channel, key, tick);
        // A note taken back by releasedAt() starts at this tick, so it ends up here too: it is
        // open again, keeps the louder velocity and waits for another note-off. It was counted
        // when first struck, so returning before the count is right.
        if (open && open->start == tick) {
            open->velocity = std::max(open->velocity, velocity);
            return;
        }
        // A key struck again while it sounds, or while the pedal holds it, ends the note that sounds: a plectrum
        // or a finger cannot strike a string that is still ringing the same note without stopping it.
        if (open)
            finish(*open, std::max<std::int64_t>(tick, open->start + 1));
        // Held notes have left their slot in open_, so the same key has to be looked for here as
        // well. A note struck at 0, released under the pedal and struck again at 480 ends at 480.
        std::vector<Note>& held = held_[std::size_t(channel)];
        for (auto note = held.begin(); note != held.end();) {
            if (note->pitch != key) {
                ++note;
                continue;
            }
            finish(*note, std::max<std::int64_t>(tick, note->start + 1));
            note = held.erase(note);
        }
        // Counted when it starts, so open notes cannot pile up past the limit before any of them ends.
        if (noteCount_ >= maxMidiNotes)
            refuseMidi("MIDI file contains too many notes.");
        ++noteCount_;
        // The end is provisional, as finish() sets the real one. The casts fit because
        // readMidiFile caps the tick at 2236962 * 960 = 2147483520, which leaves room for the
        // added 1.
        Note note;
        note.start = static_cast<std::int32_t>(tick);
        note.end = static_cast<std::int32_t>(tick + 1);
        note.pitch = key;
        note.velocity = velocity;
        note.channel = channel;
        open = note;
    }

    void noteOff(int channel, int key, std::int64_t tick)
    {
        // A note-off for a key that is not open is ignored. The note is copied before the slot is
        // reset, since the slot is its only storage. The end is at least one tick after the start,
        // so a note released at its own tick still has a length.
        std::optional<Note>& open = open_[std::size_t(channel * keyCount + key)];
        if (!open)
            return;
        const Note note = *open;
        open.reset();
        if (sustain_[std::size_t(channel)])
            held_[std::size_t(channel)].push_back(note);
        else
            finish(note, std::max<std::int64_t>(tick, note.start + 1));
    }

    void sustain(int channel, int value, std::int64_t tick)
    {
        // Values 64 to 127 mean down. Only the change from down to up ends notes, and only those
        // whose key was already released; keys still pressed stay in open_ and wait for their
        // note-off.
        const bool down = value > 63;
        if (sustain_[std::size_t(channel)] && !down) {
            for (Note& note : held_[std::size_t(channel)])
                finish(note, std::max<std::int64_t>(tick, note.start + 1));
            held_[std::size_t(channel)].clear();
        }
        sustain_[std::size_t(channel)] = down;
    }

    void program(int channel, int program)
    {
        // The first program wins, because a track holds a single program for its whole length.
        // Later changes on the channel are dropped.
        if (programs_[std::size_t(channel)] < 0)
            programs_[std::size_t(channel)] = program;
    }

    // The channel's first volume (controller 7) and pan (controller 10) set the track's mixer.
    void controller(int channel, int number, int value)
    {
        // Any number but 7 is stored as pan, so the caller must pass only 7 or 10.
        int& level = number == 7 ? volumes_[std::size_t(channel)] : balances_[std::size_t(channel)];
        if (level < 0)
            level = value;
    }

    // Closes what the chunk left sounding. A key with no note-off lasts to the last tick but at
    // least 960 ticks: struck at 1920 in a chunk that ends there, it ends at 2880. A note held by
    // the pedal was already released, so one tick is enough for it.
    void end(std::int64_t lastTick)
    {
        for (std::optional<Note>& open : open_) {
            if (open)
                finish(*open, std::max<std::int64_t>(lastTick, std::int64_t(open->start) + 960));
            open.reset();
        }
        for (std::vector<Note>& held : held_) {
            for (Note& note : held)
                finish(note, std::max<std::int64_t>(lastTick, std::int64_t(note.start) + 1));
            held.clear();
        }
    }

    // One track per channel that played, in channel order; the channel is named when the chunk holds several.
    void appendTracks(const QString& name, std::vector<MidiTrack>& tracks) const
    {
        const auto played = std::count_if(finished_.begin(), finished_.end(),
                                          [](const std::vector<Note>& notes) { return !notes.empty(); });
        // A chunk without notes still gives one track, so its name is kept. readMidiFile refuses
        // the file only when every track is empty.
        if (played == 0) {
            MidiTrack empty;
            empty.name = name;
            tracks.push_back(std::move(empty));
            return;
        }
        for (int channel = 0; channel < channelCount; ++channel) {
            const std::size_t index = std::size_t(channel);
            if (finished_[index].empty())
                continue;
            MidiTrack track;
            track.name = played > 1 ? name + QStringLiteral(" \u2014 Ch ") + QString::number(channel + 1) : name;
            track.channel = channel;
            // A channel without a program change gets program 0, while volume and balance keep -1
            // when no controller set them.
            track.program = std::max(programs_[index], 0);
            track.volume = volumes_[index];
            track.balance = balances_[index];
            track.notes = finished_[index];
            // Notes were stored in the order they ended, so a long note comes after shorter ones
            // that began later. Ids are the positions in the sorted list and must be given after
            // the sort.
            std::stable_sort(track.notes.begin(), track.notes.end(),
                             [](const Note& a, const Note& b) { return a.start < b.start; });
            for (std::size_t i = 0; i < track.notes.size(); ++i)
                track.notes[i].id = static_cast<std::int32_t>(i);
            tracks.push_back(std::move(track));
        }
    }

private:
    // A note of the key that started and ended at the tick, taken back from the finished notes.
    std::optional<Note> releasedAt(int channel, int key, std::int64_t tick)
    {
        // Ticks never go down within a chunk and no note ends before the tick it is finished at. A
        // note that started and ended at this tick therefore has only notes ending at or after it
        // behind it, and the walk back can stop at the first earlier end.
        std::vector<Note>& finished = finished_[std::size_t(channel)];
        for (auto note = finished.rbegin(); note != finished.rend() && note->end >= tick; ++note) {
            if (note->pitch == key && note->start == tick) {
                Note taken = *note;
                // base() of a reverse iterator points one element further on, so the iterator is
                // advanced first to erase the very note that was found.
                finished.erase(std::next(note).base());
                return taken;
            }
        }
        return std::nullopt;
    }

    void finish(Note note, std::int64_t end)
    {
        // An open note runs at least a quarter past its start, which can pass the last tick a score can hold.
        if (end > std::numeric_limits<std::int32_t>::max())
            refuseMidi("MIDI timeline is too long.");
        note.end = static_cast<std::int32_t>(end);
        finished_[std::size_t(note.channel)].push_back(note);
    }

    int& noteCount_;
    std::array<int, channelCount> programs_;
    std::array<int, channelCount> volumes_;
    std::array<int, channelCount> balances_;
    std::array<bool, channelCount> sustain_;
    // Notes whose key was released while the pedal was down; their end is not known yet.
    std::array<std::vector<Note>, channelCount> held_;
    // At most one sounding note per channel and key.
    std::array<std::optional<Note>, channelCount * keyCount> open_;
    // Notes with their final end, in the order they were finished, not by start.
    std::array<std::vector<Note>, channelCount> finished_;
};

}

MidiFile readMidiFile(const QByteArray& bytes)
{
    if (bytes.size() > maxMidiFileBytes)
        refuseMidi("MIDI file exceeds 32 MB.");
    if (bytes.isEmpty())
        refuseMidi("The MIDI file is empty.");
    if (bytes.size() < 4)
        refuseMidi("Truncated MIDI event.");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (bytes.left(4) != QByteArrayLiteral("MThd"))
        refuseMidi("Not a Standard MIDI File.");

    ByteCursor file(data, 4, size);
    const std::uint32_t headerLength = file.bigEndian(4);
    if (headerLength < 6 || headerLength > 1024)
        refuseMidi("Invalid MIDI header.");
    const std::uint32_t format = file.bigEndian(2);
    const std::uint32_t trackCount = file.bigEndian(2);
    const std::uint32_t division = file.bigEndian(2);
    // Six bytes of the header are read above; a longer header is allowed and the rest is passed
    // over.
    file.skip(headerLength - 6);
    if (format >= 2)
        refuseMidi("Independent format-2 MIDI sequences are not supported. Save as MIDI format 0 or 1.");
    // A set top bit marks timing in frames rather than ticks per quarter. Zero has to be refused
    // too, because the division is a divisor below.
    if (division == 0 || (division & 0x8000) != 0)
        refuseMidi("This MIDI file uses SMPTE timing. Export it with ticks-per-quarter-note timing.");
    if (trackCount < 1 || trackCount > std::uint32_t(maxMidiChunks))
        refuseMidi("Invalid MIDI track count.");

    MidiFile result;
    int noteCount = 0;
    // The limit in the file's own ticks: at 480 per quarter it is 480 * 2236962 = 1073741760.
    // Checking against it first keeps the rescaled tick within 32 bits.
    const std::uint64_t lastAbsoluteTick = std::uint64_t(division) * maxQuarterNotes;
    for (std::uint32_t chunk = 0; chunk < trackCount; ++chunk) {
        if (file.remaining() < 4)
            refuseMidi("Truncated MIDI event.");
        if (QByteArrayView(reinterpret_cast<const char*>(file.here()), 4) != QByteArrayView("MTrk"))
            refuseMidi("Missing MIDI track chunk.");
        file.skip(4);
        const std::uint32_t length = file.bigEndian(4);
        if ((length & 0x80000000u) != 0 || length > file.remaining())
            refuseMidi("Truncated MIDI event.");
        // The chunk gets its own cursor and the file cursor moves past it at once, so the next
        // chunk is found even if reading stops early at an end-of-track event.
        ByteCursor events(data, file.position(), file.position() + length);
        file.skip(length);

        QString name = QStringLiteral("Track %1").arg(chunk + 1);
        // Large enough for the per-key open notes, so it lives on the heap.
        auto state = std::make_unique<ChunkReader>(noteCount);
        std::uint64_t absolute = 0;
        std::int64_t tick = 0;
        std::uint8_t runningStatus = 0;
        while (events.remaining() > 0) {
            absolute += events.variableLength();
            if (absolute > lastAbsoluteTick)
                refuseMidi("MIDI timeline is too long.");
            // Rounds to the nearest tick: at 1024 per quarter, 100 becomes (96000 + 512) / 1024 =
            // 94. Working from the absolute time, not from each delta, keeps rounding errors from
            // adding up.
            tick = static_cast<std::int64_t>((absolute * 960 + division / 2) / division);

            std::uint8_t status = events.byte();
            bool dataByteRead = false;
            std::uint8_t firstData = 0;
            // A byte below 0x80 here is already data, and the status of the previous channel event
            // applies again. The byte has been consumed, so it is kept for the data loop below.
            // System exclusive and meta events clear the remembered status.
            if (status < 0x80) {
                if (runningStatus == 0)
                    refuseMidi("MIDI running status has no preceding channel event.");
                firstData = status;
                dataByteRead = true;
                status = runningStatus;
            } else if (status < 0xF0) {
                runningStatus = status;
            }

            if (status == 0xF0 || status == 0xF7) {
                runningStatus = 0;
                events.skip(events.variableLength());
                continue;
            }
            if (status == 0xFF) {
                runningStatus = 0;
                const std::uint8_t type = events.byte();
                const std::uint32_t metaLength = events.variableLength();
                if (metaLength > events.remaining())
                    refuseMidi("Truncated MIDI event.");
                const unsigned char* meta = events.here();
                events.skip(metaLength);
                if (type == 0x2F)
                    break;
                // The last name that is not empty replaces the numbered default. It is used only
                // after the chunk ends, so it may come after notes.
                if (type == 0x03 && metaLength > 0) {
                    name = trackNameText(meta, metaLength);
                } else if (type == 0x51 && metaLength == 3) {
                    // The three bytes are microseconds per quarter: 500000 gives 120 and 700000
                    // gives 85.7, rounded to 86. Zero is skipped, as it would divide by zero.
                    const std::uint32_t micros = (std::uint32_t(meta[0]) << 16) | (std::uint32_t(meta[1]) << 8) | meta[2];
                    if (micros != 0) {
                        const auto bpm = static_cast<std::int64_t>(60000000.0 / double(micros) + 0.5);
                        result.tempos.push_back({static_cast<std::int32_t>(tick),
                                                 static_cast<std::int32_t>(std::clamp<std::int64_t>(bpm, 1, 999))});
                    }
                } else if (type == 0x58 && metaLength >= 2) {
                    // The denominator is stored as a power of two: the bytes 6 and 3 mean 6/8,
                    // since 1 << 3 is 8.
                    const int numerator = meta[0];
                    const int exponent = meta[1];
                    if (numerator == 0 || exponent > 5)
                        refuseMidi("MIDI time signature is outside the supported denominator range (1-32).");
                    result.timeSignatures.push_back({static_cast<std::int32_t>(tick), numerator, 1 << exponent});
                }
                continue;
            }
            if (status >= 0xF0)
                refuseMidi("Unsupported system event in MIDI track.");

            const int kind = status & 0xF0;
            const int channel = status & 0x0F;
            const int dataCount = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            std::uint8_t values[2] = {0, 0};
            for (int i = 0; i < dataCount; ++i) {
                const std::uint8_t value = (i == 0 && dataByteRead) ? firstData : events.byte();
                // Besides catching broken data, this keeps keys below 128, which the slot index in
                // ChunkReader depends on.
                if (value >= 0x80)
                    refuseMidi("Invalid MIDI channel data.");
                values[i] = value;
            }
            // A note-on with velocity 0 is a note-off, so it falls through to the last branch.
            // Pitch bend, pressure and other controllers match no branch: their bytes are consumed
            // and dropped.
            if (kind == 0xC0)
                state->program(channel, values[0]);
            else if (kind == 0xB0 && values[0] == 64)
                state->sustain(channel, values[1], tick);
            else if (kind == 0xB0 && (values[0] == 7 || values[0] == 10))
                state->controller(channel, values[0], values[1]);
            else if (kind == 0x90 && values[1] > 0)
                state->noteOn(channel, values[0], values[1], tick);
            else if (kind == 0x80 || kind == 0x90)
                state->noteOff(channel, values[0], tick);
        }
        // appendTracks() sees finished notes only, so end() has to come first.
        state->end(tick);
        state->appendTracks(name, result.tracks);
    }

    if (std::all_of(result.tracks.begin(), result.tracks.end(), [](const MidiTrack& track) { return track.notes.empty(); }))
        refuseMidi("The MIDI file holds no notes to import.");
    // The lists were filled chunk by chunk and so may be out of order as a whole. The stable sort
    // keeps changes at the same tick in file order.
    std::stable_sort(result.tempos.begin(), result.tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    std::stable_sort(result.timeSignatures.begin(), result.timeSignatures.end(),
                     [](const TimeSignatureChange& a, const TimeSignatureChange& b) { return a.tick < b.tick; });
    return result;
}

// The size check turns away a large file before any of it is loaded; the limit on the read itself
// holds when the reported size is too small.
QByteArray readMidiFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.size() > maxMidiFileBytes)
        refuseMidi("MIDI file exceeds 32 MB.");
    return file.read(maxMidiFileBytes + 1);
}

}
