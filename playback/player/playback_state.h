#pragma once
// What a run of the player sends, decided message by message: muted tracks stay silent, a note that several
// tracks sound on one channel is struck and released once, controllers the mixer overrides keep the mixer's
// value, the last message of each kind is remembered, the state at any position is rebuilt (the chase), and loop
// passes do not cut each other's notes. The state belongs to one run, on the player's thread.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "playback/player/live_controller.h"
#include "playback/playback_sequence.h"

namespace tesk::midi {

// State key (slot, controller, status) -> message.
using ControllerState = std::map<std::uint32_t, std::uint32_t>;
// State key -> the track whose event set it.
using ControllerTracks = std::map<std::uint32_t, std::int32_t>;
// (track, note key) -> note-on.
using HeldNotes = std::map<std::pair<std::int32_t, std::uint32_t>, std::uint32_t>;

// The state the events before a tick leave: the controllers, programs and pitch bends in force with the tracks
// that set them, and the notes held across it. Clicks (track -2) count only with the metronome on.
struct ChaseResult {
    ControllerState controllers;
    ControllerTracks tracks;
    HeldNotes held;
};
ChaseResult chase(const PlaybackSequence& sequence, std::int64_t tick, bool metronome);

class PlaybackState {
public:
    // Sends on the message's slot: the output's status, or nothing when the slot has no output.
    using Sender = std::function<std::optional<std::int32_t>(int slot, std::uint32_t message)>;
    // Called with the status of a failed send.
    using FailureReport = std::function<void(std::int32_t status)>;

    PlaybackState(Sender sender, FailureReport failureReport);

    // The emitter: every message of the run goes through it.
    void emitMessage(std::uint32_t message, std::int32_t track);
    // Reset All Controllers entries first, then the rest, each in key order, each as the track that set it (-1
    // when none is named); a channel's pitch-bend range is selected before its data entry goes out, so the range
    // reaches the channel whatever parameter the state leaves selected.
    void sendControllers(const ControllerState& controllers, const ControllerTracks& tracks = {});
    // Plays one schedule entry in loop pass `pass`.
    void play(const PlaybackEvent& event, std::int32_t pass, bool loopOn, std::int64_t loopStart);

    // The notes held at the start of a run: struck (loop off) or forgotten (loop on).
    void start(ChaseResult&& state, bool loopOn, std::int32_t pass);
    // A jump to a position whose chased state is given: notes that must end end, bends centre, the controllers are
    // sent and the held notes are struck.
    void jump(ChaseResult&& state, bool seek);
    // Ends every sounding note the next pass has not struck already, before pass `pass` + 1 begins.
    void endPassNotes(std::int32_t pass);
    // Gives every held note the pass.
    void setHeldPasses(std::int32_t pass);

    void setLoopStartState(ControllerState controllers, ControllerTracks tracks = {})
    {
        loopStartState = std::move(controllers);
        loopStartTracks = std::move(tracks);
    }
    // Sends the loop start's controllers that differ from what was last sent.
    void restoreLoopStart();

    void setMetronome(bool on);
    bool metronome() const { return metronomeOn; }
    // Ends the sounding clicks and forgets the held ones.
    void dropClicks();
    // Ends every sounding note, so that a destination that ignores All Notes Off is left silent too.
    void endAllNotes();
    void setAudibility(std::vector<bool> flags);
    // Stores each value as a live override and sends it where it now applies, unless it was the last sent there:
    // a track's value on every channel whose controller that track set last (or that nothing set yet, for the
    // message's own channel); a value for every track on its channel.
    void setControllers(const std::vector<LiveController>& controllers);

    bool failed() const { return failure; }
    // Notes sounding now: (track, note key) -> the note-on sent.
    const HeldNotes& soundingNotes() const { return sounding; }
    const ControllerState& lastSentState() const { return lastSent; }

private:
    struct Held {
        std::uint32_t message = 0;
        std::int32_t pass = 0;
    };
    bool audible(std::int32_t track) const;
    std::optional<std::uint32_t> overrideOf(std::uint32_t message, std::int32_t track) const;
    void sendToOutput(std::uint32_t message, std::int32_t track);
    void endNotes(const std::function<bool(std::int32_t track, std::uint32_t key)>& ends);
    void strikeHeld();

    Sender sender;
    FailureReport failureReport;
    HeldNotes sounding;
    std::map<std::uint32_t, int> soundingTracks; // note key -> tracks sounding it
    // Note key -> loop pass and tick of its latest strike in play, so that tracks striking one key together sound
    // one attack; and whether the strike being emitted is such a unison.
    std::map<std::uint32_t, std::pair<std::int32_t, std::int64_t>> lastStrike;
    bool unisonStrike = false;
    std::map<std::pair<std::int32_t, std::uint32_t>, Held> held;
    ControllerState lastSent;
    // The track of every control change in lastSent: whose sound the channel carries now.
    ControllerTracks lastSentTracks;
    // (track, key) -> live value: for a track the key is the slot and controller, for -1 also the channel.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::uint32_t> overrides;
    std::vector<bool> audibility;
    ControllerState loopStartState;
    ControllerTracks loopStartTracks;
    bool metronomeOn = false;
    bool failure = false;
};

}
