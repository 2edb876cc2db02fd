#pragma once
// Stand-ins for parts of the window that later work builds: each one says plainly that it is not there yet and
// never pretends to do its job.
#include <QString>

class QToolBar;
class QWidget;

namespace tesk::placeholders {

// An instrument panel's toolbar with its title and object name, holding only a note that the panel is not
// available yet. Starts hidden.
QToolBar* instrumentToolbar(const QString& title, const QString& objectName, QWidget* parent);

}
