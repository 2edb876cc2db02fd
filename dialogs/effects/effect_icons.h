#pragma once
// The icons of the effect dialogs, from the program's assets folder: note values and the preview switch.
#include <QIcon>
#include <QString>

namespace tesk::effects {

// "icons/<file>" of the assets folder; a null icon when the file is missing.
QIcon assetIcon(const QString& file);

// The note name of a note value (4 "Quarter" .. 128 "OneHundredTwentyEighth"); empty for any other value.
QString noteValueName(int value);

// The icon "icons/Note_<name>Note.png" of a note value with a name; a null icon otherwise.
QIcon noteValueIcon(int value);

}
