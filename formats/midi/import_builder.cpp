/*
 * Turns the notes, time signatures and tempos of a MIDI file into a score document held as JSON.
 * buildScore first quantizes the chosen tracks, because the latest note end decides how many bars
 * barsFor lays down, and all written tracks share those bars. Each track's notes are then given
 * strings, and a TrackWriter walks the bars in order, cutting them into beats where notes start
 * and end. Tempo changes go to the first written track alone. A broken limit or an unusable choice
 * ends the import with an exception, by which time the blank score is already partly changed.
 */
#include "formats/midi/import_builder.h"

#include "formats/midi/drum_hits.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/note_placement.h"
#include "model/defaults.h"
#include "model/element_counter.h"
#include "model/file_text.h"
#include "model/ticks.h"
#include "model/timeline.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>

namespace tesk::midiImport {

namespace {

constexpr int maxImportBars = 20000;
// A bar's numerator is its length times its denominator divided by this: 2880 ticks over 4 make
// 3/4.
constexpr std::int64_t wholeNoteTicks = 3840;
// The song's tempo when no change lies at its start.
constexpr int songTempo = 120;
// The score's own limits, met while writing instead of after gigabytes of beats.
constexpr std::size_t maxImportTracks = 256;
// The lengths a ".gp5" file keeps of a track name and of a title.
constexpr int trackNameLength = 40;
constexpr int titleLength = 255;

[[noreturn]] void refuseImport(const std::string& message)
{
    throw std::runtime_error(message);
}

struct Bar {
    std::int64_t start;
    std::int64_t end;
};

// Lays bars end to end from tick 0 until one reaches lastEnd, adding a header for each. There is
// at least one bar, and signature changes after the last bar are ignored.
std::vector<Bar> barsFor(const MidiFile& file, std::int64_t lastEnd, int positionGrid, const Json& headerTemplate,
                         Json& headers)
{
    std::vector<Bar> bars;
    std::size_t next = 0;
    int numerator = 4;
    int denominator = 4;
    std::int64_t barStart = 0;
    const auto& signatures = file.timeSignatures;
    for (;;) {
        // Takes in every signature due by the start of this bar, the last one winning. What
        // remains lies after barStart, so a bar cut short below still has a length above 0 and the
        // loop moves on.
        while (next < signatures.size() && quantizeTick(signatures[next].tick, positionGrid) <= barStart) {
            numerator = signatures[next].numerator;
            denominator = signatures[next].denominator;
            ++next;
        }
        std::int64_t barEnd = barStart + barTicks(numerator, denominator);
        int barNumerator = numerator;
        int barDenominator = denominator;
        // A change inside a bar (a pickup before the first full bar, a bar cut short) ends the bar there, the bar
        // taking the signature that fills it exactly.
        if (const std::int64_t change = next < signatures.size() ? quantizeTick(signatures[next].tick, positionGrid)
                                                                  : barEnd;
            change < barEnd) {
            const std::int64_t length = change - barStart;
            barDenominator = 0;
            // The denominator in force is tried first: a 6/8 bar cut after 960 ticks becomes 2/8,
            // not 1/4. In 4/4 a cut after 480 ticks fails with 4 (1920 is no multiple of 3840) and
            // gives 1/8.
            for (const int candidate : {denominator, 4, 8, 16, 32}) {
                if (length * candidate % wholeNoteTicks == 0 && length * candidate / wholeNoteTicks <= 255) {
                    barDenominator = candidate;
                    barNumerator = int(length * candidate / wholeNoteTicks);
                    break;
                }
            }
            // A length of 100 ticks, for instance, is a whole number of none of the fixed
            // candidates, the smallest of which is 120 ticks.
            if (barDenominator == 0)
                refuseImport("A MIDI time-signature change occurs inside a bar. Adjust the MIDI time signatures to bar "
                             "boundaries before importing.");
            barEnd = change;
        }
        if (bars.size() == std::size_t(maxImportBars))
            refuseImport("MIDI import exceeds 20,000 bars.");
        if (barEnd + firstBarTick > maxTick)
            refuseImport("Score timeline exceeds its supported length.");
        Json header = headerTemplate;
        header["number"] = bars.size() + 1;
        header["start"] = barStart + firstBarTick;
        header["timeSignature"]["numerator"] = barNumerator;
        header["timeSignature"]["denominator"]["value"] = barDenominator;
        // The header is a copy of the blank score's first bar, so its marker, double bar and
        // repeats are cleared; otherwise they would show on every bar.
        header["marker"] = nullptr;
        header["hasDoubleBar"] = false;
        header["isRepeatOpen"] = false;
        header["repeatClose"] = -1;
        headers.push_back(std::move(header));
        bars.push_back({barStart, barEnd});
        if (barEnd >= lastEnd)
            return bars;
        barStart = barEnd;
    }
}

// The tempo each quantized tick takes, the last change of a tick winning; a change to the tempo already in force
// is none, so a file that repeats its tempo shows it once.
std::map<std::int64_t, int> temposByTick(const MidiFile& file, int positionGrid)
{
    // Changes that quantize to one tick collapse here first, so the comparison below sees only the
    // tempo that counts at each tick.
    std::map<std::int64_t, int> byTick;
    for (const TempoChange& change : file.tempos)
        byTick[quantizeTick(change.tick, positionGrid)] = change.bpm;
    std::map<std::int64_t, int> tempos;
    int inForce = songTempo;
    for (const auto& [tick, bpm] : byTick) {
        // Tick 0 is kept even at 120, the assumed start. From 120 at 0, 120 at 960 and 90 at 1920,
        // the entries at 0 and 1920 remain.
        if (tick == 0 || bpm != inForce)
            tempos[tick] = bpm;
        inForce = bpm;
    }
    return tempos;
}

Json tempoChange(int bpm)
{
    const Json& kinds = editing::defaults();
    Json change = kinds.at("MixTableChange");
    Json item = kinds.at("MixTableItem");
    item["value"] = bpm;
    item["duration"] = 0;
    change["tempo"] = std::move(item);
    change["hideTempo"] = false;
    change["wah"] = kinds.at("WahEffect");
    return change;
}

// What the writer needs of a note while it sounds; its id is the key in sounding_.
struct Sounding {
    std::int32_t end;
    std::int32_t pitch;
    std::int32_t velocity;
};

// Beats and notes written so far in all tracks together.
struct WrittenTotals {
    std::size_t beats = 0;
    std::size_t notes = 0;
};

// Writes one track's bars: every span between two rhythm points becomes beats whose notes are the ones sounding
// there, a note's first beat normal and its following beats ties.
class TrackWriter {
public:
    // Keeps references to the notes, tuning, string map, tempos and totals, so these must outlive
    // the writer. A null tempos means that this track carries no tempo changes.
    TrackWriter(const std::vector<Note>& notes, const std::vector<int>& tuning, bool percussion,
                const std::map<int, int>& stringOf, const std::map<std::int64_t, int>* tempos, WrittenTotals& totals)
        : notes_(notes), tuning_(tuning), percussion_(percussion), stringOf_(stringOf), tempos_(tempos), totals_(totals),
          measureTemplate_(editing::defaults().at("Measure")), noteTemplate_(editing::defaults().at("Note")),
          restTemplate_(editing::restBeat(editing::defaults().at("Beat").at("duration")))
    {
    }

