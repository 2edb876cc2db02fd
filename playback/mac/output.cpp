/*
 * Routes packed messages to one open sink, which is the synthesizer, an ALSA port or the recording
 * backend, chosen when the output is opened. Sends take a lock for their whole retry loop, so
 * messages from several threads reach the sink one at a time. Resetting goes through the same send
 * path and therefore needs no lock of its own.
 */
#include "playback/mac/output.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "playback/mac/alsa_sequencer.h"
#include "playback/mac/fluid_synthesizer.h"
#include "playback/mac/midi_status.h"
#include "playback/mac/recording_backend.h"
#include "playback/mac/sinks.h"

namespace tesk::midi::mac {

namespace {

// How long a send waits for a destination that does not take messages before it fails.
constexpr auto sendRetryBudget = std::chrono::milliseconds(20);

std::unique_ptr<OutputSink> openSink(std::int32_t id, const std::string& soundBank, std::int32_t& status)
{
    if (id < 0) {
        status = unknownEndpoint;
        return nullptr;
    }
    if (id == 0) {
        // A named file wins over the recording backend for id 0: the real synthesizer then plays
        // into it, and those sends do not appear in the recording log.
        const std::string file = recording::synthesizerFile();
        if (recording::active() && file.empty())
            return recording::openDestination(0, status);
        return fluid::openSynthesizer(soundBank, file, status);
    }
    if (recording::active())
        return recording::openDestination(id, status);
    const auto destinations = alsa::destinations();
    // Id 1 is index 0, so with two destinations id 3 gives index 2 and is refused.
    if (std::size_t(id - 1) >= destinations.size()) {
        status = unknownEndpoint;
        return nullptr;
    }
    return alsa::openDestination(destinations[std::size_t(id - 1)], status);
}

}

struct Output::Impl {
    std::unique_ptr<OutputSink> sink;
    std::mutex mutex;
};

Output::Output() = default;
Output::~Output() = default;

std::int32_t Output::open(std::int32_t id, const std::string& soundBank)
{
    std::int32_t status = 0;
    auto sink = openSink(id, soundBank, status);
    if (sink == nullptr)
        return status != 0 ? status : unknownEndpoint;
    // The old sink is released only here, after the new one has opened, which is what keeps it
    // usable when opening fails.
    auto fresh = std::make_unique<Impl>();
    fresh->sink = std::move(sink);
    impl = std::move(fresh);
    return 0;
}

std::int32_t Output::send(std::uint32_t message, std::optional<std::chrono::steady_clock::time_point> due)
{
    if (impl == nullptr)
        return invalidPort;
    const std::lock_guard<std::mutex> lock(impl->mutex);
    const auto giveUp = std::chrono::steady_clock::now() + sendRetryBudget;
    for (;;) {
        const std::int32_t status =
            due ? impl->sink->sendDue(message & 0xFFFFFFu, *due) : impl->sink->send(message & 0xFFFFFFu);
        if (status != sinkWouldBlock)
            return status;
        // Tested after an attempt, so even a send that waited long for the lock is tried at least
        // once.
        if (std::chrono::steady_clock::now() >= giveUp)
            return messageSendError;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Output::reset()
{
    if (impl == nullptr)
        return;
    // For channel 2 the messages are 0x78B2, 0x7BB2, 0x40B2 and 0x4000E2; the last has data bytes
    // 0 and 64, which make 64 << 7 = 8192, the centre of the bend range.
    for (std::uint32_t channel = 0; channel < 16; ++channel) {
        const std::uint32_t controller = 0xB0 | channel;
        // A destination that refuses the first of these refuses the rest too; waiting on each would hold up
        // the stop that resets it.
        for (const std::uint32_t message : {controller | (120u << 8), controller | (123u << 8), controller | (64u << 8),
                                            (0xE0 | channel) | (0x40u << 16)})
            if (send(message) != 0)
                return;
    }
}

}
