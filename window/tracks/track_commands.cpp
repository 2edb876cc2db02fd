/*
 * Runs the modal dialogs that edit or add a track and hands the accepted result to
 * editing::commitTracks. For an edit, the stored track is kept as oldTrack while the dialog's
 * edited copy passes in a fixed order through the strings or tuning question, the pitch check and
 * the question about the neck. A Settled::GoBack or a failed pitch check shows the same dialog
 * again, and commitTrack is reached only when all stages agree. For an insertion, newTrack builds
 * the starting JSON, the dialog finishes it, and the song's track references are shifted in a copy
 * that travels with the same commit.
 */
#include "window/tracks/track_commands.h"

#include "dialogs/modal_runner.h"
#include "dialogs/track/add_track_dialog.h"
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/unplayable_notes.h"
#include "editing/document_commit.h"
#include "editing/edit_host.h"
#include "editing/json_read.h"
#include "editing/track_commit.h"
#include "formats/gp/presave_checks.h"
#include "model/bar_list.h"
#include "model/defaults.h"
#include "model/score.h"
#include "playback/preview/audition_sequence.h"
#include "tools/retune.h"
#include "tools/track_notes.h"
#include "view/score_page.h"
#include "window/tracks/mixer_commands.h"
#include "window/tracks/track_channels.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace tesk::trackCommands {

namespace {

// insertTrack refuses once the count reaches this, so a score of 255 tracks still takes one more
// and a score of 256 does not.
constexpr int maximumTracks = 256;

// A missing or malformed "strings" member counts as 0 strings, and then every note with a string
// number of 1 or more lies above the count.
int stringCountOf(const Json& track)
{
    const Json* strings = editing::memberOf(track, "strings");
    return strings != nullptr && strings->is_array() ? int(strings->size()) : 0;
}

// Calls visit(beat, note index) for every note of the track, beat by beat.
template<typename Document, typename Visit>
void forEachTrackNote(Document& track, Visit&& visit)
{
    // The visitor gets whole beats, including those without notes, and looks into "notes" itself.
    // A level that is missing or not an array is skipped, so an incomplete track yields fewer
    // beats instead of an exception. With a const Document the beats are const too, which lets the
    // reading and the removing helper share this walk.
    auto* measures = editing::memberOf(track, "measures");
    if (measures == nullptr || !measures->is_array())
        return;
    for (auto& measure : *measures) {
        auto* voices = editing::memberOf(measure, "voices");
        if (voices == nullptr || !voices->is_array())
            continue;
        for (auto& voice : *voices) {
            auto* beats = editing::memberOf(voice, "beats");
            if (beats == nullptr || !beats->is_array())
                continue;
            for (auto& beat : *beats)
                visit(beat);
        }
    }
}

// String numbers are compared directly with a string count, so string 6 still fits a track of 6
// strings. A note without the member reads as 0 and is never above a count of 0 or more.
int noteString(const Json& note)
{
    return int(editing::integerOr(note, "string", 0));
}

// The answer of each question asked after the track dialog: Commit lets trackProperties go on to
// its next stage, GoBack drops the edited track and opens the dialog again.
enum class Settled { Commit, GoBack };

// What a settled change removed, told in the status bar once the change is committed (an installed score would
// clear an earlier message).
struct Removal {
    // Stays 0 when nothing was deleted, and trackProperties then shows no message.
    long long notes = 0;
};

// "Strings Removed": how the notes on removed strings go.
Settled askStringsRemoved(const Context& context, const Json& oldTrack, Json& newTrack, int stringCount,
                          const editing::NotePlaces& struckTies, Removal& removal)
{
    // Works on newTrack in place. That is harmless for an answer of Go Back, even after a move was
    // tried, because the caller then discards this track and takes a fresh result from the dialog.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Strings Removed"),
                    QStringLiteral("A string you are removing contains notes. Choose how to proceed."),
                    QMessageBox::NoButton, context.parent);
    box.setObjectName(QStringLiteral("StringsRemovedDialog"));
    QPushButton* move = box.addButton(QStringLiteral("Move notes to other strings if possible"), QMessageBox::AcceptRole);
    QPushButton* remove = box.addButton(QStringLiteral("Delete Notes"), QMessageBox::DestructiveRole);
    QPushButton* back = box.addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole);
    box.setDefaultButton(back);
    // Escape or closing the box counts as Go Back, so dismissing the question never deletes a
    // note.
    box.setEscapeButton(back);
    context.runner.run(box);
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked != nullptr && clicked == remove) {
        // The count has to be taken before the removal, as the number reported is the difference:
        // 40 notes before and 37 after give 3.
        const long long before = editing::noteCount(newTrack);
        removeNotesAbove(newTrack, stringCount);
        removal.notes = before - editing::noteCount(newTrack);
        return Settled::Commit;
    }
    if (clicked == nullptr || clicked != move)
        return Settled::GoBack;
    // Reached only for the move button. When every note finds a place, nothing was removed and
    // removal.notes stays 0; otherwise the second box offers to delete what cannot be placed.
    if (editing::retuneOnNeck(oldTrack, newTrack, false, false, struckTies))
        return Settled::Commit;
    QMessageBox failed(QMessageBox::Warning, QStringLiteral("Strings Removed"),
                       QStringLiteral("Some notes cannot be moved to the remaining strings."), QMessageBox::NoButton,
                       context.parent);
    QPushButton* deleteUnplayable = failed.addButton(QStringLiteral("Delete Unplayable Notes"), QMessageBox::DestructiveRole);
    QPushButton* failedBack = failed.addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole);
    failed.setDefaultButton(failedBack);
    failed.setEscapeButton(failedBack);
    context.runner.run(failed);
    if (failed.clickedButton() == nullptr || failed.clickedButton() != deleteUnplayable)
        return Settled::GoBack;
    // Starts again from oldTrack, which still has the notes on their old strings and the old
    // tuning, and returns how many notes were lost.
    removal.notes = editing::retuneRemovingUnplayable(oldTrack, newTrack, false, struckTies);
    return Settled::Commit;
}

