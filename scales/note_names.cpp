/*
 * Gives the fixed list in which a note's position is its pitch class, with black keys written as
 * sharps.
 */
#include "scales/note_names.h"

namespace tesk::dialogs {

QStringList noteNames()
{
    return {QStringLiteral("C"),  QStringLiteral("C#"), QStringLiteral("D"),  QStringLiteral("D#"),
            QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F#"), QStringLiteral("G"),
            QStringLiteral("G#"), QStringLiteral("A"),  QStringLiteral("A#"), QStringLiteral("B")};
}

}
