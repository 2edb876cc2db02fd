/*
 * Hands out one shared connection per device, keeping only weak pointers in its map so that the
 * map itself never holds an output open.
 */
#include "playback/player/output_connection.h"

#include <map>
#include <mutex>
#include <utility>

namespace tesk::midi {

std::shared_ptr<OutputConnection> OutputConnection::acquire(std::int32_t device, std::int32_t& error,
                                                            const std::string& soundBank)
{
    static std::mutex mutex;
    static std::map<std::pair<std::int32_t, std::string>, std::weak_ptr<OutputConnection>> devices;
    const std::lock_guard<std::mutex> lock(mutex);
    std::weak_ptr<OutputConnection>& entry = devices[{device, device == 0 ? soundBank : std::string()}];
    if (auto live = entry.lock()) {
        error = 0;
        return live;
    }
    auto connection = std::make_shared<OutputConnection>();
    // Opened under the lock, so two callers cannot open one device twice; after a failure the
    // entry stays empty and the next call tries again.
    error = connection->output.open(device, device == 0 ? soundBank : std::string());
    if (error != 0)
        return nullptr;
    entry = connection;
    return connection;
}

}
