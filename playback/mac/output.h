#pragma once
// One open MIDI output: the built-in synthesizer (id 0) or an ALSA destination (id n >= 1), sending packed short
// messages. Sends never block for long: a destination that stops taking messages turns them into send errors
// after a brief retry, so a player's thread and its stop are never held up by a device.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tesk::midi::mac {

class OutputSink;

class Output {
public:
    Output();
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // 0 on success, when the new device replaces whatever was open; on failure the output stays as it was.
    // The sound bank is read for the synthesizer only; empty means the system's General MIDI bank.
    std::int32_t open(std::int32_t id, const std::string& soundBank);
    // The packed message's low 24 bits; invalidPort when closed. Safe from several threads. A message with the
    // instant it was due is placed there by a destination that writes a file (see OutputSink::sendDue).
    std::int32_t send(std::uint32_t message,
                      std::optional<std::chrono::steady_clock::time_point> due = std::nullopt);
    // All sound off, all notes off, sustain off and pitch bend centred on every channel; nothing when closed.
    void reset();
    bool isOpen() const { return impl != nullptr; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}
