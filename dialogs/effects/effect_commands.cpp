#include "dialogs/effects/effect_commands.h"

#include "chords/chord_proposal.h"
#include "dialogs/chords/chord_diagram_dialog.h"
#include "dialogs/effects/brush_dialog.h"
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

std::shared_ptr<Score> effectScoreOf(const Context& context)
{
    std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr)
        throw std::runtime_error("There is no score to edit.");
    return score;
}

// The cursor's beat list of a document (whole or one track's working copy), created where a voice has none.
Json& beatsAt(Json& document, const editing::Selection& cursor)
{
    Json& measure = editing::measureAt(document, cursor.track, cursor.bar);
    Json* beats = editing::voiceBeats(measure, cursor.voice);
    if (beats == nullptr)
        throw std::runtime_error("The cursor is not on a voice of the score.");
    return *beats;
}

// What every beat and note command shares: the working document, the edited beat and note, and the commit.
class EffectEdit {
public:
    EffectEdit(const Context& context, const QString& id)
        : context_(context)
        , id_(id)
        , score_(effectScoreOf(context))
    {
        ScorePage& page = context.host.page();
        cursor_ = editing::pageCursor(page);
        if (cursor_.track < 0 || cursor_.track >= static_cast<int>(score_->tracks.size()) || cursor_.bar < 0
            || cursor_.bar >= score_->barCount)
            throw std::runtime_error("The cursor is not on a bar of the score.");
        const Json* liveBeats =
            editing::voiceBeats(editing::measureAt(score_->document, cursor_.track, cursor_.bar), cursor_.voice);
        if (liveBeats == nullptr || cursor_.beat < 0)
            throw std::runtime_error("The cursor is not on a voice of the score.");
        auto shared = std::make_shared<effects::EffectContext>();
        shared->cursor = cursor_;
        shared->newBeat = cursor_.beat >= static_cast<int>(liveBeats->size());
        // Only a beat added past the end needs the whole document, to restamp the bars after it.
        shared->workingCopy = shared->newBeat ? score_->document : editing::trackWorkingCopy(*score_, page);
        shared->workingBeat = shared->newBeat ? editing::restBeat(context.entryDuration)
                                              : liveBeats->at(static_cast<std::size_t>(cursor_.beat));
        shared->selectedNote = effects::noteOnString(shared->workingBeat, cursor_.string);
        context_shared_ = shared;
        beat_ = shared->workingBeat;
    }

    const Track& track() const { return score_->tracks.at(static_cast<std::size_t>(cursor_.track)); }
    const effects::EffectContext& effectContext() const { return *context_shared_; }
    Json& beat() { return beat_; }
    bool hasNote() const { return context_shared_->selectedNote >= 0; }
    Json& note() { return beat_.at("notes").at(static_cast<std::size_t>(context_shared_->selectedNote)); }
    const editing::Selection& cursor() const { return cursor_; }

    // The open pitch of the cursor's string plus the capo.
    int openPitch() const
    {
        const auto& tuning = track().tuning;
        const int index = cursor_.string - 1;
        const int open = index >= 0 && index < static_cast<int>(tuning.size()) ? tuning[static_cast<std::size_t>(index)]
                                                                               : 0;
        return open + track().offset;
    }

    void installPreview(EffectDialogBase& dialog, const char* key, bool beatLevel)
    {
        effects::installEffectPreview(dialog, key, beatLevel, context_shared_, context_.previewPlayer);
    }

    void stopPreview() const
    {
        if (context_.previewPlayer.stop)
            context_.previewPlayer.stop();
    }

    // Puts the edited beat into the working document and commits it under the command's text; a new beat past
    // the last one is added only when it is no longer a plain rest.
    void commit()
    {
        Json document = context_shared_->workingCopy;
        Json& beats = beatsAt(document, cursor_);
        if (context_shared_->newBeat) {
            if (beat_ == editing::restBeat(context_.entryDuration))
                return;
            beats.push_back(beat_);
            editing::stampTimeline(document);
        } else {
            beats.at(static_cast<std::size_t>(cursor_.beat)) = beat_;
        }
        editing::commitDocument(context_.host, label(), std::move(document), cursor_);
    }

private:
    QString label() const
    {
        QString text = context_.host.actionText(id_);
        text.remove(QLatin1Char('&'));
        return text;
    }

