// The bars and voices of one working track into measures (grace beats folded into the notes that follow),
// the track's instrument changes, and the song's tempo events placed on beats of the first track.
#include "formats/gp/gpif_convert.h"
#include "model/reading_budget.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace tesk::gp {

namespace {

// The score model's limit on the beats of one voice in one bar.
constexpr std::size_t maxBeatsPerVoice = 4096;

int barLength(const Json& header)
{
    const Json& signature = header["timeSignature"];
    const int denominator = signature["denominator"]["value"].get<int>();
    return denominator == 0 ? 0 : signature["numerator"].get<int>() * 3840 / denominator;
}

Json graceFrom(const Json& graceNote, bool onBeat)
{
    Json grace = gpifTemplate("GraceEffect");
    grace["fret"] = graceNote["value"];
    grace["velocity"] = graceNote["velocity"];
    grace["isDead"] = graceNote["type"]["value"].get<int>() == 3;
    grace["isOnBeat"] = onBeat;
    grace["duration"] = 32;
    return grace;
}

void convertVoice(GpifContext& context, const Json& song, Json& track, const QString& voiceId, int barIndex,
                  Json& beats, int& velocity, StringFrets& stringFrets, const std::vector<int>& articulationNotes)
{
    long long tick = song["measureHeaders"][std::size_t(barIndex)]["start"].get<int>();
    std::optional<Json> pendingGrace;
    bool pendingOnBeat = false;
    const GpifNode& voice = gpifReference(context, QStringLiteral("Voices"), voiceId);
    for (const QString& beatId : splitWhitespace(gpifChild(voice, "Beats").text)) {
        const GpifNode& beatElement = gpifReference(context, QStringLiteral("Beats"), beatId);
        // A voice longer than the timeline allows is cut off by the model's limits long before this saturates.
        Json beat;
        convertGpifBeat(beat, context, beatElement, track, int(std::min<long long>(tick, INT32_MAX)), velocity,
                        stringFrets, articulationNotes);
        const GpifNode& graceNotes = gpifChild(beatElement, "GraceNotes");
        if (gpifPresent(graceNotes)) {
            pendingGrace = std::move(beat);
            pendingOnBeat = gpifText(graceNotes) == QLatin1String("OnBeat");
            continue;
        }
        if (pendingGrace) {
            for (Json& note : beat["notes"]) {
                for (const Json& graceNote : (*pendingGrace)["notes"]) {
                    if (graceNote["string"] == note["string"])
                        note["effect"]["grace"] = graceFrom(graceNote, pendingOnBeat);
                }
            }
            pendingGrace.reset();
        }
        tick += gpifDurationTicks(beat["duration"]);
        beats.push_back(std::move(beat));
        // Shared beat ids let a small file repeat beats without end; a voice the score would refuse is refused
        // here, with the score's own message, before it takes the memory.
        if (beats.size() > maxBeatsPerVoice)
            gpifFail("Too many beats in bar");
    }
    if (pendingGrace)
        gpifFail("Unattached GPIF grace note");
}

}

void convertGpifBars(GpifContext& context, const Json& song, Json& track, int globalStaffIndex, int voicePair,
                     int (&velocity)[2], StringFrets (&stringFrets)[2], const std::vector<int>& articulationNotes)
{
    refuseGpifBarsBeyondBudget(context, track, globalStaffIndex, voicePair, velocity, stringFrets, articulationNotes);
    const GpifNode& masterBars = gpifChild(context.root, "MasterBars");
    Json& measures = track["measures"];
    int barIndex = 0;
    for (const GpifNode& masterBar : masterBars.children) {
        Json measure = gpifTemplate("Measure");
        measure["headerIndex"] = barIndex;
        const QStringList barIds = splitWhitespace(gpifChild(masterBar, "Bars").text);
        const QString barId = barIds.value(globalStaffIndex);
        if (barId != QLatin1String("-1")) {
            const GpifNode& bar = gpifReference(context, QStringLiteral("Bars"), barId);
            if (barIndex == 0 && gpifText(gpifChild(bar, "Clef")) == QLatin1String("F4")) {
                track["clefTranspose"] = 12;
                track["clefTransposeSecondary"] = 12;
            }
            const QStringList voiceIds = splitWhitespace(gpifChild(bar, "Voices").text);
            for (int slot = 0; slot < 2; ++slot) {
                const qsizetype index = 2 * qsizetype(voicePair) + slot;
                if (index >= voiceIds.size() || voiceIds[index] == QLatin1String("-1"))
                    continue;
                convertVoice(context, song, track, voiceIds[index], barIndex, measure["voices"][std::size_t(slot)]["beats"],
                             velocity[slot], stringFrets[slot], articulationNotes);
            }
        }
        measures.push_back(std::move(measure));
        checkReadingBudget();
        ++barIndex;
    }
}

GpifBarBeats::GpifBarBeats(const Json& beats)
{
    starts_.reserve(beats.size());
    int position = 0;
    for (const Json& beat : beats) {
        const long long start = beat.at("start").get<long long>();
        starts_.emplace_back(start, position);
        for (const Json& note : beat.at("notes")) {
            const Json& grace = note.at("effect").at("grace");
            if (!grace.is_object() || !grace.at("isOnBeat").get<bool>())
                continue;
            const int graceDuration = grace.at("duration").get<int>();
            const int graceTicks = graceDuration == 0 ? 0 : 3840 / graceDuration;
            graceOnsets_.emplace_back(start + std::min(graceTicks, gpifDurationTicks(beat.at("duration")) / 2), position);
        }
        ++position;
    }
    std::sort(starts_.begin(), starts_.end());
    std::sort(graceOnsets_.begin(), graceOnsets_.end());
    latest_.reserve(starts_.size());
    int latest = -1;
    for (const auto& entry : starts_) {
        latest = std::max(latest, entry.second);
        latest_.push_back(latest);
    }
}

