#pragma once
// The recording MIDI backend for a test: chosen through the environment for the test's length, its log and
// failure requests cleared; the synthesizer's WAV file and the real devices chosen the same way; and small readers
// of what was sent.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playback/mac/recording_backend.h"
#include "tests/common/environment_scope.h"

namespace tesk::testing {

class RecordingBackendScope {
public:
    RecordingBackendScope() { midi::recording::clear(); }
    ~RecordingBackendScope() { midi::recording::clear(); }
    RecordingBackendScope(const RecordingBackendScope&) = delete;
    RecordingBackendScope& operator=(const RecordingBackendScope&) = delete;

private:
    EnvironmentScope backend_{midi::recording::backendVariable, "recording"};
    EnvironmentScope synthesizerFile_{midi::recording::synthFileVariable, std::nullopt};
};

// The built-in synthesizer writing what it plays into a WAV file instead of the sound card, for a scope.
class SynthesizerFileScope {
public:
    explicit SynthesizerFileScope(const std::string& wavPath)
        : synthesizerFile_(midi::recording::synthFileVariable, wavPath)
    {
    }

private:
    EnvironmentScope backend_{midi::recording::backendVariable, std::nullopt};
    EnvironmentScope synthesizerFile_;
};

// The real devices (the ALSA sequencer, the synthesizer on the sound card) for a scope.
class RealDevicesScope {
private:
    EnvironmentScope backend_{midi::recording::backendVariable, std::nullopt};
    EnvironmentScope synthesizerFile_{midi::recording::synthFileVariable, std::nullopt};
};

inline int statusByte(std::uint32_t message) { return int(message & 0xFF); }
inline int firstData(std::uint32_t message) { return int((message >> 8) & 0x7F); }
inline int secondData(std::uint32_t message) { return int((message >> 16) & 0x7F); }
inline bool noteOnMessage(std::uint32_t message) { return (message & 0xF0) == 0x90 && secondData(message) > 0; }
inline bool noteOffMessage(std::uint32_t message)
{
    return (message & 0xF0) == 0x80 || ((message & 0xF0) == 0x90 && secondData(message) == 0);
}

// The messages of the log, optionally only those of one device.
inline std::vector<std::uint32_t> sentMessages(int device = -1)
{
    std::vector<std::uint32_t> messages;
    for (const auto& sent : midi::recording::sent())
        if (device < 0 || sent.device == device)
            messages.push_back(sent.message);
    return messages;
}

// Waits for a count of logged messages that satisfy the predicate.
inline bool waitForMessages(const std::function<bool(std::uint32_t)>& matches, std::size_t count,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    return midi::recording::waitFor(
        [&](const std::vector<midi::recording::Sent>& log) {
            std::size_t found = 0;
            for (const auto& sent : log)
                if (matches(sent.message))
                    ++found;
            return found >= count;
        },
        timeout);
}

}
