#pragma once
// The notes of the open score, readable for as long as the score is open: those of its import (what the file held
// that the score cannot) and those of its last save (what the .gp5 file written cannot keep of the score). A status
// panel counts them, its tool tip holds them all and a click lists them in a box.
#include <QString>
#include <QStringList>

namespace tesk::importNotices {

// The panel's text: "1 note on opening", "3 notes on saving", "2 notes on opening, 1 on saving".
QString panelText(qsizetype opening, qsizetype saving);

// The title of the box that lists them: "Notes on opening", "Notes on saving", "Notes on opening and saving".
QString listTitle(qsizetype opening, qsizetype saving);

// The notices one to a paragraph, as the box shows them.
QString listText(const QStringList& notices);

// The same as a tool tip that wraps its lines, whatever the notices quote from the file shown as written.
QString toolTip(const QStringList& notices);

}
