#pragma once
// Stand-ins for parts of the window that later work builds: each one says plainly that it is not there yet and
// never pretends to do its job.
#include <QString>

class QWidget;

namespace tesk::placeholders {

// The MIDI player's place: it never runs, and asking it to play gives the refusal to show the user.
class Player {
public:
    bool running() const { return false; }
    QString refusal() const { return QStringLiteral("Playback is not available yet."); }
};

// An empty widget named for the view it stands in for (the piano roll, the instrument panels).
QWidget* emptyView(const QString& objectName, QWidget* parent);

}
