/*
 * Lets the commit code run without a window and then checks what it left behind. A test builds a
 * host from a document, runs an edit on it, and reads the live score, the undo stack and the
 * journal; the state and answers a commit asks for come from plain fields the test can set
 * beforehand. A replaced score comes in through one method, which also moves the page and cursor
 * over to it. The free functions build small scores and compare the live records with the
 * document, both after an edit and across undo and redo.
 */
#pragma once
// A stand-in for the window around the commits: a real score page over a score built in code, the undo history,
// and a journal of every view hook the commits call, so a test sees what an edit brought along.
#include "editing/edit_host.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "document_fixture.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <QApplication>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesk::testing {

// The static local registers the font on the first call and hands the same family name to later
// ones. The path hangs on the executable's folder, so a QApplication must exist before the first
// call.
inline QString testMusicFamily()
{
    static const QString family =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + QStringLiteral("/assets/Tesk.ttf"));
    return family;
}

class RecordingHost : public editing::EditHost {
public:
    // The document is moved into the score, so the host owns it from here on. The font is set
    // before the layout so that the first layout already runs with it.
    explicit RecordingHost(Json document)
        : score(std::make_shared<Score>(std::move(document)))
    {
        page_.musicFontFamily = testMusicFamily();
        page_.setScore(score);
        page_.relayout(false);
    }

    std::shared_ptr<Score> liveScore() override { return score; }
    ScorePage& page() override { return page_; }
    MemoryUndoStack& undoStack() override { return stack; }
    // Takes over a score that may be smaller than the one before. Track and bar are clamped into
    // it, so a cursor on bar index 5 lands on 2 in a score of three bars, and -1 lands on 0;
    // voice, beat and string pass through as given. The score needs at least one track and one
    // bar, since the clamp requires an upper bound of 0 or more.
    void installEditedScore(std::shared_ptr<Score> next, const editing::Selection& selection) override
    {
        score = std::move(next);
        page_.setScore(score);
        editing::Selection cursor = selection;
        cursor.track = std::clamp(cursor.track, 0, static_cast<int>(score->tracks.size()) - 1);
        cursor.bar = std::clamp(cursor.bar, 0, score->barCount - 1);
        // The page must already hold the new score here, and the layout comes last so that it sees
        // both the score and the cursor.
        editing::setPageCursor(page_, cursor);
        page_.relayout(false);
        // The journal gets the clamped position, which can differ from the selection passed in.
        note("install " + std::to_string(cursor.track) + " " + std::to_string(cursor.bar));
    }

