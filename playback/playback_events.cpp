#include "playback/playback_events.h"

#include "model/checked_numbers.h"
#include "model/score.h"
#include "playback/channel_sharing.h"
#include "playback/channel_visits.h"
#include "playback/controller_changes.h"
#include "playback/event_budget.h"
#include "playback/midi_message.h"
#include "playback/mix_automation.h"
#include "playback/note_rendering.h"
#include "playback/note_spans.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

namespace tesk {

namespace {

// A member of a document object; a holder that is no object is the library's type error, as value() raises it.
const Json* documentMember(const Json& object, const char* key)
{
    if (!object.is_object())
        throw Json::type_error::create(306, std::string("cannot use value() with ") + object.type_name(), &object);
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::int64_t integerOr(const Json& object, const char* key, std::int64_t fallback)
{
    const Json* member = documentMember(object, key);
    return member == nullptr ? fallback : checked::integer(*member);
}

bool flagOr(const Json& object, const char* key, bool fallback)
{
    const Json* member = documentMember(object, key);
    return member == nullptr ? fallback : member->get<bool>();
}

const Json& objectOr(const Json& object, const char* key)
{
    static const Json empty = Json::object();
    const Json* member = documentMember(object, key);
    return member == nullptr ? empty : *member;
}

int clampedMember(const Json& object, const char* key, std::int64_t fallback, std::int64_t low, std::int64_t high)
{
    return int(std::clamp(integerOr(object, key, fallback), low, high));
}

std::int64_t firstBarTick(const Score& score)
{
    bool any = false;
    std::int64_t first = 0;
    for (const Track& track : score.tracks)
        for (const Measure& bar : track.measures) {
            first = any ? std::min<std::int64_t>(first, bar.start) : bar.start;
            any = true;
        }
    return first;
}

// Room before the first beat for grace notes played ahead of it.
std::int64_t leadInFor(const Score& score, std::int64_t firstTick)
{
    bool any = false;
    std::int64_t leadIn = 0;
    for (const Track& track : score.tracks)
        for (const Measure& bar : track.measures)
            for (const Beat& beat : bar.beats) {
                if (beat.start != firstTick || beat.status != 1)
                    continue;
                for (const Note& note : beat.notes) {
                    if (!note.grace || note.grace->isOnBeat)
                        continue;
                    const int t = beat.ticks;
                    const int g = note.grace->duration;
                    leadIn = std::max<std::int64_t>(leadIn, std::min(t > 3 ? t / 2 : 1, g != 0 ? 3840 / g : 0));
                    any = true;
                }
            }
    return any ? std::max<std::int64_t>(leadIn, 1) : 0;
}

int effectChannelOf(const Track& track, const Json& object)
{
    return clampedMember(objectOr(object, "channel"), "effectChannel", track.effectChannel, -1, 255);
}

struct TrackPlayback {
    int channel = 0;
    bool audible = true;
    int port = 1;
    std::vector<NoteSpan> spans;
    ChannelValues values;
    ChannelPlan plan;
};

// The track's mix changes on its own channel, save those that fall while other tracks visit it: the track's next
// note there sends the values then in force.
void emitOwnLaneChanges(const LaneContext& context, const BusyIntervals& visits, std::int64_t windowEnd)
{
    const std::int64_t lastScoreTick = windowEnd + context.timing.firstTick - context.timing.leadIn;
    const auto playWindow = [&](std::int64_t start, std::int64_t end) {
        if (start < end)
            for (int lane = 0; lane < 3; ++lane)
                emitLaneChanges(context.lanes->lanes[std::size_t(lane)], lane, context, context.trackChannel, start, end,
                                lastScoreTick);
    };
    std::int64_t from = 0;
    for (const auto& [start, end] : visits.intervals()) {
        playWindow(from, std::min(start, windowEnd));
        from = std::max(from, end);
    }
    playWindow(from, windowEnd);
}

// Of the free channels, the first that stands in for no other track's effect channel yet, so that two tracks' bends
// do not wait for each other there; else the first free one. Records the choice; -1 when none is free.
int standInChannel(std::uint16_t free, std::uint16_t& standIns)
{
    const std::uint16_t unused = free & std::uint16_t(~standIns);
    const std::uint16_t from = unused != 0 ? unused : free;
    if (from == 0)
        return -1;
    const int channel = std::countr_zero(from);
    standIns |= std::uint16_t(1 << channel);
    return channel;
}

void appendTrackSetup(PlaybackSequence& sequence, int channel, int instrument, const ChannelValues& values, int track)
{
    using namespace midiMessage;
    append(sequence, 0, controlChange(channel, 121, 0), 0, track);
    append(sequence, 0, controlChange(channel, 0, values.bank), 1, track);
    if (instrument >= 0)
        append(sequence, 0, programChange(channel, instrument), 2, track);
    append(sequence, 0, controlChange(channel, 7, values.volume), 1, track);
    append(sequence, 0, controlChange(channel, 10, values.balance), 1, track);
}

}

PlaybackSequence buildPlaybackEvents(const Score& score, int applyMuteSolo, const std::vector<bool>& fixedSetupTracks)
{
    PlaybackSequence sequence;
    for (const Track& track : score.tracks)
        sequence.trackNames.push_back(track.name);

    const std::int64_t firstTick = firstBarTick(score);
    sequence.scoreOffset = firstTick;
    const std::int64_t leadIn = leadInFor(score, firstTick);
    const SpanTiming timing{firstTick, leadIn};

    const mixing::Automation automation = buildMixAutomation(score);
    const double initialTempo = std::round(automation.tempo.valueAt(firstTick));

    const Json& trackObjects = score.document.at("song").at("tracks");
    bool anySolo = false;
    if (applyMuteSolo != 0)
        for (std::size_t t = 0; t < score.tracks.size(); ++t)
            anySolo = anySolo || flagOr(trackObjects.at(t), "isSolo", false);

    std::vector<TrackPlayback> playbacks(score.tracks.size());
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Track& track = score.tracks[t];
        if (track.channel < 0 || track.channel > 63)
            throw std::runtime_error("Score uses a MIDI channel outside the supported 64-channel GP5 range");
        const Json& object = trackObjects.at(t);
        TrackPlayback& playback = playbacks[t];
        if (applyMuteSolo != 0) {
            const bool mute = flagOr(object, "isMute", false);
            playback.audible = !anySolo || mute ? !mute : flagOr(object, "isSolo", false);
        }
        playback.channel = track.isPercussionTrack ? 9 : track.channel % 16;
        playback.port = clampedMember(object, "port", 1, 1, 4);

        std::int64_t trackEnd = leadIn;
        for (const Measure& bar : track.measures) {
            trackEnd = std::max(trackEnd, leadIn + bar.start + bar.length - firstTick);
            sequence.length = std::max(sequence.length, leadIn + bar.start + bar.length - firstTick);
        }
        if (!playback.audible)
            continue;
        const bool autoLetRing = flagOr(objectOr(object, "settings"), "autoLetRing", false);
        playback.spans = collectNoteSpans({&track, timing, trackEnd, autoLetRing}, sequence.length);
    }

    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        TrackPlayback& playback = playbacks[t];
        if (!playback.audible)
            continue;
        joinLegatoChains(playback.spans);
        const Track& track = score.tracks[t];
        if (!track.isPercussionTrack && flagOr(trackObjects.at(t), "is12StringedRivareTrack", track.is12StringedRivareTrack))
            doubleTwelveStringSpans(playback.spans);
        endCurvesAtHandOver(playback.spans);
    }

