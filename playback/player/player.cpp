// The GUI thread's side of the player: starting and stopping runs, and handing changes to the running thread
// under its mutex.
#include "playback/player/player.h"

#include <algorithm>
#include <utility>

#include "playback/player/note_keys.h"
#include "playback/player/output_connection.h"

namespace tesk::midi {

namespace {

// The slot stands for the clicks alone only when no other slot plays through its device: events of a slot on the
// same device are merged onto the lowest one, which must then be open whether clicks sound or not.
int clicksOnly(const std::array<int, 4>& ports, int slot)
{
    // An unused or out-of-range slot yields -1, which later keeps openClicks from opening
    // anything.
    if (slot < 0 || slot >= 4 || ports[std::size_t(slot)] < 0)
        return -1;
    // With ports {5, 5, -1, -1} and slot 1, slot 0 has the same device, so the answer is -1 and
    // the device opens with the others.
    for (std::size_t k = 0; k < ports.size(); ++k)
        if (int(k) != slot && ports[k] == ports[std::size_t(slot)])
            return -1;
    return slot;
}

}

Player::Player(bool persistent) : persistent(persistent) {}

Player::~Player()
{
    // The join must come first: the running thread reads the outputs without the mutex, so they
    // may be released only once it has ended.
    stop();
    running_.store(false);
    for (int slot = 3; slot >= 0; --slot)
        outputs[std::size_t(slot)].reset();
}

void Player::requestStop()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing it between testing its
        // condition and falling asleep.
        const std::lock_guard<std::mutex> lock(mutex);
        stopRequested = true;
    }
    wake.notify_all();
}

void Player::play(PlaybackSequence sequence, const std::array<int, 4>& newPorts, std::int64_t start,
                  const std::array<int, 4>& delays, bool metronome, int clicksOnlySlot)
{
    if (!silentStart && std::all_of(newPorts.begin(), newPorts.end(), [](int port) { return port < 0; })) {
        stop();
        return;
    }
    // A sequence of length 9600 asked to start at 12000 starts at 9600; a length of zero or less
    // gives 0.
    start = std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(sequence.length, 0));
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Here the running thread takes sequence, position and metronome in one jump and keeps the
        // delays, clicks slot and sound bank it started with. A run already told to stop would
        // never take them, so that case restarts.
        if (persistent && running_.load() && !stopRequested && ports == newPorts) {
            pendingSequence = std::move(sequence);
            seekTick = start;
            seekPending = true;
            pendingMetronome = metronome;
            lock.unlock();
            wake.notify_all();
            return;
        }
    }
    // Called without the mutex, since requestStop locks it and the thread being joined needs it to
    // finish. After the join no other thread writes the counters reset below.
    stop();
    passes_.store(sequence.loopPasses);
    dispatchCount.store(0);
    latenessTotalUs.store(0);
    latenessMaxUs.store(0);
    ports = newPorts;
    playedTick_.store(start);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopRequested = false;
        errorText.clear();
        clicksErrorText.clear();
        // Changes left over from the last run must not reach this one. Only pendingAudibility is
        // kept, so that flags set while stopped are taken by the new thread.
        pendingSequence.reset();
        pendingUpdate.reset();
        pendingControllers.clear();
        pendingMetronome.reset();
        seekTick = start;
        seekPending = true;
    }
    // Set before the thread exists, because a run that fails at once stores false itself and a
    // later true would hide that.
    running_.store(true);
    try {
        thread = std::thread(&Player::run, this, std::move(sequence), newPorts, start, delays, metronome,
                             clicksOnly(newPorts, clicksOnlySlot), soundBank);
    } catch (...) {
        running_.store(false);
        throw;
    }
}

void Player::playSilently(PlaybackSequence sequence, std::int64_t start)
{
    silentStart = true;
    play(std::move(sequence), {-1, -1, -1, -1}, start, {0, 0, 0, 0}, false);
    silentStart = false;
}

void Player::playOnDevice(PlaybackSequence sequence, int device, std::int64_t start)
{
    play(std::move(sequence), {device, device, device, device}, start, {0, 0, 0, 0}, false);
}

void Player::stop()
{
    requestStop();
    // A run that ended by itself still leaves a joinable thread; assigning a new one over it would
    // terminate the program.
    if (thread.joinable())
        thread.join();
    running_.store(false);
}

void Player::warmUp(int device)
{
    // The run acquires the outputs for the empty sequence, so a following playOnDevice on the same
    // device finds equal ports and becomes a jump.
    if (persistent && !running_.load())
        playOnDevice(PlaybackSequence{}, device, 0);
}

void Player::replaceSequence(PlaybackSequence sequence)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!running_.load())
            return;
        pendingUpdate.reset();
        pendingSequence = std::move(sequence);
    }
    wake.notify_all();
}

void Player::updateSequence(PlaybackSequence sequence)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!running_.load())
            return;
        pendingUpdate = std::move(sequence);
    }
    wake.notify_all();
}

void Player::seek(std::int64_t playedTick)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!running_.load())
            return;
        // Only the lower bound is applied here; the upper one waits for jump, which knows the
        // sequence then in force.
        seekTick = std::max<std::int64_t>(0, playedTick);
        seekPending = true;
        playedTick_.store(seekTick);
    }
    wake.notify_all();
}

void Player::setMetronome(bool on)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!running_.load())
            return;
        pendingMetronome = on;
    }
    wake.notify_all();
}

void Player::setControllers(const std::vector<LiveController>& controllers)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!running_.load())
            return;
        // Values collapse per key: 60, 70 and 80 set for one controller before the thread looks
        // are sent on as 80 alone.
        for (const LiveController& live : controllers)
            pendingControllers[{live.track, overrideKey(live.message)}] = live.message;
    }
    wake.notify_all();
}

void Player::setAudibleTracks(std::vector<bool> flags)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        pendingAudibility = std::move(flags);
    }
    wake.notify_all();
}

std::string Player::takeError()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(errorText, std::string());
}

std::string Player::takeClicksError()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(clicksErrorText, std::string());
}

Player::Statistics Player::statistics() const
{
    // Each counter is read by itself, so during a run the values may come from slightly different
    // moments.
    return {dispatchCount.load(), latenessTotalUs.load(), latenessMaxUs.load(), audibilityUpdates.load(),
            controllerUpdates.load(), metronomeUpdates.load(), originNs.load()};
}

bool Player::updatePending() const
{
    // The sequencer's waits use this as their wake condition, so a new kind of pending change has
    // to be added here as well as in mainLoop.
    return pendingSequence.has_value() || pendingUpdate.has_value() || seekPending || pendingAudibility.has_value() ||
           pendingMetronome.has_value() || !pendingControllers.empty();
}

}
