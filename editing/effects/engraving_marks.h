#pragma once
// How notes are engraved, without changing what sounds: forced tuplet brackets, broken and forced beams,
// swapped accidentals and stem directions. The commands read the bracket and beam groups the page draws.
#include "editing/edit_host.h"

#include <QString>

namespace tesk::editing {

// "Note_ForceTupletBracket": forces (or, when all were forced, releases) the brackets of the tuplets of the
// cursor bar that hold the cursor beat or a selected beat.
void forceTupletBracketCommand(EditHost& host);

// "Note_AutoLink", "Note_ForceLink", "Note_BreakLink" and "Note_BreakSecondaryBeam" over a range selection:
// each pair of neighbouring eighths or shorter changes the later beat's beaming.
void beamCommand(EditHost& host, const QString& id);

// "Note_ChangeAccidental" flips the enharmonic spelling of the selected normal notes (or the cursor note);
// "Note_AutoDirection" and "Note_InvertDirection" set the stems of the beam groups of the selected or cursor
// beats automatic or against the way they are drawn.
void notationCommand(EditHost& host, const QString& id);

}
