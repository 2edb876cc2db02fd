/*
 * Turns a command id into one modal edit of the cursor's beat or note. run() picks the function
 * for the id. The usual path builds an EffectEdit, reads the stored effect from its beat copy,
 * opens a dialog on it and, once accepted, writes the outcome into the copy and calls commit().
 * Until then nothing reaches the score, so an early return simply drops the edit. Note effects are
 * stored only when the cursor's string has a note; beat effects do not need one.
 */
#include "dialogs/effects/effect_commands.h"

#include "dialogs/effects/bend_effect_dialog.h"
#include "chords/chord_proposal.h"
#include "dialogs/chords/chord_diagram_dialog.h"
#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/effect_edit.h"
#include "dialogs/effects/grace_note_dialog.h"
#include "dialogs/effects/harmonic_dialog.h"
#include "dialogs/effects/text_effect_dialog.h"
#include "dialogs/effects/trill_dialog.h"
#include "dialogs/modal_runner.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/edit_host.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tesk::effectCommands {

namespace {

// Works on a copy of the bar rather than through EffectEdit, and quietly does nothing when the
// cursor is on no existing beat; a position past the last beat adds none.
void beatText(const Context& context)
{
    const std::shared_ptr<Score> score = effectScoreOf(context);
    const editing::Selection cursor = editing::pageCursor(context.host.page());
    if (cursor.track < 0 || cursor.track >= static_cast<int>(score->tracks.size()) || cursor.bar < 0
        || cursor.bar >= score->barCount)
        return;
    Json after = editing::measureAt(score->document, cursor.track, cursor.bar);
    Json* beats = editing::voiceBeats(after, cursor.voice);
    if (beats == nullptr || cursor.beat < 0 || cursor.beat >= static_cast<int>(beats->size()))
        return;
    // Refers into `after`, so the text set below is already in the bar handed to the commit.
    Json& beat = beats->at(static_cast<std::size_t>(cursor.beat));
    TextEffectDialog dialog(memberOrNull(beat, "text"), context.parent);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    beat["text"] = dialog.result;
    editing::commitSingleMeasure(context.host, QStringLiteral("Text"), cursor.track, cursor.bar, std::move(after),
                                 cursor, false);
}

// The chord diagram of the cursor beat: its own chord, or the one proposed for it; OK stores the dialog's chord
// (null removes it), and a beat past the last one is added only when it carries one.
void chordDiagram(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    const Json used = chords::usedChords(context.host.liveScore()->document);
    const Json stored = memberOrNull(memberOrNull(edit.beat(), "effect"), "chord");
    // Only the dialog starts from the proposal; `stored` stays as the beat had it, for the test
    // after the dialog.
    Json chord = stored;
    if (chord.is_null() && context.proposeChord)
        chord = context.proposeChord();
    const Track& track = edit.track();
    const Json& trackObject =
        editing::tracksOf(edit.effectContext().workingCopy).at(static_cast<std::size_t>(edit.cursor().track));
    const int fretCount = static_cast<int>(editing::integerOr(trackObject, "fretCount", 24));
    const int transposition = context.trackTransposition ? context.trackTransposition(edit.cursor().track) : 0;
    ChordDiagramDialog dialog(chord, track.stringCount, context.parent, track.tuning, track.offset, used,
                              context.settingsPath, fretCount, transposition);
    dialog.auditionCallback = context.auditionChord;
    dialog.libraryStoreFailed = context.chordLibraryFailed;
    int outcome = QDialog::Rejected;
    // The audition is stopped also when the runner throws, before the failure travels on.
    try {
        outcome = context.runner.run(dialog);
    } catch (...) {
        edit.stopPreview();
        throw;
    }
    edit.stopPreview();
    if (outcome != QDialog::Accepted)
        return;
    // No chord before and none now leaves nothing to store. Returning here also keeps a rest past
    // the last beat from being added merely because a null "chord" was written into it.
    if (dialog.result.is_null() && stored.is_null())
        return;
    effectObject(edit.beat())["chord"] = dialog.result;
    edit.commit();
}

// The rasgueado flag lies in the beat effect next to the stroke, so it is read and written apart
// from the dialog's result.
void brush(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    const int direction = id == QLatin1String("BeatEffect_Upstroke") ? 1 : 2;
    const Json beatEffect = memberOrNull(edit.beat(), "effect");
    const Json rasgueado = memberOrNull(beatEffect, "hasRasgueado");
    BrushDialog dialog(memberOrNull(beatEffect, "stroke"), direction, context.parent,
                       rasgueado.is_boolean() && rasgueado.get<bool>());
    edit.installPreview(dialog, "stroke", true);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    Json& effect = effectObject(edit.beat());
    // A null result comes from Clear: it drops the flag even if the box is still checked, and
    // stores a neutral stroke object instead of null.
    const bool cleared = dialog.result.is_null();
    effect["hasRasgueado"] = !cleared && dialog.rasgueadoChecked();
    effect["stroke"] = cleared ? effects::neutralStroke() : dialog.result;
    edit.commit();
}

// The dialog opens without a note too, then with fret 0 and no stored grace; nothing is written in
// that case.
void graceNote(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    edit.stopPreview();
    const Json grace = edit.hasNote() ? memberOrNull(memberOrNull(edit.note(), "effect"), "grace") : Json();
    const int noteFret = edit.hasNote() ? static_cast<int>(editing::integerOr(edit.note(), "value", 0)) : 0;
    GraceNoteDialog dialog(grace, context.parent, effects::highestPlayableFret(edit.openPitch()), noteFret);
    edit.installPreview(dialog, "grace", false);
    // Taken after installPreview(), since an earlier assignment would miss the callback that it
    // puts into `preview`.
    dialog.gracePreview = dialog.preview;
    const bool accepted = effects::runEffectDialog(context.runner, dialog, edit.hasNote());
    edit.stopPreview();
    if (!accepted || !edit.hasNote())
        return;
    effectObject(edit.note())["grace"] = dialog.result;
    edit.commit();
}

// Acts as a toggle: a note that has a trill loses it at once, without a dialog. The dialog is
// reached only without a stored trill and therefore opens on null.
void trill(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    if (edit.hasNote() && !memberOrNull(memberOrNull(edit.note(), "effect"), "trill").is_null()) {
        effectObject(edit.note())["trill"] = nullptr;
        edit.commit();
        return;
    }
    int maxFret = 99;
    int noteFret = 0;
    if (edit.hasNote()) {
        const Json& track = editing::tracksOf(edit.effectContext().workingCopy).at(
            static_cast<std::size_t>(edit.cursor().track));
        const int fretCount = static_cast<int>(editing::integerOr(track, "fretCount", 24));
        // The lower of both limits holds: with 24 frets on the track and a playable limit of 20,
        // the dialog gets 20.
        maxFret = std::min(fretCount, effects::highestPlayableFret(edit.openPitch()));
        noteFret = static_cast<int>(editing::integerOr(edit.note(), "value", 0));
    }
    TrillDialog dialog(Json(), context.parent, maxFret, noteFret);
    edit.installPreview(dialog, "trill", false);
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    effectObject(edit.note())["trill"] = dialog.result;
    edit.commit();
}

void harmonic(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    Json start;
    int maxFret = 99;
    int tapFret = 12;
    int pitch = 0;
    int noteFret = 0;
    if (edit.hasNote()) {
        const Json stored = memberOrNull(memberOrNull(edit.note(), "effect"), "harmonic");
        // Only a stored type of 2 or more is shown for editing; a missing type reads as 1 and,
        // like type 1 itself, lets the dialog start from null.
        if (stored.is_object() && editing::integerOr(stored, "type", 1) >= 2)
            start = stored;
        noteFret = static_cast<int>(editing::integerOr(edit.note(), "value", 0));
        maxFret = effects::highestPlayableFret(edit.openPitch());
        // Twelve frets above the note, at most 99: fret 7 gives 19, fret 90 gives 99.
        tapFret = std::min(noteFret + 12, 99);
        // openPitch() already holds the capo: an open string of 64, a capo at 2 and fret 5 give
        // 71.
        pitch = edit.openPitch() + noteFret;
    }
    HarmonicDialog dialog(start, context.parent, maxFret, tapFret, pitch, noteFret);
    edit.installPreview(dialog, "harmonic", false);
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    effectObject(edit.note())["harmonic"] = dialog.result;
    edit.commit();
}

void bend(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    const Json stored = edit.hasNote() ? memberOrNull(memberOrNull(edit.note(), "effect"), "bend") : Json();
    // The same dialog class serves tremoloBar(), which passes true here.
    BendEffectDialog dialog(stored, false, context.parent);
    edit.installPreview(dialog, "bend", false);
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    effectObject(edit.note())["bend"] = dialog.result;
    edit.commit();
}

// Stored on the beat, not on a note, so it runs the dialog without the note check and also works
// on a rest.
void tremoloBar(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    BendEffectDialog dialog(memberOrNull(memberOrNull(edit.beat(), "effect"), "tremoloBar"), true, context.parent);
    edit.installPreview(dialog, "tremoloBar", true);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    effectObject(edit.beat())["tremoloBar"] = dialog.result;
    edit.commit();
}

void noteDuration(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    const int shown = edit.hasNote() ? durationPercentShown(edit.note()) : 100;
    NoteDurationDialog dialog(shown, context.parent);
    QSpinBox* percent = dialog.percent;
    // Read back from the box, which may hold another number than `shown`: a stored 0.02 gives 2,
    // but the box begins at 5. Comparing with `shown` would take such an untouched box for edited.
    const int opened = percent->value();
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    // An untouched box keeps the stored fraction, which the whole percent shown may have rounded.
    if (percent->value() == opened)
        return;
    // Stored as a fraction: 75 % becomes 0.75.
    edit.note()["durationPercent"] = percent->value() / 100.0;
    edit.commit();
}

}

