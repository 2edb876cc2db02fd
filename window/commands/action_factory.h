#pragma once
// The command actions: one QAction per command id, made from its first interface record, sent to the
// dispatcher when triggered.
#include <QKeySequence>

#include "model/json.h"
#include "window/interface/interface_state.h"

class QAction;

namespace tesk::ui {

// The key of a record's "shortcut" number: bits 0-7 a Windows virtual-key code, 8192 Shift, 16384 Control,
// 32768 Alt; 0 means none.
QKeySequence shortcutFromCode(int code);

// The label the program insists on for some ids, else the record's.
QString actionLabel(const QString& id, const QString& recordLabel);

// The action of the record's id, made on first sight and registered in build.state.actions; later records
// with the same id get the same action unchanged.
QAction* command(InterfaceBuild& build, const Json& record);

}
