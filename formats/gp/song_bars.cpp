// Bar contents: bar by bar and track by track, the beats of each voice with their start ticks, the
// per-track state that carries tied frets across bars, and (reading) the folding of beats that
// start at the same tick.
#include "formats/gp/song_sections.h"

#include "formats/gp/codec_beat.h"
#include "formats/gp/codec_note.h"
#include "formats/gp/least_record_bytes.h"
#include "formats/gp/save_refusal.h"
#include "model/reading_budget.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace tesk::gp {
namespace {

constexpr int maxBeatsPerVoice = 4096;
constexpr std::int64_t maxBeats = 2000000;
constexpr std::int64_t minBeatBytes = 3;

using TieBlock = std::array<std::array<int, 8>, 2>;

// Ticks a beat advances the voice by; an empty beat (status 0) takes no time.
std::int64_t beatTicks(const Json& beat)
{
    if (integerOf(beat.at("status")) == 0)
        return 0;
    const Json& duration = beat.at("duration");
    const Json& tuplet = duration.at("tuplet");
    const std::int64_t value = integerOf(duration.at("value"));
    const std::int64_t enters = integerOf(tuplet.at("enters"));
    const std::int64_t times = integerOf(tuplet.at("times"));
    if (value < 1 || enters < 1 || times < 1)
        throw std::runtime_error("Invalid duration");
    std::int64_t base = 3840 / value;
    if (isTrue(duration.at("isDotted")))
        base += base / 2;
    return times * base / enters;
}

// Beats that start at the same tick fold into the later one, which holds the notes of both
// ordered by string (stable). Notes wait in one bucket per string while a run of such beats lasts,
// so a long run costs time in proportion to its notes.
class BeatFolder {
public:
    explicit BeatFolder(Json& beats)
        : beats_(beats)
    {
    }

    void add(Json beat)
    {
        if (!beats_.empty() && beats_.back().at("start") == beat.at("start")) {
            if (!folding_) {
                distribute(beats_.back()["notes"]);
                folding_ = true;
            }
            distribute(beat["notes"]);
            beats_.back() = std::move(beat);
            return;
        }
        flush();
        beats_.push_back(std::move(beat));
    }

    void flush()
    {
        if (!folding_)
            return;
        Json notes = Json::array();
        for (std::vector<Json>& bucket : buckets_) {
            for (Json& note : bucket)
                notes.push_back(std::move(note));
            bucket.clear();
        }
        beats_.back()["notes"] = std::move(notes);
        folding_ = false;
    }

private:
    void distribute(Json& notes)
    {
        for (Json& note : notes) {
            const Json& string = note.at("string");
            const int s = std::clamp(string.is_null() ? 0 : integerOf(string), 0, 7);
            buckets_[std::size_t(s)].push_back(std::move(note));
        }
    }

    Json& beats_;
    std::array<std::vector<Json>, 8> buckets_;
    bool folding_ = false;
};

// Writing: a beat the format cannot hold is refused with the place of the beat, for the user to find.
// Returns the ticks the beat lasts.
std::int64_t writeBeat(CodecStream& stream, Json& beat, int voiceIndex, int tick, const Json& track, int trackIndex,
                       int bar, int beatIndex)
{
    try {
        transferBeat(stream, beat, voiceIndex, tick, track);
        return beatTicks(beat);
    } catch (const std::runtime_error& error) {
        throw LocatedRefusal(beatPlaceText(trackIndex, track, bar, voiceIndex, beatIndex) + ": " + error.what(),
                             beatPlace(trackIndex, bar, voiceIndex, beatIndex));
    }
}

const LeastRecordBytes& codecRecordBytes()
{
    static const LeastRecordBytes bytes = [] {
        const Json& defaults = codecDefaults();
        return leastRecordBytes(defaults.at("Measure"), defaults.at("Beat"), defaults.at("Note"));
    }();
    return bytes;
}

}