    // Channels no track plays on, as its own or its effect channel, on any port: ports may share one device. Of the
    // others, those only kept for a track's effects may lend themselves where their track leaves them idle.
    std::uint16_t own = 1 << 9;
    std::uint16_t effects = 0;
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        own |= std::uint16_t(1 << playbacks[t].channel);
        const int effect = effectChannelOf(score.tracks[t], trackObjects.at(t));
        if (effect >= 0 && effect < 16)
            effects |= std::uint16_t(1 << effect);
    }
    const std::uint16_t claimed = own | effects;
    const std::uint16_t borrowable = effects & std::uint16_t(~own);

    // Who sounds on which channel, so that a track whose setup is fixed at the start shares none of its channels.
    std::vector<int> ownChannels;
    for (const TrackPlayback& playback : playbacks)
        ownChannels.push_back(playback.audible ? playback.channel : -1);
    ChannelSharing sharing(ownChannels, fixedSetupTracks);

    std::uint16_t standIns = 0; // channels standing in for effect channels tracks may not share
    std::array<PortBusy, 4> busy;
    for (const TrackPlayback& playback : playbacks) {
        if (!playback.audible)
            continue;
        // The tick by which a hammer-on or pull-off holds a note into the next is no claim on the channel: a bend
        // of the next note may take it.
        for (const NoteSpan& span : playback.spans)
            if (isPlainSpan(span))
                busy[std::size_t(playback.port - 1)][std::size_t(playback.channel)].insert(span.start, ownEnd(span));
    }

    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Track& track = score.tracks[t];
        TrackPlayback& playback = playbacks[t];
        const Json& channelObject = objectOr(trackObjects.at(t), "channel");
        ChannelValues& values = playback.values;
        values.program = track.instrument;
        values.bank = clampedMember(channelObject, "bank", 0, 0, 127);
        values.volume = clampedMember(channelObject, "volume", 100, 0, 127);
        values.balance = clampedMember(channelObject, "balance", 64, 0, 127);
        values.chorus = clampedMember(channelObject, "chorus", 0, 0, 127);
        values.reverb = clampedMember(channelObject, "reverb", 0, 0, 127);
        values.effectChannel = effectChannelOf(track, trackObjects.at(t));
        values.spareChannels = sharing.usable(t, std::uint16_t(~claimed));
        // An effect channel the track may not share stays another track's; a channel no track names stands in for
        // it, so that its bent and vibrato notes still sound apart from the notes under them.
        if (values.effectChannel >= 0 && values.effectChannel < 16 &&
            sharing.usable(t, std::uint16_t(1 << values.effectChannel)) == 0)
            values.effectChannel = standInChannel(values.spareChannels, standIns);
        values.fixedSetup = sharing.fixedSetup(t);
        if (!playback.audible)
            continue;
        values.untouchedSpareChannels = sharing.untouched(t, values.spareChannels);
        playback.plan = planSpanChannels(playback.spans, playback.channel, values, busy[std::size_t(playback.port - 1)],
                                         int(t));
        sharing.record(t, playback.plan);
    }
    // Borrowing comes after every track has taken its own channels, so that it never takes one from its owner.
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        TrackPlayback& playback = playbacks[t];
        if (!playback.audible)
            continue;
        borrowIdleChannels(playback.spans, playback.plan, sharing.usable(t, borrowable), busy, sharing.fixedSetup(t),
                           int(t));
        sharing.record(t, playback.plan);
    }
    // A track whose effect channel is another's own bends there between that track's notes, which take their own
    // sound back after it.
    std::vector<PlannedTrack> planned;
    for (TrackPlayback& playback : playbacks)
        planned.push_back({playback.channel, playback.port, playback.audible, &playback.spans, &playback.plan});
    const std::vector<BusyIntervals> visited = markChannelVisits(planned);

    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Track& track = score.tracks[t];
        TrackPlayback& playback = playbacks[t];
        const std::size_t before = sequence.events.size();
        const int index = int(t);
        if (playback.audible)
            appendTrackSetup(sequence, playback.channel, track.instrument, playback.values, index);
        const LaneContext context{&sequence, &automation.tracks[t], playback.channel, playback.audible, index, timing};
        emitOwnLaneChanges(context, visited[t], sequence.length + 1);
        if (playback.audible)
            renderNoteSpans(playback.spans, playback.plan, context, playback.values);
        playback.spans.clear();
        playback.spans.shrink_to_fit();
        playback.plan.clear();
        playback.plan.shrink_to_fit();
        for (std::size_t e = before; e < sequence.events.size(); ++e) {
            PlaybackEvent& event = sequence.events[e];
            event.message = midiMessage::withPortSlot(event.message, playback.port - 1);
            event.track = index;
        }
        checkEventBudget(sequence);
    }

    if (leadIn != 0 && !score.tracks.empty())
        for (std::size_t bar = 0; bar < score.tracks.front().measures.size(); ++bar) {
            const Measure& measure = score.tracks.front().measures[bar];
            sequence.segments.push_back({measure.start + leadIn - firstTick, measure.start, measure.length, int(bar)});
        }

    std::map<std::int64_t, std::int32_t> tempoMap;
    if (!(initialTempo >= 1.0 && initialTempo <= 1000.0))
        throw std::runtime_error("Invalid playback tempo");
    tempoMap[0] = std::int32_t(initialTempo);
    automation.tempo.tempoSteps(sequence.length + firstTick - leadIn, firstTick, tempoMap, std::int32_t(leadIn));
    for (const auto& [tick, bpm] : tempoMap) {
        if (bpm < 1 || bpm > 1000)
            throw std::runtime_error("Invalid playback tempo");
        sequence.tempos.push_back({tick, bpm});
    }

    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return a.order < b.order;
    });
    dropUnchangedControllers(sequence.events);
    return sequence;
}

}