NoteDurationDialog::NoteDurationDialog(int percentShown, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NoteDurationDialog"));
    setWindowTitle(QStringLiteral("Note Duration"));
    auto* layout = new QVBoxLayout(this);
    percent = effects::makeSpinBox("NoteDurationPercent", 5, 9999, percentShown);
    // The step governs the arrows only; a typed value such as 33 is taken as it is, within 5 to
    // 9999.
    percent->setSingleStep(5);
    percent->setSuffix(QStringLiteral("%"));
    layout->addWidget(percent);
    layout->addWidget(effects::makeWrappedLabel(QStringLiteral("Played duration relative to the beat.")));
    dialogs::addButtonBox(this, layout);
}

// Has to name the same ids as the chain in run(), which throws for an id it does not know.
bool handles(const QString& id)
{
    static const QStringList ids = {
        QStringLiteral("Beat_Text"),           QStringLiteral("Beat_ChordDiagram"),
        QStringLiteral("BeatEffect_Downstroke"),
        QStringLiteral("BeatEffect_Upstroke"), QStringLiteral("NoteEffect_GraceNote"),
        QStringLiteral("NoteEffect_Trill"),    QStringLiteral("NoteEffect_Harmonic_Artificial"),
        QStringLiteral("Note_SoundDuration"),  QStringLiteral("NoteEffect_Bend"),
        QStringLiteral("BeatEffect_TremoloBar")};
    return ids.contains(id);
}