    // Must be called with the bars in rising order, since the notes taken up and still sounding
    // carry over from one bar to the next.
    Json measure(const Bar& bar, int index, const std::set<std::int64_t>& boundaries, Json& song)
    {
        Json measure = measureTemplate_;
        measure["headerIndex"] = index;
        std::vector<std::int64_t> points{bar.start};
        // upper_bound skips a boundary at the bar's own start, which is already the first point; a
        // second one would make a span of length 0.
        for (auto point = boundaries.upper_bound(bar.start); point != boundaries.end() && *point < bar.end; ++point)
            points.push_back(*point);
        points.push_back(bar.end);
        Json& beats = measure["voices"][0]["beats"];
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            std::int64_t tick = points[i];
            // One span may need several beats to write its length. Each piece starts where the one
            // before ended, and beat() ties the notes that go on sounding.
            for (Json& piece : durations(static_cast<int>(points[i + 1] - points[i]))) {
                const std::int64_t length = editing::durationTicks(piece);
                beats.push_back(beat(tick, std::move(piece), song));
                tick += length;
            }
        }
        return measure;
    }

private:
    Json beat(std::int64_t tick, Json duration, Json& song)
    {
        // The totals are shared by all tracks, so the limit holds for the whole score.
        if (totals_.beats >= maxScoreBeats)
            refuseImport("Beat limit exceeded");
        ++totals_.beats;
        // A copy of one rest made once: the beats of a large file are hundreds of thousands.
        Json beat = restTemplate_;
        beat["duration"] = std::move(duration);
        beat["start"] = tick + firstBarTick;
        // A note ending exactly at this tick is silent in this beat, so ends are cleared before
        // new notes are taken up.
        for (auto note = sounding_.begin(); note != sounding_.end();)
            note = note->second.end <= tick ? sounding_.erase(note) : std::next(note);
        // Moves forward only, so the notes have to be sorted by start. One that is already over at
        // this tick is passed by and never sounds.
        for (; cursor_ < notes_.size() && notes_[cursor_].start <= tick; ++cursor_) {
            const Note& note = notes_[cursor_];
            if (tick < note.end)
                sounding_[note.id] = {note.end, note.pitch, note.velocity};
        }
        // Ids in rising order, as the sounding notes are kept.
        std::vector<int> written;
        written.reserve(sounding_.size());
        Json& notes = beat["notes"];
        for (const auto& [id, note] : sounding_) {
            // Sounding in the beat before means this is a continuation. The binary search works
            // because previous_ was filled in the rising id order of the map.
            const bool tied = std::binary_search(previous_.begin(), previous_.end(), id);
            // A drum is struck, not held: its hit fills the beat it starts, and what the grid leaves of its
            // length after that beat is rest, never a tie.
            if (tied && percussion_) {
                // The id is still recorded although no note is written; without it the following
                // beat would take the drum for a new strike.
                written.push_back(id);
                continue;
            }
            if (totals_.notes >= maxScoreNotes)
                refuseImport("Note limit exceeded");
            ++totals_.notes;
            // Throws for an id without a string, so placement must have covered every note left in
            // the list.
            const int string = stringOf_.at(id);
            Json made = noteTemplate_;
            // Strings count from 0 in stringOf_ and from 1 in the score.
            made["string"] = string + 1;
            // The fret is the distance from the open string: pitch 64 on a string tuned to 59 is
            // fret 5. A drum keeps its key number as the value.
            made["value"] = percussion_ ? note.pitch : note.pitch - tuning_[std::size_t(string)];
            made["velocity"] = velocityDynamic(note.velocity);
            editing::setEnum(made, "type", "NoteType", tied ? 2 : 1);
            notes.push_back(std::move(made));
            written.push_back(id);
        }
        // The map yields notes by id; the beat lists them by string.
        std::stable_sort(notes.begin(), notes.end(), [](const Json& a, const Json& b) {
            return a.at("string").get<int>() < b.at("string").get<int>();
        });
        // The template is a rest, so a beat that received notes has to be marked as a normal one.
        if (!notes.empty())
            beat["status"]["value"] = 1;
        // A tempo is found only when a beat starts exactly on its tick, which is why buildScore
        // adds the tempo ticks to this track's boundaries. The one at tick 0 becomes the song's
        // tempo instead of a change on the beat.
        if (tempos_ != nullptr) {
            if (const auto tempo = tempos_->find(tick); tempo != tempos_->end()) {
                if (tick == 0)
                    song["tempo"] = tempo->second;
                else
                    beat["effect"]["mixTableChange"] = tempoChange(tempo->second);
            }
        }
        previous_ = std::move(written);
        return beat;
    }

