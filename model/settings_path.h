#pragma once
// The one settings file every part of the program reads and writes.
#include <QString>

namespace tesk {

// The application's configuration folder, created with its parents when missing
// (returned even when it cannot be created).
QString configDirectory();

// "TeskRivare.ini" in the configuration folder.
QString settingsFilePath();

}
