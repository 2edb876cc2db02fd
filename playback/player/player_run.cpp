// The sequencer thread: one run of a player from its start to its end, stop or failure.
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "playback/mac/midi_status.h"
#include "playback/player/note_keys.h"
#include "playback/player/output_connection.h"
#include "playback/player/playback_state.h"
#include "playback/player/player.h"
#include "playback/player/schedule.h"

namespace tesk::midi {

namespace {

using Clock = std::chrono::steady_clock;

// Whole microseconds of milliseconds, truncated toward zero, as nanoseconds.
Clock::duration microsecondsOf(double milliseconds)
{
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(static_cast<long long>(std::trunc(milliseconds * 1000.0))));
}

// The longest the thread sleeps between looks at its position and its pending changes: well below the 10 ms the
// position may lag, so that a wake-up that comes late on a busy machine still leaves it fresh.
constexpr auto longestWait = std::chrono::milliseconds(5);
// Time before a deadline in which the next loop pass is no longer prepared.
constexpr auto preparationMargin = std::chrono::milliseconds(35);
// Returning to the main loop after a batch lets a stop or a change in between: 150 entries due at
// one time go out as 64, 64 and 22, counted as three dispatches.
constexpr int batchLimit = 64;

}

// Holds what the sequencer thread alone uses, so its members need no lock; what it shares with the
// window lives in Player, as atomics or under the mutex. Ticks become times through the tempo map,
// times become instants through the origin, and the schedule is played in that order. The state's
// callbacks capture this object, so it must stay where it was built.
struct Player::Run {
    Run(Player& player, PlaybackSequence&& sequence, const std::array<int, 4>& ports,
        const std::array<int, 4>& delays, bool metronome, int clicksOnlySlot, std::string bank)
        : player(player),
          sequence(std::move(sequence)),
          ports(ports),
          clicksOnlySlot(clicksOnlySlot),
          bank(std::move(bank)),
          timing(portTiming(ports, delays)),
          state([this](int slot, std::uint32_t message) -> std::optional<std::int32_t> {
                    const auto& output = this->player.outputs[std::size_t(slot & 0x3)];
                    // No output is not a failure: a silent run and a clicks device that did not
                    // open both pass through here and simply send nothing.
                    if (output == nullptr)
                        return std::nullopt;
                    // The slot sits in the top byte and only chooses the output; the low three
                    // bytes are the MIDI message itself.
                    return output->output.send(message & 0xFFFFFFu, sendingDue);
                },
                [&player](std::int32_t status) {
                    // This locks the player's mutex, which is not recursive. Whatever may send
                    // must therefore run with the mutex released, which is why the methods below
                    // unlock before they touch the state.
                    const std::lock_guard<std::mutex> lock(player.mutex);
                    player.errorText = mac::errorText(status);
                })
    {
        state.setMetronome(metronome);
    }

    Player& player;
    PlaybackSequence sequence;
    std::array<int, 4> ports;
    int clicksOnlySlot;
    std::string bank;
    PortTiming timing;
    TempoMap tempoMap;
    std::vector<ScheduleEntry> schedule;
    // Index of the first schedule entry not yet played; it has meaning only together with the
    // schedule it was set for.
    std::size_t next = 0;
    Clock::time_point origin;
    std::int64_t floorTick = 0;
    // The instant the messages being sent were due, while the thread sends what the schedule or the count-in
    // holds; none for what it sends on the spot (a chase, a change from the window, the final note-offs).
    std::optional<Clock::time_point> sendingDue;
    PlaybackState state;

    // The next loop pass, made ready while there is time so that the loop wraps without rebuilding.
    struct NextPass {
        bool prepared = false;
        std::int32_t pass = 0;
        std::vector<ScheduleEntry> schedule;
        std::size_t next = 0;
        double loopStartTime = 0.0;
        bool restored = false;
    } nextPass;

