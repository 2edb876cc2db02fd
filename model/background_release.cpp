/*
 * Picks where a release runs: on a pool worker when called on the application's thread, otherwise
 * in the caller.
 */
#include "model/background_release.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace tesk {

void releaseOffWindowThread(std::function<void()> release) noexcept
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread()) {
        try {
            if (QThreadPool* pool = QThreadPool::globalInstance()) {
                // Passes a copy, so release is still intact for the direct call below if start
                // throws.
                pool->start(release);
                return;
            }
        } catch (...) {
            // Freed here after all.
        }
    }
    release();
}

}