    const std::vector<Note>& notes_;
    const std::vector<int>& tuning_;
    bool percussion_;
    const std::map<int, int>& stringOf_;
    const std::map<std::int64_t, int>* tempos_;
    WrittenTotals& totals_;
    const Json& measureTemplate_;
    const Json& noteTemplate_;
    const Json restTemplate_;
    std::map<int, Sounding> sounding_;
    // Ids that sounded in the beat before, rising, including drums whose hit was written earlier.
    std::vector<int> previous_;
    // The first note not yet taken up.
    std::size_t cursor_ = 0;
};

// Starts from the row's own prepared track when it has one, else from the blank score's track. A
// prepared track keeps its look and mixer settings; output, strings and number are set in both
// cases.
Json importedTrack(const TrackImport& row, const MidiTrack& source, const Json& trackTemplate, int number)
{
    const bool percussion = source.channel == percussionSourceChannel;
    const bool prepared = row.track.is_object();
    Json track = prepared ? row.track : trackTemplate;
    const auto ownName = track.find("name");
    const QString name = ownName != track.end() && ownName->is_string()
                             ? QString::fromStdString(ownName->get<std::string>())
                             : source.name;
    track["name"] = fileText::windows1252Text(name, trackNameLength);
    track["number"] = number;
    track["isPercussionTrack"] = percussion;
    if (!prepared) {
        setKindLook(track, percussion, row.tuning.size());
        setTrackMixer(track, source);
    }
    setTrackOutput(track, row.port, row.channel, row.effectChannel, row.instrument);
    // Drum strings get open pitch 0, matching the writer, which stores the key number itself as
    // the value.
    track["strings"] = stringsOf(percussion ? std::vector<int>(row.tuning.size(), 0) : row.tuning);
    track["measures"] = Json::array();
    return track;
}

}

