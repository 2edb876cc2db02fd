/*
 * Turns sequence events into the messages an output receives, while tracking what each track holds
 * and what really sounds. A chase gathers the notes and controllers in force at a tick, and a
 * start or jump brings the output to that state before events are played one by one. Messages pass
 * through one filter that applies live values, muting and the sharing of keys between tracks, and
 * then through one sender that remembers what went out. Held notes are kept apart from sounding
 * ones, so a muted note can still come in when its track is unmuted.
 */
#include "playback/player/playback_state.h"

#include "playback/player/note_keys.h"

#include <set>

namespace tesk::midi {

namespace {

constexpr int resetAllControllers = 121;
constexpr int dataEntryMsb = 6;
constexpr int dataEntryLsb = 38;
constexpr int parameterMsb = 101; // registered parameter number; 0 and 0 select the pitch-bend range
constexpr int parameterLsb = 100;

// The state key a sent or chased controller, program or pitch bend is remembered under; none for other messages.
std::optional<std::uint32_t> controllerKey(std::uint32_t message)
{
    const int status = statusOf(message);
    switch (status & 0xF0) {
    case 0xB0:
        return stateKey(slotOf(message), data1Of(message), status);
    case 0xC0:
    case 0xE0:
        return stateKey(slotOf(message), 0, status);
    default:
        return std::nullopt;
    }
}

bool isResetAllControllers(std::uint32_t message)
{
    return isControlChange(message) && data1Of(message) == resetAllControllers;
}

// The key of a live value: a track's holds on every channel its events play, a value without a track on its own.
std::uint32_t liveKey(std::uint32_t message, std::int32_t track)
{
    // For a track the channel bits are cleared: controller 7 on 0xB3 is filed under 0x07B0, so the
    // value is found again when the track plays on another channel.
    return track >= 0 ? overrideKey(message) & ~0x0Fu : overrideKey(message);
}

std::uint32_t onChannel(std::uint32_t message, int channel)
{
    return (message & ~0x0Fu) | std::uint32_t(channel & 0x0F);
}

}

// Later events overwrite earlier ones, so the events must be in playing order. Note-offs count up
// to and including the tick, note-ons and controllers only before it: a note from 0 to 960 is held
// at 959 but not at 960, and whatever starts at the tick itself is not collected.
ChaseResult chase(const PlaybackSequence& sequence, std::int64_t tick, bool metronome)
{
    ChaseResult result;
    for (const PlaybackEvent& event : sequence.events) {
        if (event.tick > tick || (event.track == -2 && !metronome))
            continue;
        const std::uint32_t message = event.message;
        if (isNoteOff(message)) {
            result.held.erase({event.track, noteKey(message)});
        } else if (isNoteOn(message)) {
            if (event.tick < tick)
                result.held[{event.track, noteKey(message)}] = message;
        } else if (event.tick < tick) {
            if (const auto key = controllerKey(message)) {
                result.controllers[*key] = message;
                // Remembered so that the controller is sent on behalf of the track that set it,
                // and that track's live value can replace it.
                result.tracks[*key] = event.track;
            }
        }
    }
    return result;
}

PlaybackState::PlaybackState(Sender sender, FailureReport failureReport)
    : sender(std::move(sender)), failureReport(std::move(failureReport))
{
}

bool PlaybackState::audible(std::int32_t track) const
{
    // Negative tracks, and tracks the flags do not reach, are audible; with no flags set every
    // track sounds.
    return track < 0 || std::size_t(track) >= audibility.size() || audibility[std::size_t(track)];
}

std::optional<std::uint32_t> PlaybackState::overrideOf(std::uint32_t message, std::int32_t track) const
{
    // A track's own live value wins over one set for the bare channel.
    if (track >= 0)
        if (const auto found = overrides.find({track, liveKey(message, track)}); found != overrides.end())
            return found->second;
    if (const auto found = overrides.find({-1, liveKey(message, -1)}); found != overrides.end())
        return found->second;
    return std::nullopt;
}

// The record of sent messages changes only after the sender reports 0. With no status, or an
// error, the old entry stays, so later comparisons against it do not take an undelivered value for
// one in force.
void PlaybackState::sendToOutput(std::uint32_t message, std::int32_t track)
{
    const std::optional<std::int32_t> status = sender(slotOf(message), message);
    if (!status)
        return;
    if (*status != 0) {
        failure = true;
        if (failureReport)
            failureReport(*status);
        return;
    }
    const int slot = slotOf(message);
    const int status_ = statusOf(message);
    if (isNoteOn(message))
        lastSent[stateKey(slot, data1Of(message) & 0x7F, status_)] = message;
    else if (isNoteOff(message))
        lastSent.erase(stateKey(slot, data1Of(message) & 0x7F, 0x90 | (status_ & 0x0F)));
    else if (const auto key = controllerKey(message)) {
        lastSent[*key] = message;
        if (isControlChange(message))
            lastSentTracks[*key] = track;
    }
}

void PlaybackState::emitMessage(std::uint32_t message, std::int32_t track)
{
    // A live value replaces the value alone: the message keeps the channel its event plays on.
    if (isControlChange(message))
        if (const auto live = overrideOf(message, track))
            message = (message & ~0x00FF0000u) | (*live & 0x00FF0000u);
    if (isNoteOn(message)) {
        // Nothing is recorded as sounding for a muted track, so its later note-off is dropped as
        // well.
        if (!audible(track))
            return;
        const std::uint32_t key = noteKey(message);
        const auto [entry, inserted] = sounding.insert_or_assign({track, key}, message);
        int& tracks = soundingTracks[key];
        // The count is of tracks, not strikes: a track that strikes a key it already sounds does
        // not raise it.
        if (inserted)
            ++tracks;
        // Tracks sharing a channel share its keys: a strike of a key another track still sounds ends that sound
        // first, so the new note is heard, unless both strike it at once; the key is released when the last of the
        // tracks ends its note.
        if (tracks > 1) {
            if (unisonStrike)
                return;
            sendToOutput(noteOffOf(message), track);
        }
        sendToOutput(message, track);
        return;
    }
    if (isNoteOff(message)) {
        const std::uint32_t key = noteKey(message);
        const auto entry = sounding.find({track, key});
        // A track that does not sound the key may not release it, or it would cut off another
        // track's note.
        if (entry == sounding.end())
            return;
        sounding.erase(entry);
        const auto count = soundingTracks.find(key);
        // With two tracks on one key, the first note-off takes the count from 2 to 1 and sends
        // nothing; the second takes it to 0 and releases the key.
        if (count != soundingTracks.end() && --count->second > 0)
            return;
        if (count != soundingTracks.end())
            soundingTracks.erase(count);
        sendToOutput(message, track);
        return;
    }
    sendToOutput(message, track);
}

void PlaybackState::sendControllers(const ControllerState& controllers, const ControllerTracks& tracks)
{
    const auto trackOf = [&](std::uint32_t key) {
        const auto found = tracks.find(key);
        return found != tracks.end() ? found->second : -1;
    };
    // Resets go out in a pass of their own because key order would put controller 121 after lower
    // ones such as 7, and the reset could then undo values just sent.
    for (const auto& [key, message] : controllers)
        if (isResetAllControllers(message))
            emitMessage(message, trackOf(key));
    // A data entry sets whichever parameter is selected when it arrives, and the sequence leaves no parameter
    // selected after each pitch-bend range it sets, so the range is selected before its value goes out (after the
    // resets, which clear the selection). The selection in force follows in key order; where none is chased, none
    // is left selected.
    std::set<std::uint32_t> selected;
    for (const auto& [key, message] : controllers) {
        if (isResetAllControllers(message))
            continue;
        const int controller = stateKeyController(key);
        const std::uint32_t channel = (std::uint32_t(stateKeySlot(key)) << 24) | std::uint32_t(stateKeyStatus(key));
        // The insert succeeds once per slot and channel, so a fine value (38) following a coarse
        // one (6) does not select the range again. A chased 6 with value 12 goes out as 101 = 0,
        // 100 = 0, 6 = 12, then 101 and 100 = 127 where no selection was chased.
        if ((controller == dataEntryMsb || controller == dataEntryLsb) && selected.insert(channel).second) {
            emitMessage(channel | (std::uint32_t(parameterMsb) << 8), -1);
            emitMessage(channel | (std::uint32_t(parameterLsb) << 8), -1);
        }
        emitMessage(message, trackOf(key));
    }
    for (const std::uint32_t channel : selected)
        for (const int parameter : {parameterMsb, parameterLsb})
            if (controllers.count(stateKey(slotOf(channel), parameter, statusOf(channel))) == 0)
                emitMessage(channel | (std::uint32_t(parameter) << 8) | (0x7Fu << 16), -1);
}

void PlaybackState::play(const PlaybackEvent& event, std::int32_t pass, bool loopOn, std::int64_t loopStart)
{
    const std::uint32_t message = event.message;
    const std::int32_t track = event.track;
    if (track == -2 && !metronomeOn)
        return;
    if (isNoteOn(message)) {
        const std::pair<std::int32_t, std::uint32_t> key{track, noteKey(message)};
        const auto earlier = held.find(key);
        // The note still rings from an earlier pass. It is ended here because its own note-off, if
        // it comes later, is ignored once the key belongs to the new pass.
        if (earlier != held.end() && earlier->second.pass < pass && sounding.count(key) > 0)
            emitMessage(noteOffOf(message), track);
        held[key] = {message, pass};
        const std::pair<std::int32_t, std::int64_t> strike{pass, event.tick};
        const auto [last, first] = lastStrike.try_emplace(key.second, strike);
        // Strikes of one key in the same pass at the same tick are a unison, whichever tracks they
        // come from. The flag holds for the one emitMessage call below and is then cleared.
        unisonStrike = !first && last->second == strike;
        last->second = strike;
        emitMessage(message, track);
        unisonStrike = false;
        return;
    }
    if (isNoteOff(message)) {
        const auto owner = held.find({track, noteKey(message)});
        if (owner != held.end()) {
            // A note-off from pass 0 must not end the note that pass 1 has struck on the same key.
            if (owner->second.pass > pass)
                return;
            held.erase(owner);
        }
        emitMessage(message, track);
        return;
    }
    // When the loop comes round, controllers and programs at its first tick are sent only if they
    // differ from what was last sent. A reset is left out entirely, since it would clear values
    // that are then skipped as unchanged. Pitch bends are always sent.
    if (pass > 0 && loopOn && event.tick == loopStart && (isControlChange(message) || (message & 0xF0) == 0xC0)) {
        if (isResetAllControllers(message))
            return;
        const auto key = controllerKey(message);
        if (key) {
            const auto last = lastSent.find(*key);
            if (last != lastSent.end() && last->second == message)
                return;
        }
    }
    emitMessage(message, track);
}

void PlaybackState::start(ChaseResult&& state, bool loopOn, std::int32_t pass)
{
    sendControllers(state.controllers, state.tracks);
    held.clear();
    lastStrike.clear();
    // With the loop on, only the controllers are set up; notes already under way at the start tick
    // are not struck.
    if (loopOn)
        return;
    for (const auto& [key, message] : state.held) {
        emitMessage(message, key.first);
        // Held even when the track is muted, so that unmuting can bring the note in.
        held[key] = {message, pass};
    }
}

void PlaybackState::endNotes(const std::function<bool(std::int32_t track, std::uint32_t key)>& ends)
{
    // Collected first, because emitMessage erases from the sounding notes and would upset the loop
    // over them.
    std::vector<std::pair<std::int32_t, std::uint32_t>> ending;
    for (const auto& [key, message] : sounding)
        if (ends(key.first, key.second))
            ending.emplace_back(key.first, message);
    for (const auto& [track, message] : ending)
        emitMessage(noteOffOf(message), track);
}

// Notes end before controllers change, and new notes start after, so each is heard under its own
// settings. Without a seek, a note that both sounds now and is held at the target rings on; a seek
// ends them all and strikes the target's notes afresh.
void PlaybackState::jump(ChaseResult&& state, bool seek)
{
    const HeldNotes& target = state.held;
    endNotes([&](std::int32_t track, std::uint32_t key) {
        return seek || target.empty() || target.count({track, key}) == 0 || !audible(track);
    });
    std::vector<std::uint32_t> centres;
    for (const auto& [key, message] : lastSent)
        if ((stateKeyStatus(key) & 0xF0) == 0xE0 && state.controllers.count(key) == 0)
            centres.push_back((std::uint32_t(stateKeySlot(key)) << 24) | std::uint32_t(stateKeyStatus(key)) |
                              (0x40u << 16));
    for (const std::uint32_t centre : centres)
        emitMessage(centre, -1);
    sendControllers(state.controllers, state.tracks);
    for (const auto& [key, message] : target)
        if (sounding.count(key) == 0)
            emitMessage(message, key.first);
    held.clear();
    lastStrike.clear();
    for (const auto& [key, message] : target)
        held[key] = {message, 0};
}

void PlaybackState::endPassNotes(std::int32_t pass)
{
    std::vector<std::pair<std::int32_t, std::uint32_t>> ending;
    for (const auto& [key, message] : sounding) {
        const auto owner = held.find(key);
        // Notes already struck by a later pass are spared; a sounding note with no holder is ended
        // too.
        if (owner != held.end() && owner->second.pass > pass)
            continue;
        ending.emplace_back(key.first, message);
    }
    for (const auto& [track, message] : ending) {
        emitMessage(noteOffOf(message), track);
        held.erase({track, noteKey(message)});
    }
}

void PlaybackState::setHeldPasses(std::int32_t pass)
{
    for (auto& [key, note] : held)
        note.pass = pass;
}

void PlaybackState::restoreLoopStart()
{
    ControllerState differing;
    for (const auto& [key, message] : loopStartState) {
        if (isResetAllControllers(message))
            continue;
        const auto last = lastSent.find(key);
        // Only values that have drifted since the loop start are sent again; resets are passed
        // over because they would clear the ones that still match.
        if (last == lastSent.end() || last->second != message)
            differing[key] = message;
    }
    sendControllers(differing, loopStartTracks);
}

void PlaybackState::setMetronome(bool on)
{
    // Must happen at the switch: once the metronome is off, play ignores click events, note-offs
    // included, and a sounding click would ring on.
    if (metronomeOn && !on)
        dropClicks();
    metronomeOn = on;
}

void PlaybackState::dropClicks()
{
    endNotes([](std::int32_t track, std::uint32_t) { return track == -2; });
    // Clicks count as audible, so one left among the held notes would be struck again by the next
    // setAudibility.
    std::erase_if(held, [](const auto& entry) { return entry.first.first == -2; });
}

void PlaybackState::endAllNotes()
{
    endNotes([](std::int32_t, std::uint32_t) { return true; });
    // Emptied so that a later change of audibility cannot revive a note that was stopped.
    held.clear();
}

void PlaybackState::setAudibility(std::vector<bool> flags)
{
    audibility = std::move(flags);
    endNotes([this](std::int32_t track, std::uint32_t) { return !audible(track); });
    // A note muted midway stays held until its note-off is played, so unmuting before then strikes
    // it again and unmuting after it stays silent.
    for (const auto& [key, note] : held)
        if (audible(key.first) && sounding.count(key) == 0)
            emitMessage(note.message, key.first);
}

void PlaybackState::setControllers(const std::vector<LiveController>& controllers)
{
    for (const LiveController& live : controllers) {
        const std::uint32_t message = live.message;
        if (!isControlChange(message))
            continue;
        // Stored even if nothing is sent now, so that emitMessage puts the value into later events
        // of the track or channel.
        overrides[{live.track, liveKey(message, live.track)}] = message;
        // Where the value sounds now. A track's reaches the channels it set this controller on last, a channel it
        // borrowed among them, but not one of its own that another track has borrowed meanwhile: that one takes
        // the value back when the track next sends its own there.
        const int own = statusOf(message) & 0x0F;
        for (int channel = 0; channel < 16; ++channel) {
            const std::uint32_t target = onChannel(message, channel);
            const auto setter = lastSentTracks.find(*controllerKey(target));
            const bool unset = setter == lastSentTracks.end() || setter->second < 0;
            // If track 2 last set this controller on channels 3 and 9, both get its new value. A
            // channel nobody has set, or set only without a track, is reached only if it is the
            // message's own.
            const bool reached = live.track < 0 ? channel == own
                                                : (!unset && setter->second == live.track) || (channel == own && unset);
            const auto last = lastSent.find(*controllerKey(target));
            if (reached && (last == lastSent.end() || last->second != target))
                emitMessage(target, live.track);
        }
    }
}

}