    void setOrigin(std::int64_t tick, Clock::time_point now)
    {
        // With a base of 0, starting at a tick whose time is 2000 ms puts the origin two seconds
        // before now, so that this tick is due at once.
        origin = now + microsecondsOf(timing.base) - microsecondsOf(tempoMap.time(tick));
        publishOrigin();
    }

    void publishOrigin()
    {
        player.originNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(origin.time_since_epoch()).count());
    }

    Clock::time_point deadlineOf(double time) const { return origin + microsecondsOf(time + timing.base); }

    std::int64_t positionAt(Clock::time_point now) const
    {
        const double elapsed =
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - origin).count()) / 1e6 - timing.base;
        // An instant before the origin counts as time 0, and one past the end as the sequence's
        // length, so the position stays within the sequence.
        const std::int64_t tick = std::clamp<std::int64_t>(tempoMap.tickAt(std::max(0.0, elapsed)), 0,
                                                           std::max<std::int64_t>(sequence.length, 0));
        // Just after a start, a jump or a loop wrap the clock may still read a little before the
        // target tick; the floor keeps the position from stepping back behind it.
        return std::max(tick, floorTick);
    }

    // The device only the clicks use, opened when they first sound. One that cannot be opened leaves them silent
    // while the music plays on, and is tried again the next time the metronome is switched on.
    void openClicks()
    {
        if (clicksOnlySlot < 0)
            return;
        auto& output = player.outputs[std::size_t(clicksOnlySlot)];
        // Already open, so switching the metronome off and on again costs nothing and keeps the
        // same connection.
        if (output != nullptr)
            return;
        std::int32_t error = 0;
        output = OutputConnection::acquire(ports[std::size_t(clicksOnlySlot)], error, bank);
        if (output == nullptr) {
            const std::lock_guard<std::mutex> lock(player.mutex);
            // A failure that left no status still gets a text, that of unknownEndpoint.
            player.clicksErrorText = mac::errorText(error != 0 ? error : mac::unknownEndpoint);
        }
    }

    void takeSequence(PlaybackSequence&& taken)
    {
        sequence = std::move(taken);
        // The map must change along with the sequence; every tick converted through the old one
        // would come out at the wrong time.
        tempoMap = TempoMap(sequence.tempos);
    }

    void rebuildLoop()
    {
        // A pass prepared from an earlier sequence holds indices into that sequence's events, so
        // it is discarded even when looping is now off.
        nextPass.prepared = false;
        if (!sequence.loopEnabled)
            return;
        // The controllers in force at the loop start are kept so that each wrap can undo what the
        // end of the loop changed. The chase reads the current sequence and metronome setting, so
        // both must be in place before.
        ChaseResult loopStart = chase(sequence, sequence.loopStart, state.metronome());
        state.setLoopStartState(std::move(loopStart.controllers), std::move(loopStart.tracks));
        prepareNextPass();
    }

    void prepareNextPass()
    {
        const std::int32_t pass = sequence.loopPasses + 1;
        const TempoMap passTempo(sequence.trainerEnabled ? trainerTempos(sequence, pass) : sequence.tempos);
        // Measured in the next pass's own tempo, which the trainer may have changed; entry times
        // of that schedule can only be compared with this value, not with the current pass's
        // times.
        nextPass.loopStartTime = passTempo.time(sequence.loopStart);
        nextPass.schedule = buildSchedule(sequence, passTempo, sequence.loopStart, timing);
        nextPass.next = 0;
        nextPass.pass = pass;
        nextPass.prepared = true;
        nextPass.restored = false;
    }

    // The pass number guards against a preparation made for another pass than the one that follows
    // now.
    bool nextPassPrepared() const { return nextPass.prepared && nextPass.pass == sequence.loopPasses + 1; }
    bool nextPassReady() const { return nextPassPrepared() && nextPass.next < nextPass.schedule.size(); }

    void playEntry(const ScheduleEntry& entry, std::int32_t pass)
    {
        // Entries refer to events by index, so a schedule is valid only with the sequence it was
        // built from. Replacing the sequence means rebuilding the schedule before the next entry
        // is played.
        state.play(sequence.events[entry.event], pass, sequence.loopEnabled, sequence.loopStart);
    }

    // Callers make sure that an entry is left, since the first one is read unchecked. Lateness is
    // taken before sending, so the time the sends take does not count.
    void dispatch(Clock::time_point deadline)
    {
        sendingDue = deadline;
        const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - deadline).count();
        const std::int64_t lateness = std::max<std::int64_t>(0, late);
        player.dispatchCount.fetch_add(1);
        player.latenessTotalUs.fetch_add(lateness);
        std::int64_t largest = player.latenessMaxUs.load();
        // A failed exchange reloads the largest value, and the weak form may fail without cause,
        // so the test repeats until the value is stored or no longer the largest.
        while (lateness > largest && !player.latenessMaxUs.compare_exchange_weak(largest, lateness)) {
        }
        const double time = schedule[next].time;
        for (int count = 0; count < batchLimit && next < schedule.size() && schedule[next].time == time; ++count) {
            playEntry(schedule[next], sequence.loopPasses);
            ++next;
            if (state.failed())
                break;
        }
    }

    void playNextPassEarly(Clock::time_point deadline)
    {
        sendingDue = deadline;
        // The loop start's controllers go out once, before the first early entry, so that its
        // notes do not sound with the settings of the loop's end. The flag also tells restartLoop
        // not to send them again.
        if (!nextPass.restored) {
            state.restoreLoopStart();
            nextPass.restored = true;
        }
        const double time = nextPass.schedule[nextPass.next].time;
        for (int count = 0; count < batchLimit && nextPass.next < nextPass.schedule.size() &&
                            nextPass.schedule[nextPass.next].time == time;
             ++count) {
            // Played under the next pass's number while the current pass still runs; that is how
            // endPassNotes can tell these notes from those it has to end.
            playEntry(nextPass.schedule[nextPass.next], nextPass.pass);
            ++nextPass.next;
            if (state.failed())
                break;
        }
    }

    // Entered with the mutex held and left with it released. The loop end's time comes from the
    // caller because it belongs to the ending pass's tempo map, which is replaced here.
    void restartLoop(std::unique_lock<std::mutex>& lock, double loopEndTime)
    {
        sendingDue = deadlineOf(loopEndTime);
        const std::int32_t pass = sequence.loopPasses;
        lock.unlock();
        // Must come before the pass count goes up, as it ends the notes of the pass now closing.
        state.endPassNotes(pass);
        sequence.loopPasses += 1;
        sequence.tempos = sequence.trainerEnabled ? trainerTempos(sequence, sequence.loopPasses) : sequence.baseTempos;
        tempoMap = TempoMap(sequence.tempos);
        player.passes_.store(sequence.loopPasses);
        const bool prepared = nextPass.prepared && nextPass.pass == sequence.loopPasses;
        if (!(prepared && nextPass.restored))
            state.restoreLoopStart();
        if (prepared) {
            schedule = std::move(nextPass.schedule);
            // Continues behind the entries already sent early: with three played before the wrap,
            // the new pass begins at index 3 and strikes none of them twice.
            next = nextPass.next;
        } else {
            // Reached when the thread found no time to prepare, for instance in a loop shorter
            // than the preparation margin.
            schedule = buildSchedule(sequence, tempoMap, sequence.loopStart, timing);
            next = 0;
        }
        const double loopStartTime = tempoMap.time(sequence.loopStart);
        // What is due on the loop start itself goes out at once instead of after another turn of
        // the main loop; the tiny tolerance absorbs rounding in the times.
        while (next < schedule.size() && schedule[next].time <= loopStartTime + 0.000001 && !state.failed()) {
            playEntry(schedule[next], sequence.loopPasses);
            ++next;
        }
        // For a loop from 2000 to 8000 ms the origin moves on by 6000 ms, so the new 2000 falls on
        // the instant the old 8000 was due. As the current clock is not read, a late wake-up does
        // not add up over the passes.
        origin += microsecondsOf(loopEndTime) - microsecondsOf(loopStartTime);
        publishOrigin();
        player.playedTick_.store(sequence.loopStart);
        // The floor has to come down with the wrap; after a seek into the middle of the loop the
        // old one would hold the position there.
        floorTick = sequence.loopStart;
        nextPass.prepared = false;
        nextPass.schedule.clear();
    }

    // A replacement or a seek: the state at the target is chased and the run goes on from there.
    void jump(std::unique_lock<std::mutex>& lock, std::int64_t position)
    {
        const bool seek = player.seekPending;
        std::optional<PlaybackSequence> replacement = std::move(player.pendingSequence);
        // Moving out of an optional leaves it engaged, so without the reset the main loop would
        // jump again at its next turn.
        player.pendingSequence.reset();
        player.pendingUpdate.reset();
        // A seek names its own target; a replacement alone goes on from the position reached.
        const std::int64_t target = seek ? player.seekTick : position;
        player.seekPending = false;
        lock.unlock();
        if (replacement) {
            // Moves the new events to the slots this run really plays through, before anything is
            // chased or scheduled from them.
            mergeEqualPorts(*replacement, ports);
            takeSequence(std::move(*replacement));
        }
        const std::int64_t tick = std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(sequence.length, 0));
        state.jump(chase(sequence, tick, state.metronome()), seek);
        schedule = buildSchedule(sequence, tempoMap, tick, timing);
        next = 0;
        rebuildLoop();
        state.setHeldPasses(sequence.loopPasses);
        // The clock is read last, so that the time spent on the chase and the schedules does not
        // make the first entries late.
        setOrigin(tick, Clock::now());
        player.playedTick_.store(tick);
        floorTick = tick;
    }

    // An update of the transport options: the new sequence goes on from the position reached; nothing is sent.
    void takeInPlace(std::unique_lock<std::mutex>& lock, std::int64_t position)
    {
        PlaybackSequence update = std::move(*player.pendingUpdate);
        player.pendingUpdate.reset();
        lock.unlock();
        mergeEqualPorts(update, ports);
        const std::int64_t tick = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(update.length, 0));
        if (!hasMetronome(update))
            state.dropClicks();
        // With the position at 5000 and a loop end of 4800 the loop would wrap at once; it is
        // switched off and the music plays on.
        if (update.loopEnabled && update.loopEnd <= tick)
            update.loopEnabled = false;
        takeSequence(std::move(update));
        schedule = buildSchedule(sequence, tempoMap, 0, timing);
        const double time = tempoMap.time(tick);
        // Entries up to and including the current time count as played: for times 0, 500, 500,
        // 1000 and a position at 500, next becomes 3. The search relies on the schedule being
        // sorted by time.
        next = std::size_t(std::upper_bound(schedule.begin(), schedule.end(), time,
                                            [](double value, const ScheduleEntry& entry) { return value < entry.time; }) -
                           schedule.begin());
        rebuildLoop();
        state.setHeldPasses(sequence.loopPasses);
        setOrigin(tick, Clock::now());
        player.playedTick_.store(tick);
        floorTick = tick;
    }

    // Waits until the instant; false when a stop came first.
    bool waitUntil(Clock::time_point instant)
    {
        std::unique_lock<std::mutex> lock(player.mutex);
        // The wait returns its condition, so the result is true when the instant came without a
        // stop. Other changes do not end it; they stay pending for the main loop.
        return !player.wake.wait_until(lock, instant, [this] { return player.stopRequested; });
    }

    // Clicks the count-in and returns the instant the music is due after it, so that the first beat comes on the
    // count's beat however late the last wait woke; none without a count-in or when a stop cut it short.
    std::optional<Clock::time_point> countIn(std::int64_t start)
    {
        if (sequence.countInBeats <= 0)
            return std::nullopt;
        // The last listed tempo at or before the start wins, which relies on the list being in
        // tick order; 120 serves when there is none. The lower bound of 1 keeps the division below
        // from meeting zero.
        std::int32_t bpm = 120;
        for (const PlaybackTempo& tempo : sequence.tempos)
            if (tempo.tick <= start)
                bpm = tempo.bpm;
        bpm = std::max(1, bpm);
        // There are 960 ticks to a quarter note, so a beat of 960 ticks at 120 bpm lasts 500 ms.
        const double beat = double(sequence.countInBeatTicks) * 60000.0 / (double(bpm) * 960.0);
        // Skipped ticks shorten the count: four beats of 960 ticks with 480 skipped leave 3.5
        // beats, 1750 ms at 500 ms each when the base is 0.
        const double beats = double(sequence.countInBeats) -
                             double(sequence.countInSkipTicks) / double(std::max(1, sequence.countInBeatTicks));
        const double total = std::max(0.0, std::max(0.0, beat * beats) - timing.base);
        int slot = 0;
        while (slot < 4 && ports[std::size_t(slot)] < 0)
            ++slot;
        // Without any device slot 0 keeps the index valid; the count still takes its time,
        // unheard.
        if (slot == 4)
            slot = 0;
        // A quarter of the beat but at most 60 ms: a 500 ms beat gives 60, a 200 ms beat gives 50.
        const double clickLength = std::min(beat / 4.0, 60.0);
        const Clock::time_point start0 = Clock::now();
        for (int i = 0; double(i) * beat < total && i < sequence.countInBeats; ++i) {
            // Every click is placed from the common start, not from the previous one, so late
            // wake-ups do not accumulate.
            const Clock::time_point clickOn = start0 + microsecondsOf(double(i) * beat);
            if (!waitUntil(clickOn))
                return std::nullopt;
            const int note = (i == 0 ? sequence.clickAccentNote : sequence.clickNote) & 0x7F;
            const int velocity = (i == 0 ? sequence.clickAccentVelocity : sequence.clickVelocity) & 0x7F;
            // Slot in the top byte, then velocity, note and the status: 0x99 is a note-on on MIDI
            // channel 10, the percussion channel.
            const std::uint32_t on = (std::uint32_t(slot) << 24) | 0x99u | (std::uint32_t(note) << 8) |
                                     (std::uint32_t(velocity) << 16);
            sendingDue = clickOn;
            state.emitMessage(on, -2);
            const Clock::time_point clickOff = start0 + microsecondsOf(std::min(double(i) * beat + clickLength, total));
            const bool stopped = !waitUntil(clickOff);
            // The click ends even when a stop cuts the count-in short.
            sendingDue = stopped ? std::nullopt : std::optional<Clock::time_point>(clickOff);
            state.emitMessage(noteOffOf(on), -2);
            sendingDue.reset();
            if (stopped)
                return std::nullopt;
        }
        const Clock::time_point end = start0 + microsecondsOf(total);
        if (!waitUntil(end))
            return std::nullopt;
        return end;
    }

    // Each turn works out the next due time, takes the mutex, publishes the position, and then
    // does one thing: takes a change, waits, or sends. A stop comes first, then the metronome,
    // controllers, audibility, a jump and an in-place update. Every path back to the top must have
    // released the mutex, as locking it again while held would throw.
    void mainLoop()
    {
        std::unique_lock<std::mutex> lock(player.mutex, std::defer_lock);
        const auto pending = [this] { return player.stopRequested || player.updatePending(); };
        for (;;) {
            sendingDue.reset();
            if (state.failed())
                break;
            const bool loopOn = sequence.loopEnabled;
            // Once the schedule is used up the end of the sequence is the next deadline, so
            // trailing silence is played out too.
            double nextTime = next < schedule.size() ? schedule[next].time : tempoMap.time(sequence.length);
            double loopEndTime = 0.0;
            double preTime = std::numeric_limits<double>::infinity();
            if (loopOn) {
                loopEndTime = tempoMap.time(sequence.loopEnd);
                nextTime = std::min(nextTime, loopEndTime);
                if (nextPassReady()) {
                    // Translates the entry into the current pass's time: an entry at 1980 with a
                    // loop start of 2000 and a loop end of 8000 is due at 7980, 20 ms before the
                    // wrap.
                    preTime = loopEndTime + (nextPass.schedule[nextPass.next].time - nextPass.loopStartTime);
                    if (preTime < loopEndTime)
                        nextTime = std::min(nextTime, preTime);
                }
            }
            lock.lock();
            const Clock::time_point now = Clock::now();
            const std::int64_t position = positionAt(now);
            // While a seek waits, the position already shows its target; storing the old place
            // would make it jump back for a moment.
            if (!player.seekPending)
                player.playedTick_.store(position);
            if (player.stopRequested)
                break;
            if (player.pendingMetronome) {
                const bool on = *player.pendingMetronome;
                player.pendingMetronome.reset();
                lock.unlock();
                if (on)
                    openClicks();
                state.setMetronome(on);
                player.metronomeUpdates.fetch_add(1);
                continue;
            }
            if (!player.pendingControllers.empty()) {
                const auto controllers = std::move(player.pendingControllers);
                player.pendingControllers.clear();
                lock.unlock();
                std::vector<LiveController> live;
                // The slot is mapped as the sequence's events were, so that the live value meets
                // the channel those events really use.
                for (const auto& [key, message] : controllers)
                    live.push_back({key.first, mergedMessage(message, ports)});
                state.setControllers(live);
                player.controllerUpdates.fetch_add(1);
                continue;
            }
            if (player.pendingAudibility) {
                std::vector<bool> flags = std::move(*player.pendingAudibility);
                player.pendingAudibility.reset();
                player.audibilityUpdates.fetch_add(1);
                lock.unlock();
                state.setAudibility(std::move(flags));
                continue;
            }
            if (player.pendingSequence || player.seekPending) {
                jump(lock, position);
                continue;
            }
            if (player.pendingUpdate) {
                takeInPlace(lock, position);
                continue;
            }
            const Clock::time_point deadline = deadlineOf(nextTime);
            if (now < deadline) {
                // Building a schedule takes time, so it is done unlocked and only when the next
                // deadline is far enough away not to be missed.
                if (loopOn && !nextPassPrepared() && deadline - now > preparationMargin) {
                    lock.unlock();
                    prepareNextPass();
                    continue;
                }
                // With nothing due for 200 ms the thread still wakes every 5 ms to refresh the
                // position, and sooner when a change arrives.
                player.wake.wait_until(lock, std::min(now + longestWait, deadline), pending);
                lock.unlock();
                continue;
            }
            if (!loopOn) {
                if (next < schedule.size()) {
                    lock.unlock();
                    dispatch(deadline);
                    continue;
                }
                player.playedTick_.store(sequence.length);
                if (!player.persistent)
                    break;
                // A persistent player rests here without a timeout, its outputs open, until the
                // window hands it something.
                player.wake.wait(lock, pending);
                lock.unlock();
                continue;
            }
            const double thisNext =
                next < schedule.size() ? schedule[next].time : std::numeric_limits<double>::infinity();
            // An entry of the next pass goes ahead of the current pass's own when it is due
            // earlier or at the same time.
            if (nextPassReady() && preTime < loopEndTime && preTime <= thisNext) {
                lock.unlock();
                playNextPassEarly(deadline);
                continue;
            }
            // The position is tested as well as the clock, so a seek behind the loop end wraps
            // too. What the schedule still holds from there on is dropped with it.
            if (position >= sequence.loopEnd || now >= deadlineOf(loopEndTime)) {
                restartLoop(lock, loopEndTime);
                continue;
            }
            lock.unlock();
            if (next < schedule.size())
                dispatch(deadline);
        }
        // A stop or the end of the sequence leaves the loop with the mutex held, while the final
        // note-offs need it free.
        if (lock.owns_lock())
            lock.unlock();
        sendingDue.reset();
    }

    void resetOutputs()
    {
        std::set<OutputConnection*> done;
        // Several slots can share one connection; the set makes sure that each is reset once.
        for (const auto& output : player.outputs)
            if (output != nullptr && done.insert(output.get()).second)
                output->output.reset();
    }
};