// "Tuning Changed": whether the fingerings follow the new tuning.
Settled askTuningChanged(const Context& context, const Json& oldTrack, Json& newTrack,
                         const editing::NotePlaces& struckTies, Removal& removal)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Tuning Changed"),
                    QStringLiteral("Do you want to adjust fingerings so notes sound the same?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, context.parent);
    box.setObjectName(QStringLiteral("TuningChangedDialog"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    context.runner.run(box);
    const QAbstractButton* clicked = box.clickedButton();
    // No keeps each note's string and fret as the dialog returned them, so notes on a retuned
    // string sound at a new pitch. Cancel, Escape and closing the box fall through to GoBack
    // below.
    if (clicked != nullptr && clicked == box.button(QMessageBox::No))
        return Settled::Commit;
    if (clicked == nullptr || clicked != box.button(QMessageBox::Yes))
        return Settled::GoBack;
    if (editing::retuneOnNeck(oldTrack, newTrack, false, false, struckTies))
        return Settled::Commit;
    // The losses are worked out before asking, so that the question can name the notes that would
    // be removed, the harmonics and the merged ones before the user decides.
    const editing::PlacementLosses unplaced = editing::retuneLosses(oldTrack, newTrack, struckTies);
    const dialogs::UnplayableChoice choice = dialogs::askUnplayableNotes(
        context.runner, context.parent, QStringLiteral("UnplayableTuningDialog"), QStringLiteral("Tuning Changed"),
        dialogs::retuningQuestionText(unplaced.removed, unplaced.harmonics, unplaced.merged),
        !unplaced.merged.empty());
    if (choice == dialogs::UnplayableChoice::GoBack)
        return Settled::GoBack;
    // Both remaining choices end here. Only OctaveShift turns the flag on; the other one deletes
    // the unplayable notes without it.
    removal.notes = editing::retuneRemovingUnplayable(oldTrack, newTrack,
                                                      choice == dialogs::UnplayableChoice::OctaveShift, struckTies);
    return Settled::Commit;
}

// "Notes Beyond the Neck": notes that a shortened neck (or a retuning) leaves above the last fret keep their
// strings, frets and pitches when the change is applied, as the user is told here; the user may instead keep the
// old fret count or go back to the dialog. Asked only when the edit changes where such notes are.
Settled askNotesBeyondNeck(const Context& context, const Json& oldTrack, Json& newTrack)
{
    // Both tracks are measured so that an old condition does not raise the question at every edit.
    // If notes at fret 15 already lay beyond a 12-fret neck, renaming the track leaves the fret
    // count, the bars and the highest fret equal and passes silently; shortening a 24-fret neck to
    // 12 changes the fret count and asks.
    const editing::NotesBeyondNeck beyond = editing::notesBeyondNeck(newTrack);
    const editing::NotesBeyondNeck before = editing::notesBeyondNeck(oldTrack);
    if (beyond.bars.empty()
        || (beyond.fretCount == before.fretCount && beyond.bars == before.bars && beyond.highestFret == before.highestFret))
        return Settled::Commit;
    const bool shortened = beyond.fretCount < before.fretCount;
    // The last two texts are passed in one arg call, which fills %3 and %4 in a single pass, so a
    // percent sign inside one inserted text is not taken for a placeholder.
    const QString text =
        QStringLiteral("Notes beyond fret %1, up to fret %2, lie in %3. %4 keeps them as written, where the neck cannot "
                       "reach them.")
            .arg(beyond.fretCount)
            .arg(beyond.highestFret)
            .arg(barList(beyond.bars),
                 shortened ? QStringLiteral("Applying %1 frets").arg(beyond.fretCount) : QStringLiteral("Applying"));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Notes Beyond the Neck"), text, QMessageBox::NoButton,
                    context.parent);
    box.setObjectName(QStringLiteral("NotesBeyondNeckDialog"));
    // The button exists only when the neck got shorter, because otherwise there is no longer neck
    // to return to. The pointer is null in that case, and later uses must allow for it.
    QPushButton* keep =
        shortened ? box.addButton(QStringLiteral("Keep %1 Frets").arg(before.fretCount), QMessageBox::AcceptRole) : nullptr;
    QPushButton* apply = box.addButton(shortened ? QStringLiteral("Apply %1 Frets").arg(beyond.fretCount)
                                                 : QStringLiteral("Apply"),
                                       shortened ? QMessageBox::ApplyRole : QMessageBox::AcceptRole);
    QPushButton* back = box.addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole);
    box.setDefaultButton(keep != nullptr ? keep : apply);
    box.setEscapeButton(back);
    context.runner.run(box);
    const QAbstractButton* clicked = box.clickedButton();
    // The null test comes first because keep may be null as well: without it, a box closed with no
    // clicked button would match a missing Keep button and be taken as consent.
    if (clicked != nullptr && clicked == keep) {
        // Only the fret count goes back to its old value; the other edits made in the dialog are
        // still committed.
        newTrack["fretCount"] = before.fretCount;
        return Settled::Commit;
    }
    return clicked != nullptr && clicked == apply ? Settled::Commit : Settled::GoBack;
}

