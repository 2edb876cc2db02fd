/*
 * Chooses what a beat shows for its chord, the diagram taking precedence over the name where both
 * are possible.
 */
#include "view/chord_label.h"

#include "view/chord_diagram.h"

namespace tesk::painting {

ChordLabel chordLabelOf(const ScorePage& page, const Beat& beat)
{
    if (page.diagramsInScore && engraving::hasChordDiagram(beat.chord))
        return ChordLabel::Diagram;
    if (page.diagramsAreBelow && !beat.chordName.empty())
        return ChordLabel::Name;
    return ChordLabel::None;
}

}