namespace {

// The smallest position among the entries for the tick, or -1.
int firstPositionAt(const std::vector<std::pair<long long, int>>& sorted, long long tick)
{
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(tick, INT_MIN));
    return found != sorted.end() && found->first == tick ? found->second : -1;
}

}

int GpifBarBeats::firstStartingAt(long long tick) const
{
    return firstPositionAt(starts_, tick);
}

int GpifBarBeats::firstGraceOnsetAt(long long tick) const
{
    return firstPositionAt(graceOnsets_, tick);
}

int GpifBarBeats::lastStartingBy(long long tick) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::make_pair(tick, INT_MAX));
    return after == starts_.begin() ? -1 : latest_[std::size_t(after - starts_.begin() - 1)];
}

namespace {

Json& barBeats(Json& track, int barIndex)
{
    return track["measures"][std::size_t(barIndex)]["voices"][0]["beats"];
}

const GpifBarBeats& sortedBar(GpifBarBeatCache& cache, Json& track, int barIndex)
{
    auto found = cache.find(barIndex);
    if (found == cache.end())
        found = cache.emplace(barIndex, GpifBarBeats(barBeats(track, barIndex))).first;
    return found->second;
}

QString soundKey(const GpifNode& sound)
{
    return gpifText(gpifChild(sound, "Path")) + QLatin1Char(';') + gpifText(gpifChild(sound, "Name")) + QLatin1Char(';')
        + gpifText(gpifChild(sound, "Role"));
}

}

void applyGpifSoundAutomations(const GpifContext& context, const Json& song, const GpifNode& trackElement, Json& track)
{
    (void)context;
    const Json& headers = song["measureHeaders"];
    // A later sound of the same key replaces an earlier one, as the last match wins.
    QHash<QString, const GpifNode*> sounds;
    for (const GpifNode& sound : gpifChild(trackElement, "Sounds").children)
        sounds.insert(soundKey(sound), &sound);
    GpifBarBeatCache sortedBars;
    for (const GpifNode& automation : gpifChild(trackElement, "Automations").children) {
        if (gpifText(gpifChild(automation, "Type")) != QLatin1String("Sound"))
            continue;
        const GpifNode* named = sounds.value(gpifText(gpifChild(automation, "Value")), nullptr);
        if (!named)
            continue;
        const GpifNode& sound = *named;
        const int bar = gpifInt(gpifText(gpifChild(automation, "Bar")), 0);
        const GpifNode& midi = gpifChild(sound, "MIDI");
        const int program = std::clamp(gpifInt(gpifText(gpifChild(midi, "Program")), 0), 0, 127);
        const double position = gpifDouble(gpifText(gpifChild(automation, "Position")), 0);
        if (bar < 0 || std::size_t(bar) >= headers.size())
            gpifFail("Invalid GPIF instrument event");
        if (bar == 0 && position == 0) {
            track["channel"]["instrument"] = program;
            track["channel"]["bank"] = std::clamp(gpifInt(gpifText(gpifChild(midi, "MSB")), 0), 0, 127);
            continue;
        }
        const Json& header = headers[std::size_t(bar)];
        const long long tick = header["start"].get<long long>() + roundHalfAway(position * barLength(header));
        const int target = sortedBar(sortedBars, track, bar).firstStartingAt(tick);
        if (target < 0)
            gpifFail("A GPIF instrument change falls between beats and cannot yet be imported faithfully");
        Json& change = barBeats(track, bar)[std::size_t(target)]["effect"]["mixTableChange"];
        if (change.is_null())
            freshMixTableChange(change);
        Json item = gpifTemplate("MixTableItem");
        item["value"] = program;
        change["instrument"] = std::move(item);
    }
}

void attachGpifTempoEvent(Json& song, int barIndex, int tick, int tempo, const QString& tempoName, bool hide,
                          GpifBarBeatCache& firstTrackBars)
{
    Json& firstTrack = song["tracks"][0];
    const GpifBarBeats& sorted = sortedBar(firstTrackBars, firstTrack, barIndex);
    bool byLastBefore = false;
    int target = sorted.firstStartingAt(tick);
    if (target < 0)
        target = sorted.firstGraceOnsetAt(tick);
    if (target < 0) {
        target = sorted.lastStartingBy(tick);
        byLastBefore = true;
    }
    if (target < 0)
        gpifFail("A GPIF tempo event has no beat to attach to");
    Json& beat = barBeats(firstTrack, barIndex)[std::size_t(target)];
    // Changed in place: an earlier change on the beat keeps its instrument and other keys.
    Json& change = beat["effect"]["mixTableChange"];
    if (!change.is_object())
        freshMixTableChange(change);
    const int start = beat["start"].get<int>();
    if (byLastBefore && tick != start)
        change["_gpifOffset"] = tick - start;
    Json item = gpifTemplate("MixTableItem");
    item["value"] = tempo;
    change["tempo"] = std::move(item);
    change["tempoName"] = tempoName.toStdString();
    change["hideTempo"] = hide;
}

}