void Player::run(PlaybackSequence sequence, std::array<int, 4> runPorts, std::int64_t start,
                 std::array<int, 4> delays, bool metronome, int clicksOnlySlot, std::string bank)
{
    // Sleeps of this thread end when their deadline comes, not up to the kernel's default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Nothing may leave the thread: a failure ends the run with its text for the window to show.
    try {
        for (std::size_t k = 0; k < 4; ++k) {
            outputs[k].reset();
            // The clicks-only slot stays empty here, so a device missing for the clicks cannot end
            // the run; openClicks handles it.
            if (runPorts[k] < 0 || int(k) == clicksOnlySlot)
                continue;
            std::int32_t error = 0;
            outputs[k] = OutputConnection::acquire(runPorts[k], error, bank);
            if (outputs[k] == nullptr) {
                {
                    // The text is stored before the running flag drops, so whoever sees the player
                    // stopped finds the reason.
                    const std::lock_guard<std::mutex> lock(mutex);
                    errorText = mac::errorText(error != 0 ? error : mac::unknownEndpoint);
                }
                running_.store(false);
                return;
            }
        }
        mergeEqualPorts(sequence, runPorts);
        Run run(*this, std::move(sequence), runPorts, delays, metronome, clicksOnlySlot, std::move(bank));
        // The map has to be filled first, because the schedule below is built with it.
        run.tempoMap = TempoMap(run.sequence.tempos);
        run.rebuildLoop();
        run.schedule = buildSchedule(run.sequence, run.tempoMap, start, run.timing);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // The start position is handled right here, so the seek set by play is cleared. One
            // that arrives later, during the count-in, stays pending and is taken in the main
            // loop's first turn.
            seekPending = false;
        }
        if (metronome || run.sequence.countInBeats > 0)
            run.openClicks();
        const std::optional<Clock::time_point> counted = run.countIn(start);
        const Clock::time_point now = counted.value_or(Clock::now());
        playedTick_.store(start);
        run.floorTick = start;
        // Nothing precedes tick 0, so only a later start needs the state rebuilt from the events
        // before it.
        if (start > 0)
            run.state.start(chase(run.sequence, start, metronome), run.sequence.loopEnabled, run.sequence.loopPasses);
        run.setOrigin(start, now);
        run.mainLoop();
        if (!run.state.failed() && run.sequence.tailMs > 0) {
            std::unique_lock<std::mutex> lock(mutex);
            // Lets the last sounds ring out before the notes are ended; a stop already requested
            // ends the wait at once.
            wake.wait_for(lock, std::chrono::milliseconds(run.sequence.tailMs), [this] { return stopRequested; });
        }
        if (!run.state.failed())
            run.state.endAllNotes();
        run.resetOutputs();
    } catch (const std::exception& error) {
        // Unwinding has released any lock the main loop held, so the mutex can be taken here.
        const std::lock_guard<std::mutex> lock(mutex);
        errorText = error.what();
    } catch (...) {
        const std::lock_guard<std::mutex> lock(mutex);
        errorText = "Playback stopped by an unexpected failure.";
    }
    running_.store(false);
}

}
