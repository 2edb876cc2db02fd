#pragma once
// The narrowest window whose status bar shows its fields and, beside them, the shortest line an account of direction
// signs ends with. A window may be narrowed further, as far as its toolbars allow, but there the fields themselves
// no longer fit and every message is cut.
#include <QStatusBar>
#include <QString>

#include <algorithm>

#include "editing/direction_account.h"
#include "window/main_window.h"
#include "window/status/status_message.h"

namespace tesk::testing {

inline int narrowestWidthForAnAccount(MainWindow& window, const StatusMessage& message)
{
    int room = 0;
    for (const QString& line : tesk::editing::shortestDirectionLines())
        room = std::max(room, message.widthFor(line));
    return window.statusBar()->minimumSizeHint().width() + room;
}

}
