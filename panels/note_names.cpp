/*
 * Builds twelve-entry name tables indexed by pitch class, starting from plain sharps or flats and
 * overwriting the entries a scale spells itself.
 */
#include "panels/note_names.h"

#include "chords/chord_naming.h"
#include "scales/note_spelling.h"

namespace tesk::keyboard {

NoteNames namesInKey(bool sharp)
{
    static const std::array<NoteNames, 2> sides = [] {
        std::array<NoteNames, 2> both;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
            both[0][std::size_t(pitchClass)] = chordUi::noteName(pitchClass, false);
            both[1][std::size_t(pitchClass)] = chordUi::noteName(pitchClass, true);
        }
        return both;
    }();
    return sides[sharp ? 1 : 0];
}

NoteNames namesWithScale(int scaleRoot, const std::vector<int>& degrees, bool sharp)
{
    NoteNames names = namesInKey(sharp);
    const QStringList spelled = spelling::spellScale(scaleRoot, degrees);
    // Stops at the shorter list. Root 9 with degree 3 gives 12, so entry 0 is renamed; the second
    // modulo keeps negative sums within 0 to 11.
    for (std::size_t k = 0; k < degrees.size() && qsizetype(k) < spelled.size(); ++k)
        names[std::size_t(((scaleRoot + degrees[k]) % 12 + 12) % 12)] = spelled[qsizetype(k)];
    return names;
}

}
