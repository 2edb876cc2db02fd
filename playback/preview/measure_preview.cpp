/*
 * Cuts the beats starting at one tick out of a compiled bar and plays them as a tiny score of
 * their own. The chosen beats are moved to tick 0 of a copied bar, which goes through the same
 * swing and event building as a whole score. The resulting events are then cut at one second, open
 * notes are closed, and the list is sorted again.
 */
#include "playback/preview/measure_preview.h"

#include <algorithm>
#include <map>
#include <utility>

#include "playback/triplet_feel.h"

namespace tesk::preview {

namespace {

int previewJsonInt(const tesk::Json& object, const char* key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<int>() : fallback;
}

// Grace notes played before the beat need room in front of it, which the builder takes from the bar's start.
std::int64_t previewLeadIn(const tesk::Measure& bar)
{
    std::int64_t leadIn = 0;
    for (const tesk::Beat& beat : bar.beats)
        for (const tesk::Note& note : beat.notes) {
            if (!note.grace || note.grace->isOnBeat)
                continue;
            // The room is the grace note's own length, but at most half the beat and at least one
            // tick. A grace duration of 32 gives 3840 / 32 = 120 ticks; before a beat of 160 ticks
            // it is held to 80. The longest need among the notes wins.
            const std::int64_t half = beat.ticks > 3 ? beat.ticks / 2 : 1;
            const std::int64_t graceTicks = note.grace->duration != 0 ? 3840 / note.grace->duration : 0;
            leadIn = std::max({leadIn, std::min(half, graceTicks), std::int64_t{1}});
        }
    return leadIn;
}

}

PlaybackSequence buildMeasurePreview(const tesk::Track& track, const tesk::Measure& measure, std::int64_t tick,
                                     int bank, int bpm, const tesk::Json& channel, int program)
{
    bpm = std::clamp(bpm, 1, 1000);
    // A quarter note has 960 ticks, so one second holds 960 * bpm / 60 = 16 * bpm of them: 1920 at
    // 120 bpm.
    const std::int64_t end = 16 * std::int64_t(bpm);

    tesk::Measure bar = measure;
    bar.start = 0;
    bar.length = int(end);
    bar.enteredByJump = false;
    bar.beats.clear();
    for (const tesk::Beat& beat : measure.beats) {
        // Only an exact start matches; a beat already sounding at the tick is left out.
        if (beat.start != tick || beat.status != 1 || beat.notes.empty())
            continue;
        tesk::Beat copy = beat;
        copy.start = 0;
        // The mix and tempo come from the arguments, so changes carried by the beat are dropped
        // from the copy.
        copy.mixTableChange = nullptr;
        copy.tempo = 0;
        for (tesk::Note& note : copy.notes)
            if (note.type == 2)
                note.type = 1; // a tie has nothing to continue in the preview: it is struck
        bar.beats.push_back(std::move(copy));
    }
    if (bar.beats.empty())
        return {};
    // The lead-in is taken off the bar so that both together fill the second: at 120 bpm with 120
    // ticks of grace room the bar gets 1800.
    bar.length = int(std::max<std::int64_t>(end - previewLeadIn(bar), 1));

    tesk::Track previewTrack;
    previewTrack.stringCount = track.stringCount;
    previewTrack.offset = track.offset;
    previewTrack.channel = track.channel;
    previewTrack.instrument = program == -2 ? track.instrument : program;
    previewTrack.isPercussionTrack = track.isPercussionTrack;
    previewTrack.tuning = track.tuning;
    previewTrack.effectChannel = track.effectChannel;
    previewTrack.is12StringedRivareTrack = track.is12StringedRivareTrack;
    previewTrack.isBanjoTrack = track.isBanjoTrack;
    previewTrack.measures.push_back(std::move(bar));

    tesk::Json document = {
        {"song",
         {{"tracks",
           tesk::Json::array({{{"channel",
                                {{"bank", bank},
                                 {"volume", previewJsonInt(channel, "volume", 100)},
                                 {"balance", previewJsonInt(channel, "balance", 64)},
                                 {"effectChannel", track.effectChannel}}}}})}}}};
    std::vector<tesk::Track> tracks;
    tracks.push_back(std::move(previewTrack));
    // The bar keeps its triplet feel, yet no pair swings here: each kept beat starts at 0, and a
    // pair needs its second beat one unit later.
    PlaybackSequence sequence =
        tesk::applyTripletFeel(tesk::Score::assembled(std::move(document), bpm, std::move(tracks)), 0);

    std::vector<PlaybackEvent> kept;
    kept.reserve(sequence.events.size());
    for (const PlaybackEvent& event : sequence.events) {
        const bool noteOn = (event.message & 0xF0) == 0x90;
        // A note-off exactly at the cut is kept, as it ends its note in time, while a note-on
        // there would start a sound past the second.
        if (event.tick > end || (event.tick == end && noteOn))
            continue;
        kept.push_back(event);
    }
    // Note-ons less note-offs for each channel and pitch. A count still above zero belongs to a
    // note whose end was cut away, and it gets a note-off at the cut.
    std::map<std::pair<int, int>, int> sounding;
    for (const PlaybackEvent& event : kept) {
        const int kind = int(event.message & 0xF0);
        const int velocity = int((event.message >> 16) & 0x7F);
        const std::pair<int, int> key{int(event.message & 0x0F), int((event.message >> 8) & 0x7F)};
        if (kind == 0x90 && velocity > 0)
            ++sounding[key];
        else if (kind == 0x80 || (kind == 0x90 && velocity == 0))
            --sounding[key];
    }
    for (const auto& [key, count] : sounding)
        if (count >= 1)
            kept.push_back({end, std::uint32_t(0x80 | key.first) | std::uint32_t(key.second) << 8, 2, -1});
    std::stable_sort(kept.begin(), kept.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    sequence.events = std::move(kept);
    // Measured anew from the kept events, so a short beat gives a sequence shorter than a second.
    sequence.length = 0;
    for (const PlaybackEvent& event : sequence.events)
        sequence.length = std::max(sequence.length, event.tick);
    sequence.length = std::min(sequence.length, end);
    return sequence;
}

}