// The save refuses a note outside MIDI 0..127 (a capo raise, or frets kept under a higher tuning); refused here,
// the user can still mend the change, where a stored score would fail every later save. The track is lent to
// the check and given back, not copied.
bool pitchesFit(Json& track)
{
    // Builds the smallest document the check can read, a song with this one track, so the notes of
    // other tracks cannot cause a refusal here.
    Json document = {{"song", {{"tracks", Json::array()}}}};
    Json& tracks = document["song"]["tracks"];
    tracks.push_back(std::move(track));
    bool fits = true;
    // The exception is caught here and not passed on, because the track has been moved into the
    // temporary document and must be moved back on failure as well. The caller goes on using it
    // after either result.
    try {
        gp::checkPitchRange(document, nullptr);
    } catch (const std::exception&) {
        fits = false;
    }
    track = std::move(tracks[0]);
    return fits;
}

// Takes the edited track by value and moves it into the commit, so everything still needed from
// it, the string count and the name, is read first. The other tracks are added to the same edit
// only if their channel settings really changed.
void commitTrack(const Context& context, const Score& score, int track, const Json& oldTrack, Json edited)
{
    const bool channelChanged = editing::memberOrNull(edited, "channel") != editing::memberOrNull(oldTrack, "channel");
    const int strings = stringCountOf(edited);
    const QString name = [&] {
        const Json& value = editing::memberOrNull(edited, "name");
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }();
    editing::TrackEdit edit;
    if (channelChanged) {
        // The tracks sharing the channel follow; they are found on their other members, the notes left alone.
        const Json& tracks = score.document.at("song").at("tracks");
        // Copies the members of every track except "measures", with the edited track in place of
        // the stored one. Track indexes stay the same as in the score, which the comparison after
        // the spread relies on.
        Json shallow = Json::array();
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            Json members = Json::object();
            const Json& source = t == std::size_t(track) ? edited : tracks[t];
            for (auto member = source.begin(); member != source.end(); ++member)
                if (member.key() != "measures")
                    members[member.key()] = member.value();
            shallow.push_back(std::move(members));
        }
        Json song = {{"tracks", std::move(shallow)}};
        trackChannels::spreadChannelSettings(song, track);
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const Json& followed = song.at("tracks").at(t).at("channel");
            // Only a track whose "channel" differs after the spread is copied whole, measures
            // included, and joins the edit. If tracks 0 and 3 share a channel and the volume of
            // track 0 changes, the edit holds 0 and 3, while unaffected tracks stay out of it.
            if (t != std::size_t(track) && editing::memberOrNull(tracks[t], "channel") != followed) {
                Json other = tracks[t];
                other["channel"] = followed;
                edit.tracks.emplace(int(t), std::move(other));
            }
        }
        // The edited track's channel is read back as well, so it is committed exactly as the
        // spread left it.
        edited["channel"] = song.at("tracks").at(std::size_t(track)).at("channel");
    }
    edit.tracks.emplace(track, std::move(edited));
    const ScorePage& page = context.host.page();
    // Keeps the cursor on a string that exists: cursor string 7 on a track cut to 6 strings
    // becomes 6. The outer max gives 1 for a track with no strings.
    const editing::Selection after{track, page.cursorBar, page.cursorVoice, page.cursorBeat,
                                   std::max(1, std::min(page.cursorString, strings))};
    editing::commitTracks(context.host, QStringLiteral("Track properties"), std::move(edit), after);
    if (context.showTrackName)
        context.showTrackName(name);
}

