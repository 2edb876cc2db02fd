#pragma once
// Freeing a large score takes a walk over all its memory; done on the window's thread it would stall the
// window when a score is closed or replaced. Objects shared through this are freed on a worker thread
// instead when their last holder lets go on the application's thread.
#include <functional>
#include <memory>

namespace tesk {

// Runs release on a worker of the global thread pool when called on the application's thread; anywhere
// else, or when no worker can take it (no application, the pool shut down, no memory), right away.
void releaseOffWindowThread(std::function<void()> release) noexcept;

// Shares the object; the last holder to let go frees it through releaseOffWindowThread.
template<typename T>
std::shared_ptr<T> sharedReleasedOffWindowThread(std::unique_ptr<T> owned)
{
    return std::shared_ptr<T>(owned.release(), [](T* object) { releaseOffWindowThread([object] { delete object; }); });
}

}
