#pragma once
// A MIDI backend that keeps what is sent instead of sending it, for tests and benchmarks: chosen when the
// environment variable TESK_MIDI_BACKEND is "recording". It lists the synthesizer, two destinations and one
// source; every send is logged with its steady-clock time, the time it was due, device and message; a send or an open can be made to
// fail, a destination to stop reading; input bytes are fed from any thread.
// A second variable, TESK_SYNTH_AUDIO_FILE, has the synthesizer (device 0) write what it plays into that WAV file,
// each message placed at the moment it was due when its sender says so (a player's scheduled events), else at the
// moment it arrives; it works with either backend.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/mac/devices.h"
#include "playback/mac/midi_status.h"
#include "playback/mac/sinks.h"

namespace tesk::midi::recording {

inline constexpr const char* backendVariable = "TESK_MIDI_BACKEND";
inline constexpr const char* synthFileVariable = "TESK_SYNTH_AUDIO_FILE";

// Whether the environment chooses this backend now.
bool active();
// The WAV file the synthesizer writes to, empty when it plays on the sound card.
std::string synthesizerFile();

struct Sent {
    std::chrono::steady_clock::time_point time;
    // The instant its sender meant it for (see OutputSink::sendDue); its arrival when the sender named none.
    std::chrono::steady_clock::time_point due;
    std::int32_t device = 0;
    std::uint32_t message = 0; // the low 24 bits as sent
};

// A copy of the log.
std::vector<Sent> sent();
// Forgets the log, the open counts, requested failures and stalls.
void clear();
// The n-th send from now (1 for the next) returns the status instead of being logged.
void failSend(long long n, std::int32_t status = mac::messageSendError);
// The next open of the device returns the status.
void failOpen(std::int32_t device, std::int32_t status);
// Every open of the device returns the status, until clear(): a device that is not there.
void failEveryOpen(std::int32_t device, std::int32_t status);
// A stalled destination takes nothing: every send to it would block.
void setStalled(std::int32_t device, bool stalled);
// Opens of the device since clear(), and outputs of it open now.
int opens(std::int32_t device);
int openOutputs(std::int32_t device);
// Waits until the predicate holds over the log (checked at every send) or the time is up; the predicate's result.
bool waitFor(const std::function<bool(const std::vector<Sent>&)>& done, std::chrono::milliseconds timeout);
// Bytes arriving at a source; they reach every input open on it. Any thread.
void feedInput(std::int32_t source, const std::vector<std::uint8_t>& bytes);
// Inputs open now.
int openInputs();

// The layer's side.
std::vector<mac::DeviceEntry> outputList();
std::vector<mac::DeviceEntry> inputList();
std::unique_ptr<mac::OutputSink> openDestination(std::int32_t device, std::int32_t& status);
std::unique_ptr<mac::InputSource> openSource(std::int32_t source, std::int32_t& status);

}