// Both commands start here and do nothing on null, so no dialog opens without a score or during a
// load or save. The shared pointer must be held for the whole command, since the references into
// the document outlast several modal dialogs.
std::shared_ptr<Score> trackScore(const Context& context)
{
    std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr || context.host.loadingOrSaving())
        return nullptr;
    return score;
}

// Runs a dialog and stops the preview player after it, also when the dialog's own reaction failed.
int runThenStopPreview(const Context& context, QDialog& dialog)
{
    // A throw from the dialog leaves no code to return, so the stop is done in the handler and the
    // exception goes on to the caller. Without it the preview would keep sounding after the dialog
    // is gone.
    int code = QDialog::Rejected;
    try {
        code = context.runner.run(dialog);
    } catch (...) {
        if (context.stopPreview)
            context.stopPreview();
        throw;
    }
    if (context.stopPreview)
        context.stopPreview();
    return code;
}

// The callbacks are stored in the dialog and hold references to it and to the context, so both
// must outlive every call. The track is captured by copy. The program and the 12-string state are
// read from the dialog at each audition and follow the user's latest choice, while the bank comes
// from the track given here.
void installAuditions(const Context& context, AddTrackPropertiesDialog& dialog, const Json& track)
{
    const auto play = [&context, &dialog, track](const QList<int>& pitches) {
        if (context.audition)
            context.audition(track, pitches, dialog.program, int(editing::integerOr(editing::memberOrNull(track, "channel"), "bank", 0)),
                             dialog.is12String());
    };
    dialog.pitchAudition = [play](int pitch) { play(QList<int>{pitch}); };
    dialog.tuningAudition = play;
    dialog.libraryChanged = [&context] {
        if (context.libraryChanged)
            context.libraryChanged();
    };
}

}

