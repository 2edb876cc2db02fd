#pragma once
// The OK/Cancel row of the small dialogs: appended to the layout and wired to the dialog's own (virtual) accept
// and reject, so a dialog that checks its input in accept() keeps itself open.
class QBoxLayout;
class QDialog;
class QDialogButtonBox;

namespace tesk::dialogs {

QDialogButtonBox* addButtonBox(QDialog* dialog, QBoxLayout* layout);

}
