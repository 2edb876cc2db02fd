#pragma once
// The live MIDI input: the platform input delivers each message on its reader thread into a bounded queue, and
// the window's poll takes the whole queue at once on the GUI thread.
#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

#include "playback/mac/devices.h"
#include "playback/mac/input.h"

namespace tesk::midi {

class Input {
public:
    // The most messages kept between two drains; later ones are dropped until the next drain.
    static constexpr std::size_t capacity = 4096;

    // Closes what was open, forgets queued messages and opens the source. Empty on success, else the platform's
    // error text, with the input closed.
    QString open(std::int32_t device);
    // Closes the platform input and forgets queued messages.
    void close();
    bool isOpen() const { return platform.isOpen(); }
    // The queued messages (status | data 1 << 8 | data 2 << 16) in arrival order, leaving the queue empty.
    std::vector<std::uint32_t> drain();
    // Messages waiting for the next drain.
    std::size_t queued();

    // Appends one message unless the queue is full; what the platform's reader thread calls.
    void receive(std::uint32_t message);

private:
    void clearQueue();

    std::mutex mutex;
    std::vector<std::uint32_t> queue;
    // Declared last so that it closes first: its reader thread never outlives the queue it appends to.
    mac::Input platform;
};

// The platform's input devices (id, name) as they are now.
std::vector<mac::DeviceEntry> inputDevices();

}
