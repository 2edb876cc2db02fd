#pragma once
// The icons of the effect dialogs, from the program's assets folder: note values and the preview switch.
#include <QIcon>
#include <QString>

#include <functional>

namespace tesk::effects {

// How an icon file becomes the icon shown: the window makes it flat in the theme's colours. Set once on the GUI
// thread before any dialog opens; without it the file is shown as drawn.
void setAssetIconStyle(std::function<QIcon(const QString& path)> style);

// "icons/<file>" of the assets folder, in the style set above; a null icon when the file is missing.
QIcon assetIcon(const QString& file);

// The note name of a note value (4 "Quarter" .. 128 "OneHundredTwentyEighth"); empty for any other value.
QString noteValueName(int value);

// The icon "icons/Note_<name>Note.png" of a note value with a name; a null icon otherwise.
QIcon noteValueIcon(int value);

}