// The walk does not stop at the first hit; found simply stays true from then on. With a count of
// 6, a note on string 7 is above and one on string 6 is not.
bool hasNotesAbove(const Json& track, int stringCount)
{
    bool found = false;
    forEachTrackNote(track, [&](const Json& beat) {
        const Json* notes = editing::memberOf(beat, "notes");
        if (notes != nullptr && notes->is_array())
            for (const Json& note : *notes)
                found = found || noteString(note) > stringCount;
    });
    return found;
}

void removeNotesAbove(Json& track, int stringCount)
{
    forEachTrackNote(track, [&](Json& beat) {
        Json* notes = editing::memberOf(beat, "notes");
        // A beat that already had no notes is left alone, so its status is not rewritten.
        if (notes == nullptr || !notes->is_array() || notes->empty())
            return;
        Json kept = Json::array();
        for (Json& note : *notes)
            if (noteString(note) <= stringCount)
                kept.push_back(std::move(note));
        // The notes have been moved out, so the array must be put back even when none was dropped.
        // Returning here leaves the beat's status unchanged.
        if (kept.size() == notes->size()) {
            *notes = std::move(kept);
            return;
        }
        *notes = std::move(kept);
        // Reached only after at least one note was dropped. A chord that keeps a note on a
        // remaining string keeps its status; only a beat that lost its last note gets the new one.
        if (notes->empty())
            editing::setEnum(beat, "status", "BeatStatus", 2);
    });
}

void trackProperties(const Context& context, bool instrumentOnly)
{
    const std::shared_ptr<Score> score = trackScore(context);
    if (score == nullptr)
        return;
    const int track = context.host.page().currentTrack;
    const Json& tracks = score->document.at("song").at("tracks");
    if (track < 0 || std::size_t(track) >= tracks.size())
        return;
    // A copy of the stored track, which every pass of the dialog loop is compared with and retuned
    // from, so an attempt that was taken back leaves no trace in the next.
    const Json oldTrack = tracks[std::size_t(track)];
    if (context.stopPlayback)
        context.stopPlayback();
    const QStringList names = context.patchNames ? context.patchNames(oldTrack) : QStringList();

    if (instrumentOnly) {
        InstrumentDialog dialog(oldTrack, names, context.parent, context.generalMidi && context.generalMidi(oldTrack));
        dialog.listen = [&context, &oldTrack](int program, int bank) {
            const preview::InstrumentAudition heard = preview::instrumentAudition(oldTrack);
            if (context.audition)
                context.audition(oldTrack, QList<int>(heard.pitches.begin(), heard.pitches.end()), program, bank,
                                 heard.octaveDoubling);
        };
        // Only the instrument dialog's result is committed here; the questions about strings,
        // tuning and neck belong to the properties dialog below.
        if (runThenStopPreview(context, dialog) != QDialog::Accepted || !dialog.result.is_object())
            return;
        commitTrack(context, *score, track, oldTrack, dialog.result);
        return;
    }

    AddTrackPropertiesDialog dialog(oldTrack, context.parent, context.settingsPath, false, names);
    dialog.runner = &context.runner;
    installAuditions(context, dialog, oldTrack);
    const bool percussion = editing::flagOr(oldTrack, "isPercussionTrack", false);
    // The ties that hold nothing, as the page and playback strike them, are retuned as the notes they sound.
    const editing::NotePlaces struckTies = editing::struckTiePlaces(score->tracks[std::size_t(track)]);
    for (;;) {
        // The same dialog object is run again after each Go Back, so its fields keep what the user
        // entered. The old result is cleared first, and a run that sets none is then seen as a
        // cancel.
        dialog.result = nullptr;
        if (runThenStopPreview(context, dialog) != QDialog::Accepted || !dialog.result.is_object())
            return;
        // The dialog builds its result afresh from the stored track on every OK, so it is taken, not copied.
        Json edited = std::move(dialog.result);
        const int strings = stringCountOf(edited);
        Settled settled = Settled::Commit;
        Removal removal;
        // The old track is tested against the new count, and this question takes precedence over
        // the tuning one. Going from 7 to 6 strings with a note on string 7 asks about the
        // strings; if string 7 is empty, the "strings" arrays still differ and the tuning question
        // follows, unless the track is percussion or has no notes.
        if (hasNotesAbove(oldTrack, strings))
            settled = askStringsRemoved(context, oldTrack, edited, strings, struckTies, removal);
        else if (!percussion && editing::memberOrNull(edited, "strings") != editing::memberOrNull(oldTrack, "strings")
                 && editing::hasNotes(oldTrack))
            settled = askTuningChanged(context, oldTrack, edited, struckTies, removal);
        if (settled == Settled::GoBack)
            continue;
        // Checked after the retuning, since moved or octave-shifted notes are the ones that would
        // be stored. The message appears in the dialog itself, which the next pass shows again.
        if (!pitchesFit(edited)) {
            dialog.problemLabel->setText(QStringLiteral("Some notes would sound outside MIDI notes 0–127."));
            dialog.problemLabel->show();
            continue;
        }
        if (askNotesBeyondNeck(context, oldTrack, edited) == Settled::GoBack)
            continue;
        commitTrack(context, *score, track, oldTrack, std::move(edited));
        if (removal.notes > 0)
            context.host.showStatusMessage(dialogs::unplayableRemovalText(removal.notes));
        return;
    }
}

