/*
 * Weighs a song's notes by pitch class and rates scales of a library on each of the twelve roots
 * against them. weighedNotes flattens the song's JSON into one note list per track, so
 * gatherNoteWeights can sum different scopes and transpositions without reading the JSON again.
 * rateScales turns those sums into candidates sorted best first, and the two text helpers word a
 * pitch frame and a share for display. Nothing is kept between calls.
 */
#include "tools/scale_detection.h"

#include "scales/note_spelling.h"

#include <cstdlib>
#include <optional>
#include "tools/json_integer.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace tesk::editing {

namespace {

// The remainder takes the sign of the pitch in C++, so 12 is added and reduced again: -1 gives 11,
// not -1, and the result can index an array of twelve.
int pitchClassOf(long long pitch)
{
    return int(((pitch % 12) + 12) % 12);
}

bool isPercussionTrack(const Json& track)
{
    const auto flag = track.find("isPercussionTrack");
    return flag != track.end() && flag->is_boolean() && flag->get<bool>();
}

// A beat's weight by its written value: a whole note 4, a quarter 1, dotted half as much again; tuplets aside.
double beatWeight(const Json& beat)
{
    const auto duration = beat.find("duration");
    std::int64_t value = 4;
    bool dotted = false;
    if (duration != beat.end() && duration->is_object()) {
        value = jsonIntegerOr(*duration, "value", 4);
        dotted = jsonIntegerOr(*duration, "isDotted", 0) != 0;
    }
    // A value of 0 or less is read as 1, which avoids dividing by zero. A dotted eighth gives 4 /
    // 8 * 1.5 = 0.75; the clamp holds a dotted whole note at 4 and a 64th at 0.125.
    double weight = 4.0 / double(std::max<std::int64_t>(value, 1));
    if (dotted)
        weight *= 1.5;
    return std::clamp(weight, 0.125, 4.0);
}

// The names must match the library's exactly, case included, or rateScales drops the scale when
// only diatonic ones are wanted.
bool isChurchMode(const QString& name)
{
    for (const char* mode : {"Ionian Mode", "Dorian Mode", "Phrygian Mode", "Lydian Mode", "Mixolydian Mode",
                             "Aeolian Mode", "Locrian Mode"})
        if (name == QLatin1String(mode))
            return true;
    return false;
}

}

double NoteWeights::total() const
{
    double sum = 0;
    for (const double weight : duration)
        sum += weight;
    return sum;
}

WeighedSong weighedNotes(const Json& song)
{
    WeighedSong weighed;
    const Json& tracks = song.at("tracks");
    for (const Json& track : tracks) {
        // A percussion track still gets its entry, left without notes, so that an index into the
        // result stays the track's number, as gatherNoteWeights needs for the scope and the
        // transpositions.
        WeighedTrack& result = weighed.emplace_back();
        result.percussion = isPercussionTrack(track);
        if (result.percussion)
            continue;
        std::vector<std::int64_t> openPitches;
        for (const Json& string : track.at("strings"))
            openPitches.push_back(jsonIntegerOr(string, "value", 0));
        // A negative offset counts as no capo.
        const std::int64_t capo = std::max<std::int64_t>(0, jsonIntegerOr(track, "offset", 0));
        const Json& measures = track.at("measures");
        for (std::size_t bar = 0; bar < measures.size(); ++bar) {
            const Json& voices = measures[bar].at("voices");
            for (int v = 0; v < 2 && std::size_t(v) < voices.size(); ++v) {
                const Json& voice = voices[std::size_t(v)];
                if (!voice.is_object())
                    continue;
                const auto beats = voice.find("beats");
                if (beats == voice.end() || !beats->is_array())
                    continue;
                const std::size_t beatCount = beats->size();
                for (std::size_t k = 0; k < beatCount; ++k) {
                    const Json& beat = (*beats)[k];
                    const auto notes = beat.find("notes");
                    if (notes == beat.end() || !notes->is_array() || notes->empty())
                        continue;
                    const std::int64_t start = jsonIntegerOr(beat, "start", 0);
                    const double weight = beatWeight(beat);
                    for (const Json& note : *notes) {
                        const auto type = note.find("type");
                        const std::int64_t kind = type != note.end() && type->is_object() ? jsonIntegerOr(*type, "value", 1) : 1;
                        // A note without a type counts as kind 1 and is kept.
                        if (kind == 2 || kind == 3)
                            continue;
                        const std::int64_t string = jsonIntegerOr(note, "string", 0);
                        if (string <= 0 || std::size_t(string) > openPitches.size())
                            continue;
                        // Sounding pitch: a fret below the capo sounds at the capo.
                        const long long pitch = (long long)openPitches[std::size_t(string - 1)]
                                                + std::max<std::int64_t>(jsonIntegerOr(note, "value", 0), capo);
                        // The flag goes by the beat's place in its voice, beats without notes
                        // included: of four beats, k = 2 and k = 3 carry it, even if the last is
                        // empty.
                        result.notes.push_back({int(bar), v, start, weight, k + 2 >= beatCount, pitch});
                    }
                }
            }
        }
    }
    return weighed;
}

