/*
 * Turns an errno value into a user-facing sentence about one folder: known causes get their own
 * wording, other values a general one that carries the system's text.
 */
#include "formats/gp/folder_refusal.h"

#include <QDir>

#include <cerrno>
#include <system_error>

namespace tesk::gp {

QString systemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

QString folderRefusal(const QString& folder, int error)
{
    const QString shown = QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(folder));
    const QString reason = systemReason(error);
    switch (error) {
    case EACCES:
    case EPERM:
        // Both values go into one arg call, which fills the placeholders in a single pass, so a
        // folder named "a%2b" keeps its "%2" instead of having the reason put there.
        return QStringLiteral("the folder %1 is read-only for you (%2).").arg(shown, reason);
    case EROFS:
        return QStringLiteral("the folder %1 is on a read-only disk (%2).").arg(shown, reason);
    case ENOENT:
        return QStringLiteral("the folder %1 does not exist.").arg(shown);
    case ENOTDIR:
        return QStringLiteral("%1 is not a folder.").arg(shown);
    case ENOSPC:
        return QStringLiteral("the disk holding the folder %1 is full (%2).").arg(shown, reason);
    case EDQUOT:
        return QStringLiteral("your disk quota for the folder %1 is used up (%2).").arg(shown, reason);
    default:
        return QStringLiteral("the folder %1 refused a new file (%2).").arg(shown, reason);
    }
}

}