// Starts from the first track of the blank score and overwrites what depends on the song. The name
// counts the tracks while the number follows the place: inserting at position 0 into a song of 3
// tracks gives "Track 4" with number 1.
Json newTrack(const Json& song, bool drums, int position, int cursorTrack)
{
    const Json& tracks = song.at("tracks");
    Json track = editing::blankScore().at("song").at("tracks").at(0);
    track["name"] = drums ? std::string("Drums") : "Track " + std::to_string(tracks.size() + 1);
    track["number"] = position + 1;
    track["port"] = 1;
    Json measures = Json::array();
    const Json& measure = editing::defaults().at("Measure");
    // One measure is made for each measure header, and headerIndex ties it to its bar, so the new
    // track is as long as the song.
    const std::size_t bars = song.at("measureHeaders").size();
    for (std::size_t bar = 0; bar < bars; ++bar) {
        Json copy = measure;
        copy["headerIndex"] = int(bar);
        measures.push_back(std::move(copy));
    }
    track["measures"] = std::move(measures);
    if (drums) {
        track["isPercussionTrack"] = true;
        // Port 1 was set above, so the stored number equals the channel on the port: (1 - 1) x 16
        // + 9 = 9. Drum tracks need no free channel and return before the search for one.
        track["channel"]["channel"] = 9;
        track["channel"]["effectChannel"] = 9;
        track["channel"]["instrument"] = 0;
        track["color"]["r"] = 0;
        track["color"]["g"] = 0;
        track["color"]["b"] = 255;
        track["fretCount"] = 87;
        for (Json& string : track["strings"])
            string["value"] = 0;
        return track;
    }
    track["channel"]["instrument"] = 30;
    // The numbers returned are already in the stored form and are written as they are: channel 3
    // of port 2 arrives as 16 + 3 = 19.
    if (const std::optional<trackChannels::NewChannels> free = trackChannels::freeChannels(song)) {
        track["port"] = free->port;
        track["channel"]["channel"] = free->channel;
        track["channel"]["effectChannel"] = free->effectChannel;
        return track;
    }
    // Every port is full: the new track shares the channel of the cursor track's port's first instrument track.
    const int port = cursorTrack >= 0 && std::size_t(cursorTrack) < tracks.size()
                         ? std::clamp(mixer::trackPort(tracks[std::size_t(cursorTrack)]), 1, 4)
                         : 1;
    track["port"] = port;
    for (const Json& other : tracks)
        if (!editing::flagOr(other, "isPercussionTrack", false) && mixer::trackPort(other) == port) {
            // The whole "channel" object is copied, not just its number, because tracks on one
            // channel must agree on their settings. It also replaces the instrument set above.
            track["channel"] = other.at("channel");
            break;
        }
    return track;
}