// Sums durations by transposed pitch class, and apart from them the weight near the end and in the
// low register. An empty scope gives zero weights, for which rateScales returns no candidates.
NoteWeights gatherNoteWeights(const WeighedSong& song, const PitchScope& scope, const std::vector<int>& transpositions)
{
    NoteWeights weights;
    const bool selection = scope.kind == PitchScope::Kind::Selection;
    const int firstBar = std::max(scope.firstBar, 0);
    if (scope.lastBar < firstBar)
        return weights;
    std::vector<std::pair<long long, double>> counted;
    for (std::size_t t = 0; t < song.size(); ++t) {
        if ((!scope.allTracks && int(t) != scope.track) || song[t].percussion)
            continue;
        const int transposition = t < transpositions.size() ? transpositions[t] : 0;
        long long lowest = LLONG_MAX;
        counted.clear();
        for (const WeighedNote& note : song[t].notes) {
            if (note.bar < firstBar)
                continue;
            // Stopping here relies on weighedNotes adding notes bar by bar. Ticks can't end the
            // loop likewise, since a bar's second voice starts over after its first.
            if (note.bar > scope.lastBar)
                break;
            if (selection && !scope.allTracks && !scope.wholeBars && note.voice != scope.voice)
                continue;
            // A beat belongs to the selection by its start alone, both ends included; one that
            // began earlier and still sounds is left out.
            if (selection && (note.start < scope.firstTick || note.start > scope.lastTick))
                continue;
            const long long pitch = note.pitch + transposition;
            const std::size_t pitchClass = std::size_t(pitchClassOf(pitch));
            weights.duration[pitchClass] += note.weight;
            if (note.bar == scope.lastBar && note.lastTwo)
                weights.ending[pitchClass] += note.weight;
            counted.emplace_back(pitch, note.weight);
            lowest = std::min(lowest, pitch);
        }
        // A second pass, because the track's lowest pitch is known only once its notes are all
        // read. Nearness falls evenly over 18 semitones: the lowest note counts in full, one 9
        // above it by half, one 18 or more above not at all.
        for (const auto& [pitch, weight] : counted) {
            const double nearness = std::clamp(1.0 - double(pitch - lowest) / 18.0, 0.0, 1.0);
            weights.low[std::size_t(pitchClassOf(pitch))] += weight * nearness;
            weights.lowTotal += weight * nearness;
        }
    }
    return weights;
}