// The beats of bars read without keeping them: the least they take, and the beat records already read per track.
// A record that comes again is recognised by its bytes, which read the same way to the same shape wherever they
// stand in the same track, so a file that repeats its records, as music and crafted files both do, costs a lookup
// and a comparison per beat instead of a reading.
struct BeatMeasure {
    struct Shape {
        QByteArray record;
        std::int64_t ticks;
        std::int64_t notes;
    };
    struct Seen {
        // By the record's first three bytes.
        std::unordered_map<std::uint32_t, std::vector<Shape>> shapes;
        std::size_t count = 0;
    };
    std::vector<Seen> seen;
    std::int64_t leastBytes = 0;
};

namespace {

// What is remembered of the records of one track, so that a file of endless distinct records costs a reading per
// beat but no more.
constexpr std::size_t rememberedRecords = 4096;
constexpr std::size_t rememberedPerStart = 64;
constexpr qsizetype rememberedRecordBytes = 64;

struct BeatShape {
    std::int64_t ticks;
    std::int64_t notes;
};

BeatShape measureBeat(CodecStream& stream, BeatMeasure::Seen& seen, int voiceIndex, std::int64_t tick,
                      const Json& track)
{
    const QByteArrayView rest = QByteArrayView(stream.bytes).sliced(qsizetype(stream.position));
    std::vector<BeatMeasure::Shape>* sameStart = nullptr;
    std::uint32_t key = 0;
    if (rest.size() >= 3) {
        key = std::uint32_t(std::uint8_t(rest[0])) | std::uint32_t(std::uint8_t(rest[1])) << 8
            | std::uint32_t(std::uint8_t(rest[2])) << 16;
        const auto found = seen.shapes.find(key);
        if (found != seen.shapes.end()) {
            sameStart = &found->second;
            for (const BeatMeasure::Shape& shape : *sameStart) {
                // Past the note limit the record is read again, to fail where reading it would.
                if (rest.startsWith(shape.record) && stream.noteCount + shape.notes <= maxCodecNotes) {
                    stream.position += shape.record.size();
                    stream.noteCount += shape.notes;
                    return {shape.ticks, shape.notes};
                }
            }
        }
    }
    const std::int64_t start = stream.position;
    Json beat = codecDefaults().at("Beat");
    transferBeat(stream, beat, voiceIndex, int(tick), track);
    const BeatShape shape{beatTicks(beat), std::int64_t(beat.at("notes").size())};
    const qsizetype length = qsizetype(stream.position - start);
    if (rest.size() >= 3 && length <= rememberedRecordBytes && seen.count < rememberedRecords
        && (sameStart == nullptr || sameStart->size() < rememberedPerStart)) {
        seen.shapes[key].push_back({stream.bytes.sliced(qsizetype(start), length), shape.ticks, shape.notes});
        ++seen.count;
    }
    return shape;
}

// Counts the beats of a voice as reading would keep them: a beat that starts where the one before it started folds
// into it, and a voice of one beat may be read as empty (counted so).
void measureVoice(CodecStream& stream, int count, int voiceIndex, std::int64_t startTick, const Json& track,
                  int trackIndex)
{
    BeatMeasure& measure = *stream.measure;
    if (measure.seen.size() <= std::size_t(trackIndex))
        measure.seen.resize(std::size_t(trackIndex) + 1);
    BeatMeasure::Seen& seen = measure.seen[std::size_t(trackIndex)];
    std::int64_t tick = startTick;
    std::int64_t kept = 0;
    std::int64_t notes = 0;
    std::int64_t lastTicks = 0;
    for (int b = 0; b < count; ++b) {
        if (++stream.beatCount > maxBeats || tick >= timelineLimit)
            throw std::runtime_error("Beat limit exceeded");
        const BeatShape shape = measureBeat(stream, seen, voiceIndex, tick, track);
        if (b == 0 || lastTicks != 0)
            ++kept;
        notes += shape.notes;
        lastTicks = shape.ticks;
        tick += shape.ticks;
    }
    if (kept == 1 && notes == 0)
        kept = 0;
    const LeastRecordBytes& bytes = codecRecordBytes();
    measure.leastBytes += kept * bytes.beat + notes * bytes.note;
}

void transferVoice(CodecStream& stream, Json& voice, int voiceIndex, std::int64_t startTick, const Json& track,
                   int trackIndex, int bar)
{
    Json& beats = voice["beats"];
    const Json& beatTemplate = codecDefaults().at("Beat");
    // No real version 5 file holds a voice without beats, and other readers fail on one: an empty voice
    // is written as one empty beat, which reads back as the empty voice.
    const bool emptyVoice = stream.writing && elementCount(beats) == 0;
    const int count = transferCount(
        stream,
        stream.writing ? (emptyVoice ? 1 : int(std::min<std::int64_t>(elementCount(beats), maxBeatsPerVoice + 1))) : 0,
        maxBeatsPerVoice);
    requireRemaining(stream, count * minBeatBytes);
    if (!stream.writing)
        beats = Json::array();
    // The empty voice is one beat in most bars of most files: its record (flags 0x40, status 0, a quarter, no
    // strings and, in version 5, no display flags) is written and recognised as bytes, as the codec would
    // write and read that beat.
    const QByteArray blankRecord = QByteArray::fromRawData("\x40\0\0\0\0\0", stream.major == 5 ? 6 : 4);
    if (count == 1 && (emptyVoice || (!stream.writing && stream.remaining() >= blankRecord.size()
                                      && QByteArrayView(stream.bytes).sliced(qsizetype(stream.position), blankRecord.size())
                                          == blankRecord))) {
        if (++stream.beatCount > maxBeats || startTick >= timelineLimit)
            throw std::runtime_error("Beat limit exceeded");
        if (stream.writing)
            stream.bytes.append(blankRecord);
        else
            stream.position += blankRecord.size();
        return;
    }
    if (stream.measure != nullptr) {
        measureVoice(stream, count, voiceIndex, startTick, track, trackIndex);
        return;
    }
    BeatFolder folder(beats);
    std::int64_t tick = startTick;
    for (int b = 0; b < count; ++b) {
        if (++stream.beatCount > maxBeats || tick >= timelineLimit)
            throw std::runtime_error("Beat limit exceeded");
        if (stream.writing) {
            // The bar is a scratch copy already: its beats are taken, not copied again.
            Json beat = std::move(beats.at(std::size_t(b)));
            tick += writeBeat(stream, beat, voiceIndex, int(tick), track, trackIndex, bar, b);
            continue;
        }
        checkReadingBudget();
        Json beat = beatTemplate;
        transferBeat(stream, beat, voiceIndex, int(tick), track);
        const std::int64_t length = beatTicks(beat);
        folder.add(std::move(beat));
        tick += length;
    }
    folder.flush();
    if (!stream.writing && beats.size() == 1 && isBlankEmptyBeat(beats.front()))
        beats = Json::array();
}

// The most document a byte of the bar section can make, by the records that make the most for their bytes: a
// note-less beat of three bytes, a note of one, a bar of one empty voice in four; twice that, for records such as
// mix tables and chords that make more for theirs. Only decides whether the bars are worth measuring before they
// are kept, so a record it misjudges costs time, never a refusal.
std::int64_t mostBarBytesPerByte()
{
    const LeastRecordBytes& bytes = codecRecordBytes();
    return 2 * std::max({bytes.beat / 3, bytes.note, bytes.measure / 4});
}

// Ends the measuring pass from its bar callback.
struct BarMeasuringStop {
    bool overBudget;
};

// Reading, before the bars are kept: when the rest of the file could make more document than the reading has left,
// reads the bars once without keeping their beats, counting the least each bar takes, and refuses the file as soon
// as the bars counted so far pass what is left: the reading that keeps them would pass it by the same bar, after
// taking the memory and the time. The pass stops as soon as the rest can no longer pass it. A fault it meets leaves
// the file to the reading that keeps the bars, which meets the same fault in the same place and says so, unless its
// own checks refuse first.
void refuseBarsBeyondBudget(const CodecStream& stream, Json& song, const SongTransfer& transfer)
{
    const std::int64_t left = readingBytesLeft();
    const std::int64_t perByte = mostBarBytesPerByte();
    if (left == std::numeric_limits<std::int64_t>::max() || stream.remaining() * perByte <= left)
        return;
    CodecStream measuring = stream;
    // Only the counts: a copy of the channel table would take from the budget what the reading does not.
    SongTransfer measuringTransfer;
    measuringTransfer.barCount = transfer.barCount;
    measuringTransfer.trackCount = transfer.trackCount;
    BeatMeasure beats;
    measuring.measure = &beats;
    std::int64_t kept = 0;
    measuringTransfer.readBar = [&](int, int, const Json&) {
        kept += codecRecordBytes().measure + beats.leastBytes;
        beats.leastBytes = 0;
        if (kept > left)
            throw BarMeasuringStop{true};
        if (kept + measuring.remaining() * perByte <= left)
            throw BarMeasuringStop{false};
    };
    try {
        transferBars(measuring, song, Json(), measuringTransfer);
    } catch (const BarMeasuringStop& stop) {
        if (stop.overBudget)
            refuseReading();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        // A check in the pass that finds the budget passed finds it passed for the reading that keeps the bars too.
        if (std::string_view(error.what()) == readingBudgetRefusal)
            throw;
    }
}

}

