/*
 * Stands in for real MIDI devices with sinks that append to a log and sources that hand out bytes
 * fed to them. One process-wide registry holds the log, the requested failures, the open counts
 * and the list of open sources, and its single mutex guards all of it, including each source's
 * pending bytes. A send passes the stall check, then takes a number, then either fails as
 * requested or is logged and wakes the waiters. Input goes from the feeding thread into a source's
 * queue, where the reading thread collects it.
 */
#include "playback/mac/recording_backend.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace tesk::midi::recording {

namespace {

// The highest destination id, not the number of ids that open: 0, 1 and 2 are all accepted.
constexpr int recordingDestinations = 2;
constexpr int recordingSources = 1;

class RecordedSource;

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Sent> log;
    // Counts sends over all devices together, including those made to fail but not those turned
    // away by a stall.
    long long sends = 0;
    std::map<long long, std::int32_t> failingSends; // send number -> status
    // Device -> status, used up by the first open that meets it.
    std::map<std::int32_t, std::int32_t> failingOpens;
    std::map<std::int32_t, std::int32_t> absent;  // devices every open of which fails
    std::set<std::int32_t> stalled;
    std::map<std::int32_t, int> opens;
    // Raised by openDestination and lowered by the destination's destructor, so it follows living
    // objects.
    std::map<std::int32_t, int> openNow;
    // Not owned: each source adds itself when constructed and removes itself when destroyed, both
    // under the mutex, so feedInput finds only living ones.
    std::vector<RecordedSource*> sources;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

class RecordedDestination final : public mac::OutputSink {
public:
    explicit RecordedDestination(std::int32_t device) : device(device) {}

    ~RecordedDestination() override
    {
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        --r.openNow[device];
    }

    std::int32_t send(std::uint32_t message) override { return log(message, std::nullopt); }

    std::int32_t sendDue(std::uint32_t message, std::chrono::steady_clock::time_point due) override
    {
        return log(message, due);
    }

private:
    std::int32_t log(std::uint32_t message, std::optional<std::chrono::steady_clock::time_point> due)
    {
        // Read before the lock, so that waiting for the registry does not count towards the
        // arrival time.
        const auto now = std::chrono::steady_clock::now();
        Registry& r = registry();
        {
            const std::lock_guard<std::mutex> lock(r.mutex);
            // Leaves before a number is taken, so the repeated attempts of a retrying sender do
            // not use up a failure meant for a later send.
            if (r.stalled.count(device) > 0)
                return mac::sinkWouldBlock;
            const long long number = ++r.sends;
            // A requested failure is removed once it is returned; the send keeps its number but
            // leaves no log entry.
            if (const auto failing = r.failingSends.find(number); failing != r.failingSends.end()) {
                const std::int32_t status = failing->second;
                r.failingSends.erase(failing);
                return status;
            }
            r.log.push_back({now, due.value_or(now), device, message & 0xFFFFFFu});
        }
        // Notified after the lock is released, so a woken waiter can take the mutex at once.
        r.changed.notify_all();
        return 0;
    }

    std::int32_t device;
};

class RecordedSource final : public mac::InputSource {
public:
    explicit RecordedSource(std::int32_t source) : source(source)
    {
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        r.sources.push_back(this);
    }

    ~RecordedSource() override
    {
        Registry& r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        std::erase(r.sources, this);
    }

    // Waits up to 100 ms and may return with nothing added, which gives the reading loop a chance
    // to look at its stop flag. New bytes go after whatever the caller's buffer already holds.
    void read(std::vector<std::uint8_t>& bytes) override
    {
        Registry& r = registry();
        std::unique_lock<std::mutex> lock(r.mutex);
        arrived.wait_for(lock, std::chrono::milliseconds(100), [this] { return interrupted || !pending.empty(); });
        bytes.insert(bytes.end(), pending.begin(), pending.end());
        pending.clear();
    }

    void interrupt() override
    {
        {
            const std::lock_guard<std::mutex> lock(registry().mutex);
            // Set under the mutex so that a reader between its test and its wait cannot miss the
            // wake-up. It is not cleared again, so later reads return without waiting.
            interrupted = true;
        }
        arrived.notify_all();
    }

    // Under the registry's mutex.
    void take(const std::vector<std::uint8_t>& bytes)
    {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        arrived.notify_all();
    }

