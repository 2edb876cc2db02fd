#pragma once
// Where a GP5 save goes: whether the destination is the file the score came from, the atomic write that
// either replaces the destination whole or leaves it as it was, the ".bak" copy of what it replaces, and the
// refusals that the file in the destination's place causes.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QIODevice;

namespace tesk::gp {

class SavingFile;

// A save refused for the file it would replace rather than for the score: saving under another name keeps
// every edit.
class DestinationRefusal : public std::runtime_error {
public:
    enum class Reason {
        WriteProtected,  // the file's permissions let nobody, or not this user, change it
        Unreadable,      // the opened file could not be read to compare it with the score
        ChangedOnDisk,   // the opened file holds another version than the one the score was read from
    };
    DestinationRefusal(Reason reason, const std::string& message) : std::runtime_error(message), reason(reason) {}
    Reason reason;
};

// Whether two paths name the same file. Links (hard and symbolic) and relative parts are resolved; a
// file that does not exist (a new destination, a vanished source) is named by its resolved folder and
// file name.
bool sameFile(const QString& path, const QString& otherPath);

// Moments of a save that a test acts in, to run a second save of the same file at the worst time.
struct SaveHooks {
    std::function<void()> lockBusy;       // another save holds the file's lock; this one now waits for it
    std::function<void()> beforeReplace;  // the file on disk was checked; only the rename is left
};

// Writes bytes to a temporary file beside path (beside the file a link at path leads to), syncs them to the disk,
// calls beforeCommit (which may throw to abandon the write), with backUp makes the Backup of the file at path, and
// then renames the temporary file over path and puts the backup in place. All of it runs under the file's
// SaveLock, which first clears what killed saves of the file left behind. On any failure the file at path is
// unchanged and the temporary file is removed. A file at path whose permission bits let nobody write it (what
// makes a file write-protected, the superuser's power to write it anyway aside), or that this user may not write,
// is refused with a DestinationRefusal: "Could not prepare GP5 save: Existing file ... is not writable" and why.
// Other failures: "Could not prepare GP5 save: " and why the folder refuses, "Could not write complete GP5 score
// to ...", or "Could not commit GP5 save of ...", each naming the file or folder and the reason. The file at path is
// never opened: a FIFO there is replaced like a file. The new file keeps the permissions of the one it replaces.
void writeAtomically(const QString& path, const QByteArray& bytes, const std::function<void()>& beforeCommit,
                     bool backUp = false, const SaveHooks& hooks = {});

// Writes all the bytes. A write cut short by a full disk or a size limit reports no error of its own; writing
// the rest then fails with the reason, which is left in the device's errorString. False when not all was written.
bool writeWhole(QIODevice& device, const QByteArray& bytes);

// The copy of a file that a save is about to replace, kept as path + ".bak" once the save has replaced
// it. Only a regular file is copied, and a link in its place is not followed: a link, a FIFO or a folder
// gets no backup, and nothing is opened that could block. The copy waits in a temporary file beside the
// ".bak" until keep(), so a save that fails before then leaves an earlier ".bak" as it was; the ".bak" is
// replaced by a rename, never written through a link, and has the permissions of the file it copies.
class Backup {
public:
    // Copies the file at path, when it is a regular file. Fails with "Could not read existing score ... for
    // backup" or "Could not create automatic backup ...", naming the file and the reason.
    explicit Backup(const QString& path);
    ~Backup();
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    // Puts the copy in place as path + ".bak"; nothing when there was nothing to copy. Returns false when
    // the rename fails, and then leaves the copy beside the ".bak" under its temporary name: the save has
    // already replaced the file, so the copy is the only one left of what it held.
    bool keep();

private:
    QString target_;
    std::unique_ptr<SavingFile> copy_;
};

}
