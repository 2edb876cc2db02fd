#pragma once
// Windows and dialogs fitted into the screen's available area (the screen without its panels) before they first
// show, while the window manager's real frame is not known yet.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace tesk::windowFrame {

// Room kept for the window manager's title bar and borders while the real frame is not known yet.
inline constexpr QMargins assumedFrame{8, 32, 8, 8};

// The first size for a wanted size on a screen whose available area is given: the wanted size, made smaller
// where it and the frame together would not fit; an empty area changes nothing.
QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame);

}
