#pragma once
// What a beat shows for its chord: its diagram in the score, its name, or nothing.
#include "view/paint_context.h"

namespace tesk::painting {

enum class ChordLabel { None, Diagram, Name };
ChordLabel chordLabelOf(const ScorePage& page, const Beat& beat);

}
