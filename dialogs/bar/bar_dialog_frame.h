#pragma once
// What the dialogs of the song tempo and the bar headers share: their OK/Cancel row, the "Apply To" choice of
// how far a bar setting reaches, and the last bar that choice covers.
#include "model/json.h"

#include <QString>

class QBoxLayout;
class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QWidget;

namespace tesk::barDialogs {

// OK and Cancel ("DialogButtons") appended to the layout, wired to the dialog's accept and reject.
QDialogButtonBox* addButtonBox(QDialog* dialog, QBoxLayout* layout);

// The "Apply To" group box appended to the layout: "One Bar" (id 0), "Until Next Change" (id 1, on) and "Until
// The End" (id 2), named prefix + id.
QButtonGroup* addApplyToGroup(QBoxLayout* layout, QWidget* dialog, const QString& prefix);

// The last bar (0-based) a setting made at `bar` reaches: mode 0 the bar itself, mode 2 the last bar, any other
// mode the end of the run of following headers whose member `key` equals the bar's own.
int applyToExtent(const Json& measureHeaders, int bar, int mode, const char* key);

}
