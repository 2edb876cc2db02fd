#include "formats/gp/save_lock.h"

#include <QDir>
#include <QFile>

#include "formats/gp/saving_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {

namespace {

enum class Attempt { Held, Busy, Impossible };

// One try at the lock. A lock taken on a file that its last holder has already removed (as every holder does when
// it lets go) is no lock at all: the file at the name is then another one, and the try starts again.
Attempt tryOnce(const QByteArray& name, int& fd)
{
    for (;;) {
        // Opened for reading only, so that a lock file another user made serves as well.
        const int opened = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (opened < 0)
            return Attempt::Impossible;
        if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(opened);
            if (error == EINTR)
                continue;
            return error == EWOULDBLOCK ? Attempt::Busy : Attempt::Impossible;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(opened, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            fd = opened;
            return Attempt::Held;
        }
        ::close(opened);
    }
}

}

SaveLock::SaveLock(const QString& path, const std::function<void()>& whileBusy)
    : lockPath_(siblingPath(path, QStringLiteral(".lock")))
{
    const QByteArray name = QFile::encodeName(lockPath_);
    Attempt attempt = tryOnce(name, fd_);
    if (attempt != Attempt::Busy)
        return;
    if (whileBusy)
        whileBusy();
    // The other save usually ends within moments; the pause grows so that a long one costs little.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(saveLockWaitMs);
    auto pause = std::chrono::milliseconds(10);
    while (attempt == Attempt::Busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(250));
        attempt = tryOnce(name, fd_);
    }
    if (attempt == Attempt::Busy)
        throw std::runtime_error(QStringLiteral("Could not prepare GP5 save: another save of \"%1\" is still running. "
                                                "Save again once it has finished.")
                                     .arg(QDir::toNativeSeparators(path))
                                     .toStdString());
}

SaveLock::~SaveLock()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that a save waiting on this file finds it gone and makes a new one.
    ::unlink(QFile::encodeName(lockPath_).constData());
    ::close(fd_);
}

}
