#pragma once
// Whether a bar that no longer adds up shows its warning yet: while the cursor works in the bar the warning is
// held back, and only once the cursor leaves the bar is it shown.
namespace tesk {
struct Measure;
}

namespace tesk::editing {

// The held flag of a record about to replace the live one. When the restored cursor stands in that bar and the
// new record does not add up, the live record's hold is kept if the live record did not add up either, else the
// warning is held; in every other case nothing is held.
bool heldMismatch(const Measure& live, const Measure& replacement, bool cursorInBar);

}
