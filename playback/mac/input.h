#pragma once
// One open MIDI input: an ALSA source (id n >= 0) read on a thread of ours, its bytes turned into packed channel
// messages that reach the callback on that thread. Closing joins the thread before the callback goes, so the
// callback never runs after close returns.
#include <cstdint>
#include <functional>
#include <memory>

namespace tesk::midi::mac {

class Input {
public:
    using Callback = std::function<void(std::uint32_t message)>;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Closes what was open, then opens the source; 0 on success, else the status and the input stays closed.
    std::int32_t open(std::int32_t source, Callback callback);
    void close();
    bool isOpen() const { return impl != nullptr; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}
