/*
 * Reworks the events of a playback sequence in separate passes over the same vector. An event's
 * track starts as a score track index; splitProgramChanges turns it into an output track index and
 * returns the vector that leads back, with one entry per output track. applyDrumMap extends the
 * names and that vector together, and stripControllers and keepIncludedTracks look up options
 * through it. So transposeForShreddage, which reads the track as a score track, belongs before the
 * split, and keepIncludedTracks, which renumbers the events but not the vector, after the passes
 * that use the vector.
 */
#include "formats/midi/export_tracks.h"

#include "model/score.h"
#include "playback/midi_message.h"

#include <map>
#include <tuple>

namespace tesk::midiExport {

namespace {

// Takes in note-off (0x80 to 0x8F) and note-on (0x90 to 0x9F) on all 16 channels, so both ends of
// a note get the same renumbering.
bool isNoteMessage(std::uint32_t message)
{
    const int status = midiMessage::status(message);
    return status >= 0x80 && status <= 0x9F;
}

// A note-on with velocity 0 is an end, not a start; the passes that pair strikes with ends rely on
// this.
bool isNoteStart(std::uint32_t message)
{
    return (midiMessage::status(message) & 0xF0) == 0x90 && midiMessage::data2(message) > 0;
}

// Replaces bits 8 to 15 and leaves the rest. The mask would wrap a note of 128 to 0, so the caller
// has to keep the note within 127.
std::uint32_t withNote(std::uint32_t message, int note)
{
    return (message & ~(std::uint32_t(0xFF) << 8)) | (std::uint32_t(note & 0x7F) << 8);
}

// Hands each event to keep once, in order, before copying it forward, so keep may also alter the
// event. The vector keeps its size: what lies past the returned end is leftover, not necessarily
// the rejected events, and is fit only to be erased.
template<typename Keep>
EventIterator keepInOrder(std::vector<PlaybackEvent>& events, Keep keep)
{
    auto out = events.begin();
    for (auto it = events.begin(); it != events.end(); ++it)
        if (keep(*it))
            *out++ = *it;
    return out;
}

// A track outside the options, negative or past their end, counts as having the option off.
bool optionFor(const std::vector<TrackOptions>& options, int track, bool TrackOptions::*flag)
{
    return track >= 0 && std::size_t(track) < options.size() && options[std::size_t(track)].*flag;
}

// The score track of an output track, -1 when it has none.
int scoreTrackFor(const std::vector<int>& scoreTrackOf, int outputTrack)
{
    if (outputTrack < 0 || std::size_t(outputTrack) >= scoreTrackOf.size())
        return -1;
    return scoreTrackOf[std::size_t(outputTrack)];
}

}

EventIterator transposeForShreddage(std::vector<PlaybackEvent>& events, const std::vector<TrackOptions>& trackOptions)
{
    return keepInOrder(events, [&](PlaybackEvent& event) {
        if (!optionFor(trackOptions, event.track, &TrackOptions::rivare) || !isNoteMessage(event.message))
            return true;
        const int note = midiMessage::data1(event.message);
        // 115 + 12 is 127, the highest MIDI note. The on and off messages of a higher note carry
        // the same number, so both go and neither is left without the other.
        if (note > 115)
            return false;
        event.message = withNote(event.message, note + 12);
        return true;
    });
}

// Walks the events once with a state per score track, so they must be in time order. New indices
// come from the size of trackNames while scoreTrackOf starts at the score's track count; the two
// agree only if the sequence arrives with one name per score track.
std::vector<int> splitProgramChanges(PlaybackSequence& sequence, const Score& score,
                                     const std::vector<TrackOptions>& trackOptions)
{
    const int trackCount = int(score.tracks.size());
    std::vector<int> scoreTrackOf(static_cast<std::size_t>(trackCount));
    for (int g = 0; g < trackCount; ++g)
        scoreTrackOf[std::size_t(g)] = g;

    struct TrackState {
        int output = 0;
        int program = 0;
        int channel = 0;
        std::map<std::tuple<int, int, int>, std::vector<int>> sounding; // (port slot, channel, note) -> output tracks
    };
    std::vector<TrackState> states(static_cast<std::size_t>(trackCount));
    for (int g = 0; g < trackCount; ++g) {
        const Track& track = score.tracks[std::size_t(g)];
        // Channels count from 0 here, so 9 is MIDI channel 10, the percussion channel.
        states[std::size_t(g)] = {g, track.instrument, track.isPercussionTrack ? 9 : track.channel % 16, {}};
    }

    for (PlaybackEvent& event : sequence.events) {
        const int g = event.track;
        if (g < 0 || g >= trackCount || !optionFor(trackOptions, g, &TrackOptions::split))
            continue;
        TrackState& state = states[std::size_t(g)];
        const int status = midiMessage::status(event.message);
        // A program change on another channel than the track's own does not split it.
        if ((status & 0xF0) == 0xC0 && (status & 0x0F) == state.channel) {
            const int program = midiMessage::data1(event.message);
            // A change at tick 0 only sets the starting program. Going from program 24 to 30 at
            // tick 1920 opens "(Program 31)"; returning to 24 later opens a further track instead
            // of resuming the first.
            if (program != state.program && event.tick > 0) {
                state.output = int(sequence.trackNames.size());
                sequence.trackNames.push_back(score.tracks[std::size_t(g)].name + " (Program " +
                                              std::to_string(program + 1) + ")");
                scoreTrackOf.push_back(g);
            }
            state.program = program;
        }
        // Assigned after the split, so the program change itself lands on the new track.
        event.track = state.output;
        if (!isNoteMessage(event.message))
            continue;
        const std::tuple<int, int, int> key{midiMessage::portSlot(event.message), status & 0x0F,
                                            midiMessage::data1(event.message)};
        if (isNoteStart(event.message)) {
            state.sounding[key].push_back(state.output);
        } else {
            std::vector<int>& stack = state.sounding[key];
            // The latest strike of the key is ended first. A note struck before a split gets its
            // end on the old track, although the state has moved on; an end without a strike stays
            // on the current output track.
            if (!stack.empty()) {
                event.track = stack.back();
                stack.pop_back();
            }
        }
    }
    return scoreTrackOf;
}

EventIterator stripControllers(std::vector<PlaybackEvent>& events, const std::vector<int>& scoreTrackOf,
                               const std::vector<TrackOptions>& trackOptions)
{
    return keepInOrder(events, [&](const PlaybackEvent& event) {
        if (event.track < 0 || event.tick == 0)
            return true;
        const int status = midiMessage::status(event.message);
        // Control changes and program changes fall in this range; channel pressure (0xD0) and
        // pitch bends (0xE0) do not and stay.
        const bool controller = status >= 0xB0 && status <= 0xCF;
        return !controller || !optionFor(trackOptions, scoreTrackFor(scoreTrackOf, event.track), &TrackOptions::clean);
    });
}

void applyDrumMap(PlaybackSequence& sequence, const Score& score, const DrumMap& map, std::vector<int>& scoreTrackOf,
                  bool splitUnmapped)
{
    if (map.mappedCount == 0)
        return;
    std::map<int, int> unmappedTrack; // output track -> its "(Unmapped)" track
    for (PlaybackEvent& event : sequence.events) {
        const int g = scoreTrackFor(scoreTrackOf, event.track);
        if (g < 0 || std::size_t(g) >= score.tracks.size() || !score.tracks[std::size_t(g)].isPercussionTrack ||
            !isNoteMessage(event.message))
            continue;
        const int note = midiMessage::data1(event.message);
        // The on and off messages of a note find the same target. Two notes may share one target;
        // strikeSharedKeysAgain sorts out strikes that then meet on a key.
        if (map.mapped[std::size_t(note)]) {
            event.message = withNote(event.message, map.target[std::size_t(note)]);
            continue;
        }
        if (!splitUnmapped)
            continue;
        auto found = unmappedTrack.find(event.track);
        // Made at the first unmapped note, so a fully mapped track gets no empty companion. The
        // name and the scoreTrackOf entry are added together, which keeps both indexed by output
        // track.
        if (found == unmappedTrack.end()) {
            const std::size_t index = sequence.trackNames.size();
            const std::string base =
                std::size_t(event.track) < index ? sequence.trackNames[std::size_t(event.track)] : std::string();
            sequence.trackNames.push_back(base + " (Unmapped)");
            scoreTrackOf.push_back(g);
            found = unmappedTrack.emplace(event.track, int(index)).first;
        }
        event.track = found->second;
    }
}

// Counts the written notes on each key. With A struck at 0 and B at 480, ending at 960 and 1440,
// the result is A on at 0, A off and B on at 480, B off at 1440; the end at 960 is swallowed.
void strikeSharedKeysAgain(std::vector<PlaybackEvent>& events)
{
    struct Key {
        int notes = 0;  // written notes still sounding on the key
        int owner = -1; // track of the latest strike
        std::int64_t struckAt = -1;
    };
    // One entry per port slot, channel and key: a table instead of a search, since every note event looks one up.
    std::vector<Key> keys(4 * 16 * 128);
    std::vector<PlaybackEvent> out;
    out.reserve(events.size());
    for (const PlaybackEvent& event : events) {
        if (!isNoteMessage(event.message)) {
            out.push_back(event);
            continue;
        }
        // The port slot, channel and note: a note-off with velocity 0 once the status is added.
        const std::uint32_t note = event.message & 0x03007F0Fu;
        // Two bits of port slot, four of channel and seven of note: slot 1, channel 9, note 36
        // gives 2048 + 1152 + 36 = 3236, within the 8192 entries.
        Key& key = keys[((note >> 24) << 11) | ((note & 0x0Fu) << 7) | ((note >> 8) & 0x7Fu)];
        if (isNoteStart(event.message)) {
            // The count rises even for a strike dropped at the same tick, since its end will
            // arrive too and has to be swallowed. The first strike's velocity and track stand.
            if (key.notes++ > 0) {
                if (key.struckAt == event.tick)
                    continue;
                out.push_back({event.tick, note | 0x80u, event.order, key.owner});
            }
            key.owner = event.track;
            key.struckAt = event.tick;
            out.push_back(event);
        } else if (key.notes > 1) {
            --key.notes;
        } else {
            PlaybackEvent last = event;
            // An end for which no strike was counted passes through on its own track.
            if (key.notes == 1)
                last.track = key.owner;
            key.notes = 0;
            out.push_back(last);
        }
    }
    events = std::move(out);
}

// With three tracks of which the middle one is left out, renumbered holds 0, -1, 1. The entries of
// scoreTrackOf still follow the old numbers afterwards, so it no longer fits the events.
void keepIncludedTracks(PlaybackSequence& sequence, const std::vector<int>& scoreTrackOf,
                        const std::vector<bool>& included)
{
    std::vector<int> renumbered(sequence.trackNames.size(), -1);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sequence.trackNames.size(); ++i) {
        const int g = scoreTrackFor(scoreTrackOf, int(i));
        if (g < 0 || std::size_t(g) >= included.size() || !included[std::size_t(g)])
            continue;
        renumbered[i] = int(names.size());
        names.push_back(std::move(sequence.trackNames[i]));
    }
    sequence.trackNames = std::move(names);
    const auto end = keepInOrder(sequence.events, [&](PlaybackEvent& event) {
        if (event.track < 0)
            return true;
        // An event whose track has no name entry is dropped like one of an excluded track.
        if (std::size_t(event.track) >= renumbered.size() || renumbered[std::size_t(event.track)] < 0)
            return false;
        event.track = renumbered[std::size_t(event.track)];
        return true;
    });
    sequence.events.erase(end, sequence.events.end());
}

}
