// The bars and voices of one working track into measures (grace beats folded into the notes that follow),
// the track's instrument changes, and the song's tempo events placed on beats of the first track.
#include "formats/gp/gpif_convert.h"
#include "model/reading_budget.h"

#include <algorithm>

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

void applyGpifSoundAutomations(const GpifContext& context, const Json& song, const GpifNode& trackElement, Json& track)
{
    (void)context;
    const Json& headers = song["measureHeaders"];
    const GpifNode& sounds = gpifChild(trackElement, "Sounds");
    for (const GpifNode& automation : gpifChild(trackElement, "Automations").children) {
        if (gpifText(gpifChild(automation, "Type")) != QLatin1String("Sound"))
            continue;
        const QString wanted = gpifText(gpifChild(automation, "Value"));
        const GpifNode* sound = nullptr;
        for (const GpifNode& candidate : sounds.children) {
            const QString key = gpifText(gpifChild(candidate, "Path")) + QLatin1Char(';') + gpifText(gpifChild(candidate, "Name"))
                + QLatin1Char(';') + gpifText(gpifChild(candidate, "Role"));
            if (key == wanted)
                sound = &candidate;
        }
        if (!sound)
            continue;
        const int bar = gpifInt(gpifText(gpifChild(automation, "Bar")), 0);
        const GpifNode& midi = gpifChild(*sound, "MIDI");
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
        Json* target = nullptr;
        for (Json& beat : track["measures"][std::size_t(bar)]["voices"][0]["beats"]) {
            if (beat["start"].get<long long>() == tick) {
                target = &beat;
                break;
            }
        }
        if (!target)
            gpifFail("A GPIF instrument change falls between beats and cannot yet be imported faithfully");
        Json& change = (*target)["effect"]["mixTableChange"];
        if (change.is_null())
            freshMixTableChange(change);
        Json item = gpifTemplate("MixTableItem");
        item["value"] = program;
        change["instrument"] = std::move(item);
    }
}

void attachGpifTempoEvent(Json& song, int barIndex, int tick, int tempo, const QString& tempoName, bool hide)
{
    Json& beats = song["tracks"][0]["measures"][std::size_t(barIndex)]["voices"][0]["beats"];
    Json* target = nullptr;
    bool byLastBefore = false;
    for (Json& beat : beats) {
        if (beat["start"].get<int>() == tick) {
            target = &beat;
            break;
        }
    }
    if (!target) {
        for (Json& beat : beats) {
            const int start = beat["start"].get<int>();
            for (const Json& note : beat["notes"]) {
                const Json& grace = note["effect"]["grace"];
                if (!grace.is_object() || !grace["isOnBeat"].get<bool>())
                    continue;
                const int graceDuration = grace["duration"].get<int>();
                const int graceTicks = graceDuration == 0 ? 0 : 3840 / graceDuration;
                if ((long long)start + std::min(graceTicks, gpifDurationTicks(beat["duration"]) / 2) == tick) {
                    target = &beat;
                    break;
                }
            }
            if (target)
                break;
        }
    }
    if (!target) {
        for (Json& beat : beats) {
            if (beat["start"].get<int>() <= tick) {
                target = &beat;
                byLastBefore = true;
            }
        }
    }
    if (!target)
        gpifFail("A GPIF tempo event has no beat to attach to");
    Json change;
    if ((*target)["effect"]["mixTableChange"].is_object())
        change = (*target)["effect"]["mixTableChange"];
    else
        freshMixTableChange(change);
    const int start = (*target)["start"].get<int>();
    if (byLastBefore && tick != start)
        change["_gpifOffset"] = tick - start;
    Json item = gpifTemplate("MixTableItem");
    item["value"] = tempo;
    change["tempo"] = std::move(item);
    change["tempoName"] = tempoName.toStdString();
    change["hideTempo"] = hide;
    (*target)["effect"]["mixTableChange"] = std::move(change);
}

}