    const std::int32_t source;

private:
    std::condition_variable arrived;
    std::deque<std::uint8_t> pending;
    bool interrupted = false;
};

}

// The environment is read at every call, so a change counts from the next open; the value must
// match exactly, including case.
bool active()
{
    const char* value = std::getenv(backendVariable);
    return value != nullptr && std::string(value) == "recording";
}

std::string synthesizerFile()
{
    const char* value = std::getenv(synthFileVariable);
    return value != nullptr ? std::string(value) : std::string();
}

std::vector<Sent> sent()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.log;
}

// The counts of outputs open now and the list of sources stay, because living objects still take
// themselves out of them; a count reset here would drop to -1 when its destination closes.
void clear()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.log.clear();
    r.sends = 0;
    r.failingSends.clear();
    r.failingOpens.clear();
    r.absent.clear();
    r.stalled.clear();
    r.opens.clear();
}

void failSend(long long n, std::int32_t status)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // With 5 sends counted, n = 1 marks send 6; zero and negative values are treated as 1. A
    // second request for the same number replaces the first.
    r.failingSends[r.sends + std::max(1LL, n)] = status;
}

void failOpen(std::int32_t device, std::int32_t status)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.failingOpens[device] = status;
}

void failEveryOpen(std::int32_t device, std::int32_t status)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.absent[device] = status;
}

// Looked up at every send, so it also affects destinations already open; opening a stalled device
// still succeeds.
void setStalled(std::int32_t device, bool stalled)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (stalled)
        r.stalled.insert(device);
    else
        r.stalled.erase(device);
}

int opens(std::int32_t device)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.opens.find(device);
    return found != r.opens.end() ? found->second : 0;
}

int openOutputs(std::int32_t device)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.openNow.find(device);
    return found != r.openNow.end() ? found->second : 0;
}

bool waitFor(const std::function<bool(const std::vector<Sent>&)>& done, std::chrono::milliseconds timeout)
{
    Registry& r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    // The predicate is tested once before any waiting, so a condition that already holds returns
    // at once. It runs with the registry's mutex held and must not call sent() or another function
    // that locks it, or it would deadlock.
    return r.changed.wait_for(lock, timeout, [&] { return done(r.log); });
}

void feedInput(std::int32_t source, const std::vector<std::uint8_t>& bytes)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // Bytes for a source that no input has open are dropped, not kept for a later one.
    for (RecordedSource* open : r.sources)
        if (open->source == source)
            open->take(bytes);
}

int openInputs()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.sources.size());
}

std::vector<mac::DeviceEntry> outputList()
{
    std::vector<mac::DeviceEntry> list;
    // Starts at 1: the synthesizer, id 0, is not listed here although openDestination accepts it.
    for (int i = 1; i <= recordingDestinations; ++i)
        list.push_back({i, "Recording Destination " + std::to_string(i)});
    return list;
}

std::vector<mac::DeviceEntry> inputList()
{
    std::vector<mac::DeviceEntry> list;
    // Ids count from 0 but names from 1, so id 0 is "Recording Source 1".
    for (int i = 0; i < recordingSources; ++i)
        list.push_back({i, "Recording Source " + std::to_string(i + 1)});
    return list;
}

std::unique_ptr<mac::OutputSink> openDestination(std::int32_t device, std::int32_t& status)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (device < 0 || device > recordingDestinations) {
        status = mac::unknownEndpoint;
        return nullptr;
    }
    // Looked at before the lasting failures: a device with both returns this status once, then the
    // lasting one at each later open.
    if (const auto failing = r.failingOpens.find(device); failing != r.failingOpens.end()) {
        status = failing->second;
        r.failingOpens.erase(failing);
        return nullptr;
    }
    if (const auto missing = r.absent.find(device); missing != r.absent.end()) {
        status = missing->second;
        return nullptr;
    }
    // Reached only by an open that succeeds, so refused opens are not counted.
    ++r.opens[device];
    ++r.openNow[device];
    status = 0;
    return std::make_unique<RecordedDestination>(device);
}

std::unique_ptr<mac::InputSource> openSource(std::int32_t source, std::int32_t& status)
{
    if (source < 0 || source >= recordingSources) {
        status = mac::unknownEndpoint;
        return nullptr;
    }
    // The mutex is not held here, since the source's constructor locks it itself and a second lock
    // on the same thread would deadlock.
    status = 0;
    return std::make_unique<RecordedSource>(source);
}

}
