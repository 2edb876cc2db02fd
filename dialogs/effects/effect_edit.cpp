/*
 * Holds one edit from the cursor to the commit. The constructor checks the cursor, takes the
 * working document and keeps the beat twice: `workingBeat` in the shared context, which the
 * preview gets, and `beat_`, which the command changes. commit() puts `beat_` into a copy of the
 * working document and hands that to the host; without that call the score stays as it was.
 */
#include "dialogs/effects/effect_edit.h"

#include "dialogs/effects/effect_dialog_base.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/edit_host.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <stdexcept>

namespace tesk::effectCommands {

namespace {

// The cursor's beat list of a document (whole or one track's working copy).
Json& editedBeatsAt(Json& document, const editing::Selection& cursor)
{
    Json& measure = editing::measureAt(document, cursor.track, cursor.bar);
    Json* beats = editing::voiceBeats(measure, cursor.voice);
    if (beats == nullptr)
        throw std::runtime_error("The cursor is not on a voice of the score.");
    return *beats;
}

}

std::shared_ptr<Score> effectScoreOf(const Context& context)
{
    std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr)
        throw std::runtime_error("There is no score to edit.");
    return score;
}

// `context` is kept by reference and has to outlive the edit; `score_` shares ownership, so the
// score lives at least as long as the edit.
EffectEdit::EffectEdit(const Context& context, const QString& id, Copy copy)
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
    shared_ = std::make_shared<effects::EffectContext>();
    shared_->cursor = cursor_;
    // A beat number at or past the end counts as new: with four beats, 4 and 6 both append a
    // fifth.
    shared_->newBeat = cursor_.beat >= static_cast<int>(liveBeats->size());
    // A beat added past the end needs the whole document, to restamp the bars after it.
    const bool whole = copy == Copy::Whole || shared_->newBeat;
    shared_->workingCopy = whole ? score_->document : editing::trackWorkingCopy(*score_, page);
    shared_->workingBeat = shared_->newBeat ? editing::restBeat(context.entryDuration)
                                            : liveBeats->at(static_cast<std::size_t>(cursor_.beat));
    shared_->selectedNote = effects::noteOnString(shared_->workingBeat, cursor_.string);
    beat_ = shared_->workingBeat;
}

const Track& EffectEdit::track() const
{
    return score_->tracks.at(static_cast<std::size_t>(cursor_.track));
}

// Without a selected note the negative index turns into a huge number, for which at() throws;
// callers ask hasNote() first.
Json& EffectEdit::note()
{
    return beat_.at("notes").at(static_cast<std::size_t>(shared_->selectedNote));
}

int EffectEdit::openPitch() const
{
    const auto& tuning = track().tuning;
    // Strings count from 1; one outside the tuning gives an open pitch of 0 plus the capo.
    const int index = cursor_.string - 1;
    const int open = index >= 0 && index < static_cast<int>(tuning.size()) ? tuning[static_cast<std::size_t>(index)] : 0;
    return open + track().offset;
}

void EffectEdit::installPreview(EffectDialogBase& dialog, const char* key, bool beatLevel)
{
    effects::installEffectPreview(dialog, key, beatLevel, shared_, context_.previewPlayer);
}

void EffectEdit::stopPreview() const
{
    if (context_.previewPlayer.stop)
        context_.previewPlayer.stop();
}

void EffectEdit::commit(const std::function<void(Json& measure)>& alsoInBar)
{
    Json document = shared_->workingCopy;
    Json& beats = editedBeatsAt(document, cursor_);
    if (shared_->newBeat) {
        if (beat_ == editing::restBeat(context_.entryDuration))
            return;
        beats.push_back(beat_);
        editing::stampTimeline(document);
    } else {
        beats.at(static_cast<std::size_t>(cursor_.beat)) = beat_;
    }
    // Runs with the edited beat already in its bar, and not at all for a plain rest past the end,
    // which has returned above.
    if (alsoInBar)
        alsoInBar(editing::measureAt(document, cursor_.track, cursor_.bar));
    editing::commitDocument(context_.host, label(), std::move(document), cursor_);
}

QString EffectEdit::label() const
{
    QString text = context_.host.actionText(id_);
    // Menu texts mark their shortcut letter with an ampersand: "Trem&olo" becomes "Tremolo".
    text.remove(QLatin1Char('&'));
    return text;
}

Json& effectObject(Json& item)
{
    // The access itself adds a missing "effect", so calling this can already change the item. A
    // command that may still give up reads through memberOrNull() instead.
    Json& effect = item["effect"];
    if (!effect.is_object())
        effect = Json::object();
    return effect;
}

// Returns a copy and adds nothing to `object`. Anything but an object gives null, which lets calls
// be nested: a beat without "effect" yields null for its "chord" too.
Json memberOrNull(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? Json() : *found;
}

}
