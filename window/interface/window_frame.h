#pragma once
// The main window's frame as the desktop sees it: the title that task bars read, and the first size of the
// window fitted into the screen's available area.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

namespace tesk::windowFrame {

// The window title with the program's name after the document's name, written out so that window systems that
// read the plain title (not only the one the toolkit decorates) show the program too; the program's name alone
// for an empty document name.
QString titleWithProgram(const QString& documentTitle);

// Room kept for the window manager's title bar and borders while the real frame is not known yet.
inline constexpr QMargins assumedFrame{8, 32, 8, 8};

// The window's first size for a wanted size on a screen whose available area (without panels) is given: the
// wanted size, made smaller where it and the frame together would not fit; an empty area changes nothing.
QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

}
