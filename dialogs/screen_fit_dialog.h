#pragma once
// A dialog's first size fitted into the screen's available area: no larger than the room the screen leaves
// beside its panels and the window frame, and, where its content cannot shrink that far, the content in a
// scroll area with the dialog's buttons kept below it, always in reach.
#include <QRect>

class QDialog;
class QWidget;

namespace tesk::dialogs {

// The available area of the screen the widget (or its parent window) is on; empty without a screen.
QRect availableScreenArea(const QWidget& widget);

// Sizes the dialog for the area before it shows. A dialog already fitted, or an empty area, is left alone.
void fitDialogToScreen(QDialog& dialog, const QRect& available);

}
