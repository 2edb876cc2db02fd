#pragma once
// JSON Patches (RFC 6902) between two json values, and their application in place. The patch from source to
// target lists the same operations, in the same order, as the json library's own diff; the patch back is made
// in the same walk. Both are built in one pass into one list each: the library's version copies every
// operation once per level it climbs back up and compares every subtree once per level above it, which for a
// whole score costs seconds.
#include "model/json.h"

namespace tesk::editing {

// The patch that turns source into target.
Json jsonDiff(const Json& source, const Json& target);

struct PatchPair {
    Json forward;   // source to target, as jsonDiff
    Json backward;  // target back to source
};
PatchPair jsonDiffBothWays(const Json& source, const Json& target);

// Applies a patch of "add", "remove" and "replace" operations to the document in place. Throws "The undo
// history does not fit the score." for an operation it cannot apply; the document is then partly patched, so
// callers patch a copy.
void applyPatch(Json& document, const Json& patch);

}
