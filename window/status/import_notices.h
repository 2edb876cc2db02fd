#pragma once
// The notices of the open score's import, readable for as long as the score is open: a status panel counts them,
// its tool tip holds them all and a click lists them in a box.
#include <QString>
#include <QStringList>

namespace tesk::importNotices {

// The panel's text: "1 note on opening", "3 notes on opening".
QString panelText(qsizetype count);

// The notices one to a paragraph, as the box shows them.
QString listText(const QStringList& notices);

// The same as a tool tip that wraps its lines, whatever the notices quote from the file shown as written.
QString toolTip(const QStringList& notices);

}