// Only references strictly greater than the index go up by one: with index 2, a reference of 3
// becomes 4, while 2 and 0 stay. Members that are missing or not numbers are left as they are. It
// needs no tracks, so insertTrack can pass an object holding just the lyrics and the clipboard.
void shiftTrackReferences(Json& song, int index)
{
    if (Json* lyrics = editing::memberOf(song, "lyrics"); lyrics != nullptr && lyrics->is_object()) {
        const auto choice = lyrics->find("trackChoice");
        if (choice != lyrics->end() && choice->is_number() && index < editing::integerOr(*lyrics, "trackChoice", 0))
            *choice = editing::integerOr(*lyrics, "trackChoice", 0) + 1;
    }
    if (Json* clipboard = editing::memberOf(song, "clipboard"); clipboard != nullptr && clipboard->is_object())
        for (const char* key : {"startTrack", "stopTrack"}) {
            const auto bound = clipboard->find(key);
            if (bound != clipboard->end() && bound->is_number() && index < editing::integerOr(*clipboard, key, 0))
                *bound = editing::integerOr(*clipboard, key, 0) + 1;
        }
}

// The index must lie between 0 and the current track count; the count itself appends. All tracks
// are renumbered from 1, since each one after the insertion has moved up a place.
void insertTrackAt(Json& song, Json track, int index)
{
    Json& tracks = song.at("tracks");
    tracks.insert(tracks.begin() + index, std::move(track));
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i]["number"] = int(i) + 1;
    shiftTrackReferences(song, index);
}

void insertTrack(const Context& context)
{
    const std::shared_ptr<Score> score = trackScore(context);
    if (score == nullptr)
        return;
    const Json& song = score->document.at("song");
    const int count = int(song.at("tracks").size());
    if (count >= maximumTracks)
        throw std::runtime_error("A score supports at most 256 tracks.");
    AddTrackDialog choice(context.parent);
    if (context.runner.run(choice) != QDialog::Accepted)
        return;
    if (context.stopPlayback)
        context.stopPlayback();
    const ScorePage& page = context.host.page();
    const int position = addTrackIndex(choice.positionGroup->checkedId(), page.currentTrack, count);
    const bool drums = choice.typeGroup->checkedId() == 1;
    const Json track = newTrack(song, drums, position, page.currentTrack);

    AddTrackPropertiesDialog dialog(track, context.parent, context.settingsPath, true,
                                    context.patchNames ? context.patchNames(track) : QStringList());
    dialog.runner = &context.runner;
    installAuditions(context, dialog, track);
    if (runThenStopPreview(context, dialog) != QDialog::Accepted || !dialog.result.is_object())
        return;
    editing::TrackEdit edit;
    edit.inserted = position;
    edit.tracks.emplace(position, std::move(dialog.result));
    // The song's references to tracks at or after the new one move with them.
    Json references = Json::object();
    // The members are copied out because the live score must stay unchanged until the commit. One
    // that the song lacks is not created.
    for (const char* key : {"lyrics", "clipboard"})
        if (song.contains(key))
            references[key] = song.at(key);
    shiftTrackReferences(references, position);
    for (auto member = references.begin(); member != references.end(); ++member)
        edit.songMembers.emplace(member.key(), member.value());
    // The bar and voice are kept, but the beat and string belonged to another track, so the cursor
    // starts at the first beat and string 1 of the new one.
    const editing::Selection after{position, page.cursorBar, page.cursorVoice, 0, 1};
    editing::commitTracks(context.host, QStringLiteral("Add track"), std::move(edit), after);
    // Called after the commit, when the track exists at this index; a cancelled dialog returns
    // earlier and never gets here.
    if (context.trackInserted)
        context.trackInserted(position);
}

}
