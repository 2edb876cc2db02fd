#pragma once
// A status bar message with more to say than a line of the bar holds: its line in forms from the fullest to the
// shortest, of which the bar shows the fullest it has room for, and the whole account for the line's tool tip.
#include <QString>
#include <QStringList>

namespace tesk::editing {

struct StatusAccount {
    // Fullest first; the last one is a few words, which the bar holds wherever it has room for its fields and a
    // short message.
    QStringList lines;
    QString toolTip;
};

}
