#pragma once
// The icons the track and tool dialogs take from the assets folder, each in a tone of its own (0 neutral,
// 1 positive, 2 negative). The window makes them flat in the theme's colours; a dialog cannot reach the theme,
// which lives to the right of it, so the window hands the style down once.
#include <QIcon>
#include <QString>

#include <functional>

namespace tesk::dialogs {

using ToneIconStyle = std::function<QIcon(const QString& path, int tone)>;

// Set once on the GUI thread before any dialog opens; without it an icon is the file as drawn.
void setToneIconStyle(ToneIconStyle style);

// "icons/<file>" of the running program's assets folder in the style above; a null icon when the file is missing.
QIcon toneIcon(const QString& file, int tone);

}