// The transposition is what was added to the sounding pitch, so the wording turns it round: 2
// reads as sounding 2 semitones lower.
QString pitchFrameText(int transposition)
{
    if (transposition == 0)
        return QStringLiteral("Sounding pitch");
    const int semitones = std::abs(transposition);
    return QStringLiteral("Written pitch: sounds %1 semitone%2 %3")
        .arg(semitones)
        .arg(semitones == 1 ? QString() : QStringLiteral("s"))
        .arg(transposition > 0 ? QStringLiteral("lower") : QStringLiteral("higher"));
}

// Candidates past the first `spelled` keep their name and notes unset, which spares spelling those
// that rank lower.
std::vector<ScaleCandidate> rateScales(const NoteWeights& weights, const scaleLibrary::Library& library, bool diatonicOnly,
                                       std::size_t spelled)
{
    std::vector<ScaleCandidate> candidates;
    const double z = weights.total();
    if (z <= 0)
        return candidates;
    const auto& d = weights.duration;
    const double t = weights.lowTotal;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const scaleLibrary::ScaleDefinition& scale = library[i];
        if (diatonicOnly && !isChurchMode(scale.name))
            continue;
        const int n = int(scale.degrees.size());
        if (n < 5 || n > 9)
            continue;
        for (int r = 0; r < 12; ++r) {
            std::array<bool, 12> member{};
            for (const int degree : scale.degrees)
                member[std::size_t(pitchClassOf((long long)r + degree))] = true;
            double in = 0;
            double out = 0;
            int used = 0;
            for (std::size_t c = 0; c < 12; ++c) {
                if (member[c]) {
                    in += d[c];
                    if (d[c] > 0)
                        ++used;
                } else {
                    out += d[c];
                }
            }
            const std::size_t root = std::size_t(r);
            const std::size_t fifth = std::size_t((r + 7) % 12);
            // The fifth supports the root only as far as both are played: a root of 3 and a fifth
            // of 2 give 2.
            const double f = member[fifth] ? std::min(d[root], d[fifth]) : 0.0;
            const double s = t > 0 ? weights.low[root] / t : 0.0;
            ScaleCandidate candidate;
            // With z = 10, all of it in a seven-note scale fully used, root 3, fifth 2 and no low
            // or ending weight: 100 + 2.7 + 2.4 + 8 - 1.6 = 111.5. The last term makes larger
            // scales pay for covering more notes.
            candidate.score = 100 * in / z - 45 * out / z + 9 * d[root] / z + 5 * weights.ending[root] / z + 12 * s
                              + 12 * f / z + 8.0 * used / std::max(n, 1) - 0.8 * (n - 5);
            // The same numbers give (3 + 1.4) / (10 + 7), about 0.26, doubled to a confidence of
            // 0.52.
            const double support = (d[root] + 0.7 * weights.low[root] + 0.7 * f) / (z + 0.7 * t + 0.7 * z);
            candidate.inScale = in / z;
            candidate.rootConfidence = std::min(2 * support, 1.0);
            candidate.root = r;
            candidate.scaleIndex = int(i);
            candidates.push_back(std::move(candidate));
        }
    }
    // Stable, so equal scores keep the library's order, then the lower root.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ScaleCandidate& a, const ScaleCandidate& b) { return a.score > b.score; });
    for (std::size_t c = 0; c < candidates.size() && c < spelled; ++c) {
        ScaleCandidate& candidate = candidates[c];
        const scaleLibrary::ScaleDefinition& scale = library[std::size_t(candidate.scaleIndex)];
        std::vector<int> steps;
        for (const int degree : scale.degrees)
            steps.push_back(pitchClassOf(degree));
        std::sort(steps.begin(), steps.end());
        // unique drops only neighbouring repeats, hence the sort before it.
        steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
        const QStringList notes = spelling::spellScale(candidate.root, steps);
        candidate.name = notes.front() + u' ' + scale.name;
        candidate.notes = notes.join(QStringLiteral(", "));
    }
    return candidates;
}

QString percentText(double share)
{
    return QString::number((long long)std::llround(share * 100)) + u'%';
}

}
