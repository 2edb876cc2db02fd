#pragma once
// Hearing an effect while its dialog is open: every change in the dialog plays the edited note or beat 60 ms
// after the last one, from a copy of the cursor's bar that carries the effect, and closing the dialog silences
// it. Also the run of a note-effect dialog, which refuses OK while no note is selected, and the small pieces the
// dispatcher's own dialogs are built from.
#include "dialogs/button_box.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class EffectDialogBase;
class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTimer;

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::effects {

// What an effect command prepares before its dialog opens; the preview reads it and never changes it.
struct EffectContext {
    // The cursor stands after the last beat of its voice; the working beat is then a new rest.
    bool newBeat = false;
    // The document the change is committed from; its "song" holds "tracks".
    Json workingCopy;
    editing::Selection cursor;
    Json workingBeat;
    // Index in the working beat's "notes" of the first note on the cursor's string; -1 when there is none.
    int selectedNote = -1;
};

// The index of the first note of the beat on the string, -1 when there is none.
int noteOnString(const Json& beat, int string);

// Where the preview plays: an audition of one bar at a tick, and the stop of the preview player.
struct PreviewPlayer {
    std::function<void(const Json& measure, std::int64_t tick)> audition;
    std::function<void()> stop;
};

// The cursor's bar from the working copy with the effect written into the cursor's beat (beat level: the beat's
// "effect"[key], plus "hasRasgueado" when given; note level: every note on the cursor's string), and the tick of
// the working beat; nothing when the cursor stands after the last beat or a note effect has no note.
struct PreviewBar {
    Json measure;
    std::int64_t tick = 0;
};
std::optional<PreviewBar> previewBar(const EffectContext& context, const std::string& key, bool beatLevel,
                                     const Json& effect, std::optional<bool> rasgueado);

// Gives the dialog its live preview: `preview` plays the effect as above (stopping the player first, always), a
// single-shot 60 ms timer ("EffectPreviewTimer", child of the dialog) restarted by every value change of the
// dialog's widgets plays effect() (null while "Enable effect" is unchecked) when it fires, and closing the dialog
// stops the player. A failing preview is dropped; the dialog stays usable. Returns the timer.
QTimer* installEffectPreview(EffectDialogBase& dialog, const std::string& key, bool beatLevel,
                             std::shared_ptr<const EffectContext> context, PreviewPlayer player);

// The timer's tick on its own: plays what the dialog shows now, through its `preview`.
void previewDialogNow(EffectDialogBase& dialog) noexcept;

// The hint shown in a note-effect dialog while no note is selected.
QString noNoteHint();

// Runs a note-effect dialog through the runner; without a selected note its OK is disabled and the hint stands
// just above the buttons. True when the dialog was accepted.
bool runEffectDialog(const dialogs::ModalRunner& runner, QDialog& dialog, bool hasSelectedNote);

QSpinBox* makeSpinBox(const char* objectName, int minimum, int maximum, int value);
QLabel* makeWrappedLabel(const QString& text);

}
