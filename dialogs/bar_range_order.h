#pragma once
// Two spin boxes that give a range of bars, from the first to the last: they take what the user types and put the
// range in order only once a value is committed, the box the user typed in keeping its value.
class QSpinBox;
class QWidget;

namespace tesk::dialogs {

// Keeps first <= last on two spin boxes once a value is committed (Enter, the focus leaving, an arrow step): the
// committed box keeps what the user gave it and the other follows it (a first bar typed past the last one
// takes the last one along), so a typed number is never lost.
void keepBarRangeOrdered(QSpinBox* first, QSpinBox* last);

// Commits the number still being typed in the dialog's focused spin box, as leaving the box would: a dialog
// confirmed by a key or a button that takes no focus reads what the user typed, checked and in order.
void commitTypedNumber(QWidget& dialog);

}
