// A track's own Mix Table settings outlive the notes cleared around them: playback applies a change from its beat
// on, so the instrument, volume or pan a cleared beat set still holds for the bars after it.
#include "editing/own_mix_changes.h"

#include "editing/beat_start.h"
#include "editing/document_access.h"
#include "editing/held_mix_settings.h"
#include "editing/json_read.h"
#include "editing/off_beat_changes.h"
#include "model/between_beats.h"
#include "model/defaults.h"
#include "playback/mix_automation.h"

namespace tesk::editing {

namespace {

// A key that is absent and one that holds null both count as not set.
bool isItem(const Json& change, const char* key)
{
    const Json* item = memberOf(change, key);
    return item != nullptr && item->is_object();
}

// The change without what it set for the whole song; null where nothing of the track's own is left.
Json ownPart(const Json& change)
{
    // Works on a copy, so the beat in the document keeps its full change.
    Json own = change;
    placeOnItsBeat(own);
    const Json& blank = defaults().at("MixTableChange");
    for (const char* key : {"tempo", "tempoName", "hideTempo"})
        own[key] = blank.at(key);
    bool kept = isItem(own, "instrument");
    for (const char* key : mixLevelKeys) {
        if (isItem(own, key) && flagOr(own.at(key), "allTracks", false))
            own[key] = nullptr;
        // Checked after an all-tracks level was set to null, so a change with only a tempo and a
        // volume for all tracks leaves nothing, while one with a pan of its own track is kept.
        kept = kept || isItem(own, key);
    }
    const Json* wah = memberOf(own, "wah");
    // A wah object can be there without setting anything: it counts only with a value other than
    // -1 or with its display flag on.
    kept = kept
           || (wah != nullptr && wah->is_object()
               && (integerOr(*wah, "value", -1) != -1 || flagOr(*wah, "display", false)));
    return kept ? own : Json();
}

// The beat of the voice in which the tick falls, the voice filled with rests first where it ends before it.
Json* beatHolding(Json& measure, int voice, const BarSpan& bar, std::int64_t tick)
{
    Json* beats = voiceBeats(measure, voice);
    if (beats == nullptr)
        return nullptr;
    // A voice without beats would give the loop below nothing to find, so a beat is started at the
    // bar's start first.
    if (beats->empty())
        startBeatAt(measure, voice, bar, bar.start);
    Json* holding = nullptr;
    // The last match wins, which relies on the beats standing in time order: with starts 0, 960
    // and 1920, tick 1000 falls in the beat at 960. Beats of empty status hold nothing and are
    // passed over.
    for (Json& beat : *beats)
        if (beatStatus(beat) != emptyBeatStatus && integerOr(beat, "start", 0) <= tick)
            holding = &beat;
    return holding;
}

}

// Call this before the bars are cleared, since it reads the changes from their beats. The results
// are copies and stay valid after the clearing.
std::vector<OwnMixChange> ownMixChanges(const Json& document, const LeavingBars& leaving)
{
    std::vector<OwnMixChange> found;
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& measures = tracks[t].at("measures");
        for (std::size_t bar = 0; bar < measures.size() && bar < headers.size(); ++bar) {
            if (!leaving(static_cast<int>(t), static_cast<int>(bar)))
                continue;
            // A beat without a stamped start is taken to start at this end, and so is skipped like
            // one starting past its bar.
            const std::int64_t end = integerOr(headers[bar], "start", 0) + headerTicks(headers[bar]);
            for (int voice = 0; voice < 2; ++voice) {
                const Json* beats = voiceBeats(measures[bar], voice);
                if (beats == nullptr)
                    continue;
                for (const Json& beat : *beats) {
                    const Json* change = changeOfBeat(beat);
                    const std::int64_t start = integerOr(beat, "start", end);
                    if (change == nullptr || start >= end)
                        continue;
                    Json own = ownPart(*change);
                    if (!own.is_null())
                        found.push_back(
                            {static_cast<int>(t), voice, mixing::changeTick(start, *change), std::move(own)});
                }
            }
        }
    }
    return found;
}

void keepOwnMixChanges(Json& document, const std::vector<OwnMixChange>& changes)
{
    // Taken in list order, so where two land on one beat and set the same item, the later one
    // stands.
    for (const OwnMixChange& own : changes) {
        const int bar = barAtTick(document, own.tick);
        const BarSpan span = barSpan(headersOf(document).at(static_cast<std::size_t>(bar)));
        Json& measure = measureAt(document, own.track, bar);
        const int index = startBeatAt(measure, own.voice, span, own.tick);
        Json* beat = index >= 0 ? &(*voiceBeats(measure, own.voice))[static_cast<std::size_t>(index)]
                                : beatHolding(measure, own.voice, span, own.tick);
        // With no beat to start or to fall in, this change is dropped and the rest go on.
        if (beat == nullptr)
            continue;
        // A change already on the beat is the base, and only held items that the kept change sets
        // are laid over it, so its other settings survive. Without one, the kept change is taken
        // whole.
        Json* existing = changeOfBeat(*beat);
        Json joined = existing != nullptr ? *existing : own.change;
        for (const char* key : heldSettingKeys)
            if (isItem(own.change, key))
                joined[key] = own.change.at(key);
        // Zero when the beat starts at the change's time. If no beat could start at 1440 and the
        // one at 960 holds it, 480 is stored, so the change is still heard at 1440.
        const std::int64_t after = own.tick - integerOr(*beat, "start", own.tick);
        if (after != 0)
            joined["_gpifOffset"] = after;
        (*beat)["effect"]["mixTableChange"] = std::move(joined);
    }
}

}
