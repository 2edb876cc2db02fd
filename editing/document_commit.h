#pragma once
// The commit of an edited score document, whole or partial: when only measures changed they are recompiled and
// swapped in place; when anything else changed a pair of JSON patches is kept and a newly built score installed.
#include "editing/edit_host.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>

class ScorePage;

namespace tesk {
class Score;
}

namespace tesk::editing {

// (track, bar) of a measure an edit changed.
using TouchedMeasure = std::pair<int, int>;

// How a commit of an edited document records itself.
struct DocumentChange {
    bool unchanged = false;
    bool measuresOnly = false;        // the measure form: only the touched measures differ
    std::set<TouchedMeasure> touched; // its measures
    Json redoPatch;                   // the patch form: live document to edited document
    Json undoPatch;                   // and back
};

// Compares an edited document with the live one. A partial document ({"_localMeasures": true, ...}) names the
// measures of exactly one track, at bars the track has; anything else is refused with "The edited bars do not
// fit the score.". A whole document takes the measure form only when every difference lies inside an existing
// measure; adding or removing a whole measure, or any other member, takes the patch form.
DocumentChange compareDocument(const Json& live, int barCount, const Json& edited);

// Records the edited document as one undo step and installs it. An unchanged document records nothing; a measure
// that does not compile, or a document that the score refuses, throws before anything changed.
void commitDocument(EditHost& host, const QString& label, Json document, const Selection& after);

// Records edited measures, each at its (track, bar) of the live score, as one undo step of the measure form;
// measures equal to the live ones are left out, and nothing is recorded when none is left. A position outside
// the score is refused before anything changed.
void commitMeasures(EditHost& host, const QString& label, std::map<TouchedMeasure, Json> measures, const Selection& after);

// The same for a whole document already built as a score (a large import validated where it was made), which is
// installed as it is instead of being built a second time.
void commitScore(EditHost& host, const QString& label, std::shared_ptr<Score> built, const Selection& after);

// A partial document of the page's cursor track holding the live measures of the selected bars (the cursor bar
// without a range selection), and every member of the track other than its measures.
Json trackWorkingCopy(const Score& score, const ScorePage& page);

// A partial document holding the given measures of a track at their bars.
Json localMeasuresPatch(int track, std::map<int, Json> measures);

}
