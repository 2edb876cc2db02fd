#pragma once
// The lock beside a score that a save holds from making its temporary file to the rename that replaces the score.
// Of two saves of one file (two windows, two running editors, two computers on one network folder) the later one
// then checks the file on disk only once the earlier one has replaced it, and no save clears the temporary file of
// another that is still writing.
#include <QString>

#include <functional>

namespace tesk::gp {

// How long a save waits for another save of the same file to end before it gives up.
inline constexpr int saveLockWaitMs = 35000;

class SaveLock {
public:
    // Takes the lock of the file at path: an advisory lock (flock) on the file path + ".lock" (the name cut short
    // where it would be too long), made beside it. When
    // another save holds it, calls whileBusy once and waits. The system lets go of the lock of a process that ends,
    // killed or not, so a lock file left behind never holds a later save. Fails with "Could not prepare GP5 save:
    // another save of ..." when the other save does not end in time. Where the folder lets no lock be made or the
    // file system has no locks, nothing is held and the save goes on as well as it can: making its own file tells
    // the user why a folder refuses.
    SaveLock(const QString& path, const std::function<void()>& whileBusy);
    // Removes the lock file and lets go of the lock.
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    QString lockPath_;
    int fd_ = -1;
};

}
