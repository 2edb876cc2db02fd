#pragma once
// What an open output sends into and an open input reads from: the synthesizer, an ALSA port or the recording
// backend stand behind these two small interfaces.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesk::midi::mac {

// A send the destination cannot take now: the output retries briefly before it calls it a failure.
inline constexpr std::int32_t sinkWouldBlock = 1;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Sends the packed message (low 24 bits): 0, sinkWouldBlock, or a failure status.
    virtual std::int32_t send(std::uint32_t message) = 0;
    // Sends a message its sender meant for the instant `due`, which a busy machine may have let pass. A sink that
    // sounds in real time sends it now; one that writes its sound into a file places it at that instant, so that the
    // file holds the music as it was scheduled however late the sender's thread woke.
    virtual std::int32_t sendDue(std::uint32_t message, std::chrono::steady_clock::time_point /*due*/)
    {
        return send(message);
    }
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Waits a short while for bytes and appends those that arrived; returns at once after interrupt().
    virtual void read(std::vector<std::uint8_t>& bytes) = 0;
    // Makes a waiting read, and every later one, return at once. Called from another thread.
    virtual void interrupt() = 0;
};

// The bytes of a packed channel message, data masked to 7 bits: two for program change and channel pressure,
// else three. Returns the count.
int messageBytes(std::uint32_t message, std::uint8_t bytes[3]);

}