void transferBars(CodecStream& stream, Json& song, const Json& writtenTracks, const SongTransfer& transfer)
{
    if (!stream.writing && !transfer.readBar)
        refuseBarsBeyondBudget(stream, song, transfer);
    const bool gp5 = stream.major == 5;
    Json& tracks = song.at("tracks");
    const Json& headers = song.at("measureHeaders");
    const Json& measureTemplate = codecDefaults().at("Measure");
    TieBlock untied;
    for (auto& row : untied)
        row.fill(-1);
    std::vector<TieBlock> ties(std::size_t(transfer.trackCount), untied);

    for (int m = 0; m < transfer.barCount; ++m) {
        const std::int64_t barStart = integerOf(headers.at(std::size_t(m)).at("start"));
        stream.barHeader = &headers.at(std::size_t(m));
        for (int t = 0; t < transfer.trackCount; ++t) {
            Json& track = tracks.at(std::size_t(t));
            Json bar = stream.writing ? writtenTracks.at(std::size_t(t)).at("measures").at(std::size_t(m)) : measureTemplate;
            bar["headerIndex"] = m;
            TieBlock& tie = ties[std::size_t(t)];
            for (int v = 0; v < 2; ++v)
                std::copy(tie[std::size_t(v)].begin(), tie[std::size_t(v)].end(), stream.tieFrets[v]);

            Json& voices = bar["voices"];
            transferVoice(stream, voices.at(0), 0, barStart, track, t, m);
            if (gp5)
                transferVoice(stream, voices.at(1), 1, barStart, track, t, m);

            if (gp5) {
                const bool lastCell = m == transfer.barCount - 1 && t == transfer.trackCount - 1;
                if (!stream.writing && lastCell && stream.remaining() == 0)
                    bar["lineBreak"]["value"] = 0;
                else
                    transferEnumByte(stream, bar, "lineBreak", false);
            }
            for (int v = 0; v < 2; ++v)
                std::copy(stream.tieFrets[v], stream.tieFrets[v] + 8, tie[std::size_t(v)].begin());
            if (stream.writing)
                continue;
            if (transfer.readBar)
                transfer.readBar(t, m, bar);
            else {
                if (transfer.seeBar)
                    transfer.seeBar(t, m, song, bar);
                track["measures"].push_back(std::move(bar));
            }
            checkReadingBudget();
        }
    }
}

}
