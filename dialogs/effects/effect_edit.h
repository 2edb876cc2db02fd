#pragma once
// The frame every command that edits one beat or one note of the cursor through a dialog shares: the working
// document (the cursor track's working copy, or the whole score when asked or when a beat is added past the end),
// a copy of the cursor's beat for the dialog to change, the note on the cursor's string, the live preview, and the
// commit of the document as one undo step named after the command.
#include "dialogs/effects/effect_preview.h"
#include "editing/selection.h"
#include "model/json.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class EffectDialogBase;
class QWidget;

namespace tesk {
class Score;
struct Track;
}

namespace tesk::editing {
class EditHost;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::effectCommands {

// Built from the host and the runner; every member after them starts empty, so a caller names only what it uses.
struct Context {
    editing::EditHost& host;
    const dialogs::ModalRunner& runner;
    QWidget* parent = nullptr;
    // The preview player's audition and stop.
    effects::PreviewPlayer previewPlayer{};
    // The Duration a new beat past the last one takes (the window's current entry duration).
    Json entryDuration{};
    // What the chord diagram needs of the window: the chord proposed for a beat without one (null for none), the
    // audition of the diagram's pitches on the cursor's track, the semitones a track is shown transposed by, the
    // settings file holding the chord library, and the report of a library that could not be stored.
    std::function<Json()> proposeChord{};
    std::function<void(const std::vector<int>& pitches)> auditionChord{};
    std::function<int(int track)> trackTransposition{};
    QString settingsPath{};
    std::function<void()> chordLibraryFailed{};
};

// The live score, or the sentence that there is none.
std::shared_ptr<Score> effectScoreOf(const Context& context);

class EffectEdit {
public:
    enum class Copy { Track, Whole };

    // Throws when there is no score or the cursor is not on a bar and voice of it.
    EffectEdit(const Context& context, const QString& id, Copy copy = Copy::Track);

    const Score& score() const { return *score_; }
    const Track& track() const;
    const effects::EffectContext& effectContext() const { return *shared_; }
    const editing::Selection& cursor() const { return cursor_; }
    // The edited beat: a copy of the cursor's beat, or a rest of the entry duration past the last beat.
    Json& beat() { return beat_; }
    bool newBeat() const { return shared_->newBeat; }
    bool hasNote() const { return shared_->selectedNote >= 0; }
    // The first note of the edited beat on the cursor's string; only when hasNote().
    Json& note();
    // The open pitch of the cursor's string plus the capo.
    int openPitch() const;

    // Gives the dialog its live preview of the edited beat with the effect under `key`.
    void installPreview(EffectDialogBase& dialog, const char* key, bool beatLevel);
    void stopPreview() const;

    // Puts the edited beat into the working document and commits it under the command's text; a new beat past
    // the last one is added only when it is no longer a plain rest. An unchanged document records nothing.
    // `alsoInBar` changes the working copy of the cursor's bar further before the commit, in the same step.
    void commit(const std::function<void(Json& measure)>& alsoInBar = {});

private:
    QString label() const;

    const Context& context_;
    QString id_;
    std::shared_ptr<Score> score_;
    editing::Selection cursor_;
    std::shared_ptr<effects::EffectContext> shared_;
    Json beat_;
};

// note["effect"], made an object when it is not one.
Json& effectObject(Json& item);
// object[key] when `object` is an object holding it, else null.
Json memberOrNull(const Json& object, const char* key);

}