    bool loadingOrSaving() const override { return busy; }
    bool playing() const override { return isPlaying; }
    // One field answers both this question and the next, so a test cannot have the piano roll
    // visible without it also being the editor.
    bool pianoRollEditing() const override { return pianoRoll; }
    bool pianoRollVisible() const override { return pianoRoll; }
    // An id that is not in the table gives an empty text, while an action counts as enabled unless
    // a test lists it as disabled.
    QString actionText(const QString& id) const override { return actionTexts.value(id); }
    bool actionEnabled(const QString& id) const override { return !disabledActions.contains(id); }
    int currentTuplet() const override { return tuplet; }
    bool dynamicsToChord() const override { return toChord; }
    void showWarning(const QString& title, const QString& text) override
    {
        note("warning " + title.toStdString() + ": " + text.toStdString());
    }
    void showInformation(const QString& title, const QString& text) override
    {
        note("information " + title.toStdString() + ": " + text.toStdString());
    }
    // Journals the question with the proceed label in brackets, then gives the preset answer. That
    // answer starts as false, so a test that wants the action to go ahead must set it first.
    bool confirm(const QString& title, const QString& text, const QString& proceed) override
    {
        note("confirm " + title.toStdString() + ": " + text.toStdString() + " [" + proceed.toStdString() + "]");
        return confirmed;
    }
    void measureChanged(int track, int bar) override { note("changed " + pair(track, bar)); }
    void barCellChanged(int track, int bar) override { note("cell " + pair(track, bar)); }
    void barColumnsShifted(int position, bool inserted) override
    {
        // Inserting at position 2 is written as "columns 2 +", removing there as "columns 2 -".
        note("columns " + std::to_string(position) + (inserted ? " +" : " -"));
        // Called after the entry is written, so a callback can look at the host in the middle of a
        // commit and find the shift already in the journal.
        if (onColumnsShifted)
            onColumnsShifted();
    }
    void barHeaderChanged(int bar) override { note("header " + std::to_string(bar)); }
    void tracksChanged(bool countChanged) override { note(countChanged ? "tracks +-" : "tracks"); }
    void refreshMarkerHeader() override { note("markers"); }
    void showTrack(int track) override { note("track " + std::to_string(track)); }
    // The flag is dropped from the journal, so a test can tell that the views were synced but not
    // with which argument.
    void syncViewsToCursor(bool) override { note("views"); }
    void syncPianoRollDuration() override { note("duration"); }
    void syncRhythm(bool) override { note("rhythm"); }
    void updateWindowTitle() override { note("title"); }
    void updateStatusBar() override { note("status"); }
    void focusEditingView() override { note("focus"); }
    void auditionEdit(const Json&, std::int64_t tick) override { note("audition " + std::to_string(tick)); }
    void replanPlayback() override { note("replan"); }
    void showStatusMessage(const QString& text) override { note("message " + text.toStdString()); }
    // The fullest line, as a host without a status bar shows it, and the tool tip.
    void showStatusAccount(const editing::StatusAccount& account) override
    {
        // The base call goes first, so whatever it journals stands before the tip.
        EditHost::showStatusAccount(account);
        note("tip " + account.toolTip.toStdString());
    }
    int verticalScroll() const override { return scroll; }
    void setVerticalScroll(int value) override
    {
        // Stored as well as journaled, so a later read of the scroll position gives back what was
        // set.
        scroll = value;
        note("scroll " + std::to_string(value));
    }
    editing::Selection rememberedCursor() const override { return remembered; }
    void mismatchWarningReleased() override { note("released"); }
    // Leaves no journal entry; a test sees the call only by setting the digit beforehand and
    // finding -1.
    void clearPendingFretDigit() override { pendingDigit = -1; }

    // The journal since the last take, and whether it holds an entry.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
    bool saw(const std::string& entry) const
    {
        // Compares whole entries, so "changed 0 1" is not found in "changed 0 10". Entries already
        // taken are gone from the search.
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    std::shared_ptr<Score> score;
    MemoryUndoStack stack;
    bool busy = false;
    bool isPlaying = false;
    bool pianoRoll = false;
    int scroll = 0;
    int pendingDigit = -1;
    // Track, bar, voice and beat start at -1, below any real index, and the string at 1.
    editing::Selection remembered{-1, -1, -1, -1, 1};
    QHash<QString, QString> actionTexts{{QStringLiteral("Bar_Delete"), QStringLiteral("Delete Bar")}};
    QSet<QString> disabledActions;
    int tuplet = 3;
    bool toChord = false;
    bool confirmed = false;  // the answer to every question
    std::function<void()> onColumnsShifted;
    std::vector<std::string> journal;

private:
    static std::string pair(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }
    void note(std::string entry) { journal.push_back(std::move(entry)); }
    // Declared last, so it is destroyed before the score and the undo stack above.
    ScorePage page_;
};

// Every stamped value of the document agrees with the compiled records, bar by bar and beat by beat.
inline void expectConsistent(const tesk::Score& score)
{
    const Json& headers = score.document["song"]["measureHeaders"];
    // The size checks are assertions, not expectations, because the loops below index headers,
    // measures and records side by side and would run past the end of a shorter one.
    ASSERT_EQ(static_cast<int>(headers.size()), score.barCount);
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Json& measures = score.document["song"]["tracks"][t]["measures"];
        ASSERT_EQ(measures.size(), headers.size());
        ASSERT_EQ(score.tracks[t].measures.size(), headers.size());
        for (std::size_t b = 0; b < headers.size(); ++b) {
            // Numbers count from 1 and header indexes from 0, so the first bar has number 1 and
            // index 0.
            EXPECT_EQ(headers[b]["number"], b + 1);
            EXPECT_EQ(measures[b]["headerIndex"], b);
            const tesk::Measure& record = score.tracks[t].measures[b];
            EXPECT_EQ(record.headerIndex, static_cast<int>(b));
            EXPECT_EQ(record.start, headers[b]["start"].get<int>());
            // Runs on across the voices, since the record keeps its beats in one flat list: with
            // four beats in voice 0, the first beat of voice 1 is record 4. A list that is too
            // short throws at the access; one that is too long shows up in the size comparison
            // with the rebuilt score.
            std::size_t index = 0;
            for (const Json& voice : measures[b]["voices"])
                for (const Json& beat : voice["beats"])
                    EXPECT_EQ(record.beats.at(index++).start, beat["start"].get<int>());
        }
    }
    // The live records are what a score built afresh from the document holds.
    std::unique_ptr<tesk::Score> rebuilt;
    // Builds from a copy, as the score under test is const. The pointer is declared outside the
    // macro so that it outlives the statement checked here.
    ASSERT_NO_THROW(rebuilt = std::make_unique<tesk::Score>(Json(score.document)));
    ASSERT_EQ(rebuilt->tracks.size(), score.tracks.size());
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        for (std::size_t b = 0; b < headers.size(); ++b) {
            const tesk::Measure& live = score.tracks[t].measures[b];
            const tesk::Measure& fresh = rebuilt->tracks[t].measures[b];
            EXPECT_EQ(live.length, fresh.length);
            EXPECT_EQ(live.repeatClose, fresh.repeatClose);
            EXPECT_EQ(live.hasMarker, fresh.hasMarker);
            EXPECT_EQ(live.markerTitle, fresh.markerTitle);
            EXPECT_EQ(live.durationMismatch, fresh.durationMismatch);
            ASSERT_EQ(live.beats.size(), fresh.beats.size()) << "track " << t << " bar " << b;
            for (std::size_t i = 0; i < live.beats.size(); ++i) {
                EXPECT_EQ(live.beats[i].status, fresh.beats[i].status);
                EXPECT_EQ(live.beats[i].ticks, fresh.beats[i].ticks);
                ASSERT_EQ(live.beats[i].notes.size(), fresh.beats[i].notes.size());
                for (std::size_t n = 0; n < live.beats[i].notes.size(); ++n) {
                    EXPECT_EQ(live.beats[i].notes[n].fret, fresh.beats[i].notes[n].fret);
                    EXPECT_EQ(live.beats[i].notes[n].type, fresh.beats[i].notes[n].type);
                }
            }
        }
    }
}