Json buildScore(const MidiFile& file, const std::vector<TrackImport>& rows, int positionGrid, int lengthGrid,
                Json& blank)
{
    Json& song = blank.at("song");
    // Both templates are copied before the arrays they stand in are emptied below.
    const Json headerTemplate = song.at("measureHeaders").at(0);
    const Json trackTemplate = song.at("tracks").at(0);
    song["tracks"] = Json::array();
    song["measureHeaders"] = Json::array();
    Json& lyrics = song["lyrics"];
    lyrics["trackChoice"] = 0;
    if (lyrics.contains("lines"))
        for (Json& line : lyrics["lines"])
            line["lyrics"] = "";
    song["tempo"] = songTempo;
    song["tempoName"] = "";
    if (const auto title = song.find("title"); title != song.end() && title->is_string())
        *title = fileText::windows1252Text(QString::fromStdString(title->get<std::string>()), titleLength);

    const char* nothingSelected = "Select at least one track containing notes.";
    if (rows.empty())
        refuseImport(nothingSelected);
    // Rows and file tracks pair up by index; whatever one list has beyond the other is ignored.
    const std::size_t rowCount = std::min(rows.size(), file.tracks.size());
    std::vector<std::vector<Note>> quantized(rowCount);
    std::int64_t lastEnd = 0;
    std::size_t ticked = 0;
    for (std::size_t i = 0; i < rowCount; ++i) {
        if (!rows[i].import)
            continue;
        ++ticked;
        quantized[i] = file.tracks[i].notes;
        quantizeNotes(quantized[i], positionGrid, lengthGrid, rows[i].octave);
        for (const Note& note : quantized[i])
            lastEnd = std::max<std::int64_t>(lastEnd, note.end);
    }
    // Covers both no ticked row and ticked rows without notes, since neither moves lastEnd from 0.
    if (lastEnd == 0)
        refuseImport(nothingSelected);
    if (ticked > maxImportTracks)
        refuseImport("Score count limit exceeded");

    const std::vector<Bar> bars = barsFor(file, lastEnd, positionGrid, headerTemplate, song["measureHeaders"]);
    const std::map<std::int64_t, int> tempos = temposByTick(file, positionGrid);
    WrittenTotals totals;
    for (std::size_t i = 0; i < rowCount; ++i) {
        if (!rows[i].import)
            continue;
        const TrackImport& row = rows[i];
        const MidiTrack& source = file.tracks[i];
        const bool percussion = source.channel == percussionSourceChannel;
        std::map<int, int> stringOf;
        if (percussion) {
            placeHits(quantized[i], row.tuning.size(), stringOf);
        } else {
            // The fret count comes from the same track document that importedTrack will start
            // from, so the placement fits the track as written.
            const int fretCount = fretCountOf(row.track.is_object() ? row.track : trackTemplate);
            if (!placeNotes(quantized[i], row.tuning, fretCount, stringOf)) {
                const QString problem = placementProblem(quantized[i], row.tuning, fretCount);
                refuseImport("Selected tuning cannot display every note of " + source.name.toStdString() +
                             ". Change tuning or octave, or untick the track." +
                             (problem.isEmpty() ? std::string() : " " + problem.toStdString()));
            }
        }
        // Read before the track is added: the first written track carries the tempos, even if
        // earlier rows were unticked.
        const bool first = song["tracks"].empty();
        Json track = importedTrack(row, source, trackTemplate, int(song["tracks"].size()) + 1);
        // A set, so notes starting or ending together give one cut and the writer meets the cuts
        // in order.
        std::set<std::int64_t> boundaries;
        for (const Note& note : quantized[i]) {
            boundaries.insert(note.start);
            boundaries.insert(note.end);
        }
        if (first)
            for (const auto& entry : tempos)
                boundaries.insert(entry.first);
        TrackWriter writer(quantized[i], row.tuning, percussion, stringOf, first ? &tempos : nullptr, totals);
        Json& measures = track["measures"];
        // Every track gets a measure for every bar, also after its last note, where the beats are
        // rests.
        for (std::size_t b = 0; b < bars.size(); ++b)
            measures.push_back(writer.measure(bars[b], int(b), boundaries, song));
        song["tracks"].push_back(std::move(track));
    }
    editing::stampTimeline(blank);
    // Leaves the caller's blank moved from; song refers into it and must not be used any more
    // either.
    return std::move(blank);
}

// Steps of 16 starting at 7: 102 gives (102 - 7) / 16 = 5 and so 95, while 103, halfway between 95
// and 111, gives 6 and so 111. The clamp keeps velocities below 23 at 15 and the highest level at
// 127.
int velocityDynamic(int velocity)
{
    const int level = std::clamp((velocity - 7) / 16, 0, 7);
    return 15 + 16 * level;
}

}
