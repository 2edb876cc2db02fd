#pragma once
// Two spin boxes that give a range of bars, from the first to the last: they take what the user types and put the
// range in order only once a value is committed.
class QSpinBox;
class QWidget;

namespace tesk::dialogs {

// Keeps first <= last on two spin boxes once a value is committed (Enter, the focus leaving, an arrow step): the
// committed box is held at the other's value, and the box the user is not editing never changes.
void keepBarRangeOrdered(QSpinBox* first, QSpinBox* last);

// Commits the number still being typed in the dialog's focused spin box, as leaving the box would: a dialog
// confirmed by a key or a button that takes no focus reads what the user typed, checked and in order.
void commitTypedNumber(QWidget& dialog);

}
