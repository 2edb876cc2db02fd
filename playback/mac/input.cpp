#include "playback/mac/input.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "playback/mac/alsa_sequencer.h"
#include "playback/mac/byte_parser.h"
#include "playback/mac/midi_status.h"
#include "playback/mac/recording_backend.h"
#include "playback/mac/sinks.h"

namespace tesk::midi::mac {

struct Input::Impl {
    std::unique_ptr<InputSource> source;
    Callback callback;
    MidiByteParser parser;
    std::mutex mutex; // held while bytes are parsed and delivered
    std::atomic<bool> stopping{false};
    std::thread reader;

    void readUntilStopped()
    {
        std::vector<std::uint8_t> bytes;
        while (!stopping.load()) {
            bytes.clear();
            source->read(bytes);
            if (bytes.empty())
                continue;
            const std::lock_guard<std::mutex> lock(mutex);
            // A callback that throws must not end the program from a thread nobody watches: the message is lost.
            parser.feed(bytes.data(), bytes.size(), [this](std::uint32_t message) {
                try {
                    callback(message);
                } catch (...) {
                }
            });
        }
    }

    // The reader is stopped and joined before the source closes, and both before the callback and its parser go.
    ~Impl()
    {
        stopping.store(true);
        if (source != nullptr)
            source->interrupt();
        if (reader.joinable())
            reader.join();
        source.reset();
    }
};

Input::Input() = default;

Input::~Input()
{
    close();
}

void Input::close()
{
    impl.reset();
}

std::int32_t Input::open(std::int32_t source, Callback callback)
{
    close();
    if (source < 0)
        return unknownEndpoint;
    std::int32_t status = 0;
    std::unique_ptr<InputSource> opened;
    if (recording::active()) {
        opened = recording::openSource(source, status);
    } else {
        const auto sources = alsa::sources();
        if (std::size_t(source) >= sources.size())
            return unknownEndpoint;
        opened = alsa::openSource(sources[std::size_t(source)], status);
    }
    if (opened == nullptr)
        return status != 0 ? status : unknownEndpoint;
    auto fresh = std::make_unique<Impl>();
    fresh->source = std::move(opened);
    fresh->callback = std::move(callback);
    Impl* running = fresh.get();
    fresh->reader = std::thread([running] { running->readUntilStopped(); });
    impl = std::move(fresh);
    return 0;
}

}