    const Context& context_;
    QString id_;
    std::shared_ptr<Score> score_;
    editing::Selection cursor_;
    std::shared_ptr<effects::EffectContext> context_shared_;
    Json beat_;
};

Json& effectObject(Json& note)
{
    Json& effect = note["effect"];
    if (!effect.is_object())
        effect = Json::object();
    return effect;
}

Json memberOrNull(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? Json() : *found;
}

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
    try {
        outcome = context.runner.run(dialog);
    } catch (...) {
        edit.stopPreview();
        throw;
    }
    edit.stopPreview();
    if (outcome != QDialog::Accepted)
        return;
    if (dialog.result.is_null() && stored.is_null())
        return;
    effectObject(edit.beat())["chord"] = dialog.result;
    edit.commit();
}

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
    const bool cleared = dialog.result.is_null();
    effect["hasRasgueado"] = !cleared && dialog.rasgueadoChecked();
    effect["stroke"] = cleared ? effects::neutralStroke() : dialog.result;
    edit.commit();
}

void graceNote(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    edit.stopPreview();
    const Json grace = edit.hasNote() ? memberOrNull(memberOrNull(edit.note(), "effect"), "grace") : Json();
    const int noteFret = edit.hasNote() ? static_cast<int>(editing::integerOr(edit.note(), "value", 0)) : 0;
    GraceNoteDialog dialog(grace, context.parent, effects::highestPlayableFret(edit.openPitch()), noteFret);
    edit.installPreview(dialog, "grace", false);
    dialog.gracePreview = dialog.preview;
    const bool accepted = effects::runEffectDialog(context.runner, dialog, edit.hasNote());
    edit.stopPreview();
    if (!accepted || !edit.hasNote())
        return;
    effectObject(edit.note())["grace"] = dialog.result;
    edit.commit();
}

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
        if (stored.is_object() && editing::integerOr(stored, "type", 1) >= 2)
            start = stored;
        noteFret = static_cast<int>(editing::integerOr(edit.note(), "value", 0));
        maxFret = effects::highestPlayableFret(edit.openPitch());
        tapFret = std::min(noteFret + 12, 99);
        pitch = edit.openPitch() + noteFret;
    }
    HarmonicDialog dialog(start, context.parent, maxFret, tapFret, pitch, noteFret);
    edit.installPreview(dialog, "harmonic", false);
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    effectObject(edit.note())["harmonic"] = dialog.result;
    edit.commit();
}

void noteDuration(const Context& context, const QString& id)
{
    EffectEdit edit(context, id);
    const int shown = edit.hasNote() ? durationPercentShown(edit.note()) : 100;
    QDialog dialog(context.parent);
    dialog.setObjectName(QStringLiteral("NoteDurationDialog"));
    dialog.setWindowTitle(QStringLiteral("Note Duration"));
    auto* layout = new QVBoxLayout(&dialog);
    QSpinBox* percent = effects::makeSpinBox("NoteDurationPercent", 5, 9999, shown);
    percent->setSingleStep(5);
    percent->setSuffix(QStringLiteral("%"));
    layout->addWidget(percent);
    layout->addWidget(effects::makeWrappedLabel(QStringLiteral("Played duration relative to the beat.")));
    dialogs::addButtonBox(&dialog, layout);
    const int opened = percent->value();
    if (!effects::runEffectDialog(context.runner, dialog, edit.hasNote()) || !edit.hasNote())
        return;
    // An untouched box keeps the stored fraction, which the whole percent shown may have rounded.
    if (percent->value() == opened)
        return;
    edit.note()["durationPercent"] = percent->value() / 100.0;
    edit.commit();
}

}

bool handles(const QString& id)
{
    static const QStringList ids = {
        QStringLiteral("Beat_Text"),           QStringLiteral("Beat_ChordDiagram"),
        QStringLiteral("BeatEffect_Downstroke"),
        QStringLiteral("BeatEffect_Upstroke"), QStringLiteral("NoteEffect_GraceNote"),
        QStringLiteral("NoteEffect_Trill"),    QStringLiteral("NoteEffect_Harmonic_Artificial"),
        QStringLiteral("Note_SoundDuration")};
    return ids.contains(id);
}

void run(const QString& id, const Context& context)
{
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
    if (!std::isfinite(percent))
        return 100;
    return static_cast<int>(std::lround(std::clamp(percent, -1e9, 1e9)));
}

}
