#pragma once
// The commands that edit one beat or one note of the cursor through an effect dialog: beat text, brush strokes,
// grace note, trill, artificial harmonic and the played duration of a note. Each copies the cursor beat from a
// working document, lets its dialog edit the copy (hearing each change) and commits the document as one undo
// step named after the command; a cancelled dialog or an unchanged beat records nothing. Failures are thrown
// with their sentence; the rhythm buttons are put back in line with the score whatever happened.
#include "dialogs/effects/effect_preview.h"
#include "model/json.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tesk::editing {
class EditHost;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::effectCommands {

struct Context {
    editing::EditHost& host;
    const dialogs::ModalRunner& runner;
    QWidget* parent = nullptr;
    // The preview player's audition and stop.
    effects::PreviewPlayer previewPlayer;
    // The Duration a new beat past the last one takes (the window's current entry duration).
    Json entryDuration;
    // What the chord diagram needs of the window: the chord proposed for a beat without one (null for none), the
    // audition of the diagram's pitches on the cursor's track, the semitones a track is shown transposed by, the
    // settings file holding the chord library, and the report of a library that could not be stored.
    std::function<Json()> proposeChord;
    std::function<void(const std::vector<int>& pitches)> auditionChord;
    std::function<int(int track)> trackTransposition;
    QString settingsPath;
    std::function<void()> chordLibraryFailed;
};

// "Beat_Text", "Beat_ChordDiagram", "BeatEffect_Downstroke", "BeatEffect_Upstroke", "NoteEffect_GraceNote", "NoteEffect_Trill",
// "NoteEffect_Harmonic_Artificial" and "Note_SoundDuration".
bool handles(const QString& id);
void run(const QString& id, const Context& context);

// The played duration percent a stored "durationPercent" shows: × 100, rounded half away from zero; 100 when
// absent or not a number.
int durationPercentShown(const Json& note);

}
