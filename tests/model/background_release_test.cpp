// A shared object whose last holder is the application's thread is freed on another thread; elsewhere it is
// freed at once, where it is let go.
#include "model/background_release.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

struct FreedWhere {
    explicit FreedWhere(std::atomic<QThread*>* where) : thread(where) {}
    ~FreedWhere() { thread->store(QThread::currentThread()); }
    std::atomic<QThread*>* thread;
};

std::shared_ptr<FreedWhere> shared(std::atomic<QThread*>& thread)
{
    return tesk::sharedReleasedOffWindowThread(std::make_unique<FreedWhere>(&thread));
}

TEST(BackgroundRelease, TheApplicationThreadHandsTheLastReleaseToAWorker)
{
    const QCoreApplication* application = QCoreApplication::instance();
    ASSERT_NE(application, nullptr);
    std::atomic<QThread*> freedOn{nullptr};
    std::shared_ptr<FreedWhere> object = shared(freedOn);
    std::shared_ptr<FreedWhere> other = object;
    object.reset();
    EXPECT_EQ(freedOn.load(), nullptr) << "freed while still held";
    other.reset();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_NE(freedOn.load(), nullptr);
    EXPECT_NE(freedOn.load(), application->thread());

    // On another thread the last release frees at once, on that thread.
    std::atomic<QThread*> freedElsewhere{nullptr};
    std::shared_ptr<FreedWhere> handed = shared(freedElsewhere);
    QThread* worker = QThread::create([&handed] { handed.reset(); });
    worker->start();
    worker->wait();
    EXPECT_EQ(freedElsewhere.load(), worker);
    delete worker;
}

}