void run(const QString& id, const Context& context)
{
    // The destructor runs however run() is left, also while an exception unwinds the stack. An
    // exception leaving it would end the program, hence the catch.
    struct RhythmBack {
        editing::EditHost& host;
        ~RhythmBack()
        {
            try {
                host.syncRhythm(false);
            } catch (const std::exception&) {
                // The buttons only lag behind the score until the next cursor move.
            }
        }
    } rhythmBack{context.host};
    if (id == QLatin1String("Beat_Text"))
        beatText(context);
    else if (id == QLatin1String("Beat_ChordDiagram"))
        chordDiagram(context, id);
    else if (id == QLatin1String("BeatEffect_Downstroke") || id == QLatin1String("BeatEffect_Upstroke"))
        brush(context, id);
    else if (id == QLatin1String("NoteEffect_GraceNote"))
        graceNote(context, id);
    else if (id == QLatin1String("NoteEffect_Trill"))
        trill(context, id);
    else if (id == QLatin1String("NoteEffect_Harmonic_Artificial"))
        harmonic(context, id);
    else if (id == QLatin1String("NoteEffect_Bend"))
        bend(context, id);
    else if (id == QLatin1String("BeatEffect_TremoloBar"))
        tremoloBar(context, id);
    else if (id == QLatin1String("Note_SoundDuration"))
        noteDuration(context, id);
    else
        throw std::runtime_error("Unknown effect command.");
}

int durationPercentShown(const Json& note)
{
    const Json* stored = editing::memberOf(note, "durationPercent");
    if (stored == nullptr || !stored->is_number())
        return 100;
    const double percent = stored->get<double>() * 100.0;
    // A product that overflows, as for a stored 1e307, is infinite and falls back to 100 like a
    // missing member.
    if (!std::isfinite(percent))
        return 100;
    // The clamp comes first so that the rounded number fits an int; 0.125 becomes 12.5 and is
    // shown as 13.
    return static_cast<int>(std::lround(std::clamp(percent, -1e9, 1e9)));
}

}