// Undo and redo, twice over, each give back their document byte for byte and records that agree with it.
inline void expectUndoAndRedoSwap(RecordingHost& host, const std::string& before, const std::string& after)
{
    // Expects the edited document to be live on entry, with its step on top of the history. The
    // second round catches an undo or redo that works once but spoils what the next one needs.
    for (int round = 0; round < 2; ++round) {
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), before) << "round " << round;
        expectConsistent(*host.score);
        host.stack.redo();
        EXPECT_EQ(host.score->document.dump(), after) << "round " << round;
        expectConsistent(*host.score);
    }
}

// A two-track score of `bars` bars of four quarter notes on string 1 (fret = bar), track 2 resting.
inline Json quarterScore(int bars, int tracks = 2)
{
    ScoreBuilder builder;
    // The builder starts with one track, so only the tracks from the second on are added.
    for (int t = 1; t < tracks; ++t)
        builder.track();
    for (int bar = 0; bar < bars; ++bar) {
        // The fret tells bars apart when they are moved or copied. It wraps at 24, so bar index 25
        // has fret 1 again, like bar index 1.
        builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, bar % 24)}));
        for (int t = 1; t < tracks; ++t)
            builder.onTrack(static_cast<std::size_t>(t)).beat(rest(duration(1)));
    }
    return builder.take();
}

// Six bars of quarters: a repeat opening on bar 2, a first ending over bars 3 and 4 (the repeat closing on bar
// 4) and a second ending on bar 5.
inline Json twoEndings()
{
    Json document = quarterScore(6);
    // Header indexes count from 0, so index 1 is bar 2 and index 3 is bar 4. The sixth bar stays
    // unmarked, as plain music after the endings.
    Json& headers = document["song"]["measureHeaders"];
    headers[1]["isRepeatOpen"] = true;
    headers[2]["repeatAlternative"] = 1;
    headers[3]["repeatAlternative"] = 1;
    headers[3]["repeatClose"] = 1;
    headers[4]["repeatAlternative"] = 2;
    return document;
}

}
