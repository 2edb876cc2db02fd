#pragma once
// Commits of song-level values that touch no measure's notes: bar headers (signatures, double bars, repeats,
// alternate endings, triplet feel, directions, section markers), patched straight into every track's compiled
// bar, and the starting tempo.
#include "editing/edit_host.h"
#include "model/json.h"

#include <QString>

#include <map>

namespace tesk::editing {

// Records the edited headers (bar index to header) and song members (name to value, e.g. "key") as one undo step.
// Headers and members equal to the live ones are left out; with none left nothing is recorded. A header that
// changes its bar's length moves the bars after it: their starts and every beat start after it are restamped in
// place, and undone the same way. Throws "Invalid bar header." for a bar outside the score or a header whose
// double bar, repeat open, repeat close (-1..255), alternate-ending mask (0..255) or marker (null, or an object
// with a text "title") is not what the score holds, the score's refusal for a header it would not compile, and
// the timeline error for a bar or beat moved past the tick limit, before anything changed.
void commitHeaders(EditHost& host, const QString& label, std::map<int, Json> headers,
                   Json songMembers = Json::object());

// Records the starting tempo {"tempo", "tempoName", "hideTempo"} as one undo step labelled "Tempo"; an unchanged
// tempo records nothing. Throws "Invalid tempo." unless the tempo is an integer 1..1000, the name a text and the
// hide flag a boolean.
void commitStartingTempo(EditHost& host, const Json& tempo);

// The checks above, on their own.
void checkHeader(const Json& header);
void checkTempo(const Json& tempo);

}
