// The least memory the bars of one working track will take, counted from the element tree before any bar is
// converted: a file whose bars reuse one voice or beat hundreds of thousands of times is refused before it takes
// the memory and the time.
#include "formats/gp/gpif_convert.h"
#include "formats/gp/least_record_bytes.h"

#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace tesk::gp {

namespace {

// The converter's own limits, which the count stops at: past them the conversion gives its own message.
constexpr std::int64_t forecastMaxBeats = 2000000;
constexpr std::int64_t forecastMaxNotes = 4000000;
constexpr std::int64_t forecastMaxBeatsPerVoice = 4096;
constexpr std::int64_t forecastMaxNotesPerBeat = 16;

const LeastRecordBytes& gpifRecordBytes()
{
    static const LeastRecordBytes bytes =
        leastRecordBytes(gpifTemplate("Measure"), gpifTemplate("Beat"), gpifTemplate("Note"));
    return bytes;
}

const GpifNode* findGpifElement(const GpifContext& context, const QString& kind, const QString& identifier)
{
    const auto collection = context.ids.find(kind);
    if (collection == context.ids.end())
        return nullptr;
    const auto element = collection->second.find(identifier);
    return element == collection->second.end() ? nullptr : element->second;
}

// One voice as the converter will read it. Unreadable when conversion would stop in it with a message of its own.
struct VoiceForecast {
    bool readable = false;
    // Grace beats are folded into the beat after them, which keeps their notes' effects only.
    std::int64_t keptBeats = 0;
    std::int64_t keptNotes = 0;
    std::int64_t beats = 0;
    std::int64_t notes = 0;
};

class BarForecast {
public:
    BarForecast(const GpifContext& context, bool percussion)
        : context_(context)
        , percussion_(percussion)
    {
    }

    const VoiceForecast& voice(const GpifNode& element)
    {
        const auto known = voices_.find(&element);
        if (known != voices_.end())
            return known->second;
        VoiceForecast& forecast = voices_[&element];
        bool pendingGrace = false;
        for (const QString& id : splitWhitespace(gpifChild(element, "Beats").text)) {
            const GpifNode* beat = findGpifElement(context_, QStringLiteral("Beats"), id);
            if (beat == nullptr)
                return forecast;
            const std::int64_t notes = noteCount(*beat);
            if (notes < 0)
                return forecast;
            beats_.insert(beat);
            ++forecast.beats;
            forecast.notes += notes;
            pendingGrace = gpifPresent(gpifChild(*beat, "GraceNotes"));
            if (pendingGrace)
                continue;
            forecast.keptNotes += notes;
            if (++forecast.keptBeats > forecastMaxBeatsPerVoice)
                return forecast;
        }
        forecast.readable = !pendingGrace;
        return forecast;
    }

    // The distinct beat elements the voices counted so far name.
    const std::unordered_set<const GpifNode*>& beats() const { return beats_; }

private:
    // The notes of a beat element, or -1 when the beat would be refused for holding too many.
    std::int64_t noteCount(const GpifNode& beat)
    {
        const auto known = noteCounts_.find(&beat);
        if (known != noteCounts_.end())
            return known->second;
        std::int64_t count = splitWhitespace(gpifChild(beat, "Notes").text).size();
        if (!percussion_ && count > forecastMaxNotesPerBeat)
            count = -1;
        noteCounts_.emplace(&beat, count);
        return count;
    }

    const GpifContext& context_;
    bool percussion_;
    std::unordered_map<const GpifNode*, VoiceForecast> voices_;
    std::unordered_map<const GpifNode*, std::int64_t> noteCounts_;
    std::unordered_set<const GpifNode*> beats_;
};

// Whether every beat converts on its own, with the track's state as it stands: what the conversion of the bars
// would meet in them is then no fault of the beats themselves. The context is left as it was.
bool beatsConvert(GpifContext& context, const std::unordered_set<const GpifNode*>& beats, const Json& track,
                  const int (&velocity)[2], const StringFrets (&stringFrets)[2],
                  const std::vector<int>& articulationNotes)
{
    const std::int64_t beatCount = context.beatCount;
    const std::int64_t noteCount = context.noteCount;
    const std::int64_t velocitySum = context.velocitySum;
    const std::int64_t velocityCount = context.velocityCount;
    const std::set<QString> notices = context.notices;
    bool converted = true;
    try {
        for (const GpifNode* element : beats) {
            Json beat;
            int scratchVelocity = velocity[0];
            StringFrets scratchFrets = stringFrets[0];
            convertGpifBeat(beat, context, *element, track, 0, scratchVelocity, scratchFrets, articulationNotes);
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        converted = false;
    }
    context.beatCount = beatCount;
    context.noteCount = noteCount;
    context.velocitySum = velocitySum;
    context.velocityCount = velocityCount;
    context.notices = notices;
    return converted;
}

}

void refuseGpifBarsBeyondBudget(GpifContext& context, const Json& track, int globalStaffIndex, int voicePair,
                                const int (&velocity)[2], const StringFrets (&stringFrets)[2],
                                const std::vector<int>& articulationNotes)
{
    const std::int64_t left = readingBytesLeft();
    if (left == std::numeric_limits<std::int64_t>::max())
        return;
    const LeastRecordBytes& bytes = gpifRecordBytes();
    BarForecast forecast(context, track["isPercussionTrack"].get<bool>());
    std::int64_t least = 0;
    std::int64_t beats = context.beatCount;
    std::int64_t notes = context.noteCount;
    for (const GpifNode& masterBar : gpifChild(context.root, "MasterBars").children) {
        least += bytes.measure;
        const QString barId = splitWhitespace(gpifChild(masterBar, "Bars").text).value(globalStaffIndex);
        if (barId != QLatin1String("-1")) {
            const GpifNode* bar = findGpifElement(context, QStringLiteral("Bars"), barId);
            if (bar == nullptr)
                return;
            const QStringList voiceIds = splitWhitespace(gpifChild(*bar, "Voices").text);
            for (int slot = 0; slot < 2; ++slot) {
                const qsizetype index = 2 * qsizetype(voicePair) + slot;
                if (index >= voiceIds.size() || voiceIds[index] == QLatin1String("-1"))
                    continue;
                const GpifNode* voice = findGpifElement(context, QStringLiteral("Voices"), voiceIds[index]);
                if (voice == nullptr)
                    return;
                const VoiceForecast& counted = forecast.voice(*voice);
                beats += counted.beats;
                notes += counted.notes;
                if (!counted.readable || beats > forecastMaxBeats || notes > forecastMaxNotes)
                    return;
                least += counted.keptBeats * bytes.beat + counted.keptNotes * bytes.note;
            }
        }
        // The conversion checks its budget after every bar, so it would refuse by this bar at the latest, unless a
        // beat met before stopped it first.
        if (least > left) {
            if (beatsConvert(context, forecast.beats(), track, velocity, stringFrets, articulationNotes))
                refuseReading();
            return;
        }
    }
}

}
