#pragma once
// Brings a window to what the user sees once it is idle: its posted events delivered and the toolbar dock's
// deferred relayout run at once, as its timer would run it, instead of waiting for the timer to fire.
#include <QCoreApplication>

#include "window/interface/toolbar_dock.h"

namespace tesk::testing {

// False when the toolbars kept asking for another relayout, which a settled window never does.
inline bool runDeferredLayout(ToolbarDockHost& host)
{
    // A relayout's own changes post layout requests that start the timer again; the next turn finds nothing to do.
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::processEvents();
        if (!host.relayoutTimer.isActive())
            return true;
        host.relayoutTimer.stop();
        host.relayoutToolbars();
    }
    return false;
}

}
