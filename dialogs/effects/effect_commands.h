#pragma once
// The commands that edit one beat or one note of the cursor through an effect dialog: beat text, brush strokes,
// grace note, trill, artificial harmonic, bend, tremolo bar and the played duration of a note. Each copies the
// cursor beat from a working document, lets its dialog edit the copy (hearing each change) and commits the
// document as one undo step named after the command; a cancelled dialog or an unchanged beat records nothing. Failures are thrown
// with their sentence; the rhythm buttons are put back in line with the score whatever happened.
#include "dialogs/effects/effect_edit.h"
#include "model/json.h"

#include <QDialog>
#include <QString>

class QSpinBox;

namespace tesk::effectCommands {

// "Beat_Text", "Beat_ChordDiagram", "BeatEffect_Downstroke", "BeatEffect_Upstroke", "NoteEffect_GraceNote", "NoteEffect_Trill",
// "NoteEffect_Harmonic_Artificial", "NoteEffect_Bend", "BeatEffect_TremoloBar" and "Note_SoundDuration".
bool handles(const QString& id);
void run(const QString& id, const Context& context);

// "Note_SoundDuration": the played length of a note in percent of its beat (5 to 9999 in steps of 5).
class NoteDurationDialog : public QDialog {
public:
    NoteDurationDialog(int percentShown, QWidget* parent);

    QSpinBox* percent = nullptr;
};

// The played duration percent a stored "durationPercent" shows: × 100, rounded half away from zero; 100 when
// absent or not a number.
int durationPercentShown(const Json& note);

}
