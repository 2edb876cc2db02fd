/*
 * Decides whether a bar's duration warning stays held back when another record replaces the live
 * one.
 */
#include "editing/cursor_mismatch.h"

#include "model/measure.h"

namespace tesk::editing {

bool heldMismatch(const Measure& live, const Measure& replacement, bool cursorInBar)
{
    if (!cursorInBar || !replacement.durationMismatch)
        return false;
    return live.durationMismatch ? live.suppressMismatchWarning : true;
}

}
