#include "formats/gp/save_lock.h"

#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <optional>

namespace tesk::gp {
namespace {

using SaveLocks = testing::ScratchFolder;

TEST_F(SaveLocks, ASecondSaveWaitsForTheFirstAndTakesTheLockWhenItEnds)
{
    std::optional<SaveLock> first;
    first.emplace(path("song.gp5"), [] { ADD_FAILURE() << "nothing held the lock"; });
    ASSERT_TRUE(first->held());
    EXPECT_TRUE(QFile::exists(path("song.gp5.lock")));

    int waits = 0;
    // The second save finds the lock held; the first save ends while it waits.
    std::optional<SaveLock> second;
    second.emplace(path("song.gp5"), [&] {
        ++waits;
        first.reset();
    });
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(second->held());
    second.reset();
    EXPECT_EQ(entries(), QStringList()) << "the lock file goes with the lock";
}

TEST_F(SaveLocks, ALockFileWhoseSaveWasKilledHoldsNothing)
{
    // What a killed save leaves: the file, without the lock the system let go of with the process.
    writeFile("song.gp5.lock", "");
    const SaveLock lock(path("song.gp5"), [] { ADD_FAILURE() << "a lock file alone held the save"; });
    EXPECT_TRUE(lock.held());
}

TEST_F(SaveLocks, WhereNoLockCanBeMadeTheSaveGoesOnWithoutOne)
{
    const SaveLock lock(path("missing/song.gp5"), [] { ADD_FAILURE() << "waited"; });
    EXPECT_FALSE(lock.held());
}

}
}
