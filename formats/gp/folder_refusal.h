#pragma once
// Why a save could not make a file in a folder, said so that the user knows which folder and what to do about it.
#include <QString>

namespace tesk::gp {

// The system's own words for an errno value ("Permission denied").
QString systemReason(int error);

// Why a new file could not be made in folder, naming the folder, as in: the folder "/home/me/tabs" is read-only for
// you (Permission denied). The folder is shown with the platform's separators.
QString folderRefusal(const QString& folder, int error);

}
