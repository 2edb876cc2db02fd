// Bar contents: bar by bar and track by track, the beats of each voice with their start ticks, the
// per-track state that carries tied frets across bars, and (reading) the folding of beats that
// start at the same tick.
#include "formats/gp/song_sections.h"

#include "formats/gp/codec_beat.h"
#include "formats/gp/save_refusal.h"
#include "model/reading_budget.h"

#include <algorithm>
#include <stdexcept>

namespace tesk::gp {
namespace {

constexpr int maxBeatsPerVoice = 4096;
constexpr std::int64_t maxBeats = 2000000;
constexpr std::int64_t timelineLimit = std::int64_t(1) << 31;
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

}

void transferBars(CodecStream& stream, Json& song, const Json& writtenTracks, const SongTransfer& transfer)
{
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
