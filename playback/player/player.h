#pragma once
// Plays one PlaybackSequence on a thread of its own through up to four shared outputs: count-in, the chase to the
// start position, every event at its tempo-map time with per-port latency offsets, a loop range with the speed
// trainer, and changes from the window while it runs (a new sequence with or without a jump, a seek, mute and
// solo, live controllers, the metronome) without stopping. A persistent player (the preview player) keeps its
// thread and its outputs between sequences and takes each new one without a restart.
// Everything but the thread runs on the GUI thread. The player shows nothing itself: the window takes its error.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "playback/player/live_controller.h"
#include "playback/playback_sequence.h"

namespace tesk::midi {

class OutputConnection;

class Player {
public:
    explicit Player(bool persistent);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Starts the sequence from the played tick (clamped to its length) on the devices of port slots 1-4 (negative
    // for none), with per-port latency offsets in milliseconds. All ports negative only stops. A persistent player
    // that runs on the same ports takes the sequence as a jump instead of restarting.
    // The slot clicksOnlySlot (0-3, -1 for none) serves the metronome and the count-in alone: its device is opened
    // only while clicks sound, at the start or when the metronome is switched on, and when it cannot be opened the
    // clicks are silent and playback goes on, the failure kept for takeClicksError.
    void play(PlaybackSequence sequence, const std::array<int, 4>& ports, std::int64_t start,
              const std::array<int, 4>& delays, bool metronome, int clicksOnlySlot = -1);
    // Plays on no device at all, as a score plays whose every port the user set to "None": the played tick moves
    // as it would, and nothing is sent.
    void playSilently(PlaybackSequence sequence, std::int64_t start);
    // Every port on the device, no delays, no metronome: how previews play.
    void playOnDevice(PlaybackSequence sequence, int device, std::int64_t start);
    // Stops and joins the thread; every note has ended and the outputs are reset when it returns.
    void stop();
    // Opens the device's output ahead of the first preview (persistent player, not running).
    void warmUp(int device);

    // Changes taken by the running thread; nothing happens when the player is not running.
    // A new sequence taken with a chase at the position reached (a waiting in-place update is dropped).
    void replaceSequence(PlaybackSequence sequence);
    // A new sequence taken in place, without a chase, unless a replacement or a seek waits.
    void updateSequence(PlaybackSequence sequence);
    // A jump to the played tick; the position reads it at once.
    void seek(std::int64_t playedTick);
    void setMetronome(bool on);
    // Live controller values that replace the sequence's own: a track's for that track's events on any channel,
    // one without a track for its slot and channel (see LiveController).
    void setControllers(const std::vector<LiveController>& controllers);
    // One flag per score track; kept for the next run too when the player is not running.
    void setAudibleTracks(std::vector<bool> flags);

    bool running() const { return running_.load(); }
    std::int64_t playedTick() const { return playedTick_.load(); }
    // Loop passes played.
    std::int32_t passes() const { return passes_.load(); }
    // The last output error, moved out; empty while running or when there was none.
    std::string takeError();
    // The error of the clicks-only slot's device, moved out; empty when it opened or was not needed.
    std::string takeClicksError();

    // Dispatch statistics of the current run: send batches, their summed and largest lateness in microseconds,
    // the updates from the window the thread has taken (so that a caller can wait for one instead of for a time),
    // and the steady-clock instant (nanoseconds since its epoch) at which played time 0 is due, which a
    // measurement of each send's lateness needs.
    struct Statistics {
        std::int64_t dispatchCount = 0;
        std::int64_t latenessTotalUs = 0;
        std::int64_t latenessMaxUs = 0;
        std::int64_t audibilityUpdates = 0;
        std::int64_t controllerUpdates = 0;
        std::int64_t metronomeUpdates = 0;
        std::int64_t originNs = 0;
    };
    Statistics statistics() const;

    // The sound bank the synthesizer loads; empty for the system's General MIDI bank.
    std::string soundBank;

private:
    struct Run;
    friend struct Run;

    void requestStop();
    void run(PlaybackSequence sequence, std::array<int, 4> ports, std::int64_t start, std::array<int, 4> delays,
             bool metronome, int clicksOnlySlot, std::string bank);
    bool updatePending() const; // under mutex

    const bool persistent;
    std::array<int, 4> ports{-1, -1, -1, -1};
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    // Set while playSilently hands its ports to play.
    bool silentStart = false;
    std::string errorText;
    std::string clicksErrorText;
    std::optional<PlaybackSequence> pendingSequence;
    std::optional<PlaybackSequence> pendingUpdate;
    std::int64_t seekTick = 0;
    bool seekPending = false;
    std::optional<std::vector<bool>> pendingAudibility;
    std::optional<bool> pendingMetronome;
    // (track, message without its value) -> the latest value handed over.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::uint32_t> pendingControllers;
    std::array<std::shared_ptr<OutputConnection>, 4> outputs;

    std::atomic<std::int64_t> dispatchCount{0};
    std::atomic<std::int64_t> latenessTotalUs{0};
    std::atomic<std::int64_t> latenessMaxUs{0};
    std::atomic<std::int64_t> audibilityUpdates{0};
    std::atomic<std::int64_t> controllerUpdates{0};
    std::atomic<std::int64_t> metronomeUpdates{0};
    std::atomic<std::int64_t> originNs{0};
    std::atomic<std::int32_t> passes_{0};
    std::atomic<bool> running_{false};
    std::atomic<std::int64_t> playedTick_{0};
};

}
