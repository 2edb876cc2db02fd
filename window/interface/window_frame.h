#pragma once
// The main window's frame as the desktop sees it: the title that task bars read, and the first size of the
// window fitted into the screen's available area.
#include <QString>

#include "app/screen_fit.h"

namespace tesk::windowFrame {

// The window title with the program's name after the document's name, written out so that window systems that
// read the plain title (not only the one the toolkit decorates) show the program too; the program's name alone
// for an empty document name.
QString titleWithProgram(const QString& documentTitle);

}
