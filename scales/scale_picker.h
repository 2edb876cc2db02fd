#pragma once
// The button that shows a chosen scale and opens a menu of the whole library by category; the choice is kept in
// the button's property "ScaleIndex" (-1 for no scale) and its text.
#include "scales/scale_library.h"

#include <functional>

class QToolButton;
class QWidget;

namespace tesk::dialogs {

// Called with the library index after a choice from the menu, once the button shows it.
using ScaleChosen = std::function<void(int scaleIndex)>;

// The button starts on index; an index outside the library shows no scale. Created without a parent: the caller
// places it. owner gives the style's folder icon and is the context of the menu's connections.
QToolButton* scalePickerButton(QWidget* owner, const char* objectName, int index, ScaleChosen chosen = {},
                               const scaleLibrary::Library& library = scaleLibrary::definitions());

// Shows index on a picker (or no scale for an index outside the library) without calling its callback.
void setPickerScale(QToolButton* button, int index, const scaleLibrary::Library& library = scaleLibrary::definitions());

// The picker's index, -1 for none.
int pickerScale(const QToolButton* button);

}
