/*
 * Passes messages from the platform input to the polling side through a queue that is locked for
 * each access.
 */
#include "playback/input/midi_input.h"

#include "playback/mac/midi_status.h"

namespace tesk::midi {

QString Input::open(std::int32_t device)
{
    // The old device closes before the queue is cleared, so that its late messages are not taken
    // for the new device's.
    platform.close();
    clearQueue();
    const std::int32_t status = platform.open(device, [this](std::uint32_t message) { receive(message); });
    return QString::fromUtf8(mac::inputErrorText(status));
}

void Input::close()
{
    platform.close();
    clearQueue();
}

std::vector<std::uint32_t> Input::drain()
{
    std::vector<std::uint32_t> taken;
    const std::lock_guard<std::mutex> lock(mutex);
    // Swapping keeps the lock short, as nothing is copied while the reader thread may be waiting.
    taken.swap(queue);
    return taken;
}

std::size_t Input::queued()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return queue.size();
}

void Input::receive(std::uint32_t message)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (queue.size() < capacity)
        queue.push_back(message);
}

void Input::clearQueue()
{
    const std::lock_guard<std::mutex> lock(mutex);
    queue.clear();
}

std::vector<mac::DeviceEntry> inputDevices()
{
    return mac::inputs();
}

}
