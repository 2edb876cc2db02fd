#pragma once
// A file being written beside the one it is to replace, named after it with ".saving-" and six random letters or
// digits (its name cut short where the whole would be too long), so that one left behind by a save that was killed
// is known for this program's own and is cleared by the next save of the same file.
#include <QByteArray>
#include <QString>

#include <optional>

namespace tesk::gp {

class SavingFile {
public:
    // Makes the file beside finalPath with the given permission bits, or with those of any new file (the umask
    // applied) when none are given. When it cannot be made, isOpen() is false and error() says why (an errno).
    SavingFile(const QString& finalPath, std::optional<unsigned> permissions);
    // Removes the file unless it was put in place or kept.
    ~SavingFile();
    SavingFile(const SavingFile&) = delete;
    SavingFile& operator=(const SavingFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }

    // Writes every byte, syncs them to the disk and closes the file. False, with error(), when any step fails.
    bool writeAndSync(const QByteArray& bytes);

    // Renames the file over finalPath; whatever has that name (a link, a FIFO) is replaced, never opened. False,
    // with error(), when the rename fails.
    bool putInPlace();

    // Leaves the file under its own name when this object goes.
    void keep() { removeAtEnd_ = false; }

private:
    QString final_;
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool removeAtEnd_ = true;
};

// The name of a file beside one named fileName: fileName followed by suffix, fileName cut short (between
// characters) where the whole would pass the 255 bytes a file name may have.
QString siblingName(const QString& fileName, const QString& suffix);

// The path of the file beside the one at path named by siblingName with the suffix.
QString siblingPath(const QString& path, const QString& suffix);

// The permission bits of the file at path (links followed); nothing when there is none.
std::optional<unsigned> permissionsOf(const QString& path);

// Removes what saves of path that were killed before their rename left beside it: their unfinished files, and the
// copies meant for its ".bak" that hold what the file at path still holds (a copy holding anything else may be the
// only one left of an earlier version, and stays). Only regular files named as SavingFile names them are touched.
// Called under the save's lock, when no other save of path is writing.
void clearLeftovers(const QString& path);

}
