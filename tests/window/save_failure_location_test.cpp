/*
 * Drives a main window through a save that the .gp5 format has to refuse, and checks where the
 * cursor ends up. Each test loads a corpus score, writes an impossible fret straight into its
 * document and saves, while a replaced askSaveFailure plays the user's answer. Accepting the offer
 * must move the cursor to the note and select its beat; declining must leave the cursor alone.
 * Loading and saving finish only while events are processed, so each test waits on the window's
 * flag before reading a result.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <optional>

#include "formats/gp/save_integer.h"
#include "model/defaults.h"
#include "model/score.h"
#include "tests/window/test_window.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"

namespace {

// An unset and an empty TESK_CORPUS both fall back to the built-in folder. A missing file gives an
// empty string, which the callers turn into a failure that names the score.
QString corpusScore(const char* relative)
{
    const char* env = std::getenv("TESK_CORPUS");
    const QString folder = env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QStringLiteral(TESK_DEFAULT_CORPUS);
    const QString path = folder + QLatin1Char('/') + QLatin1String(relative);
    return QFile::exists(path) ? path : QString();
}

// Takes the flag by reference, because the window clears it while the loop runs; a copy would keep
// the loop going until the deadline. The flag must already be set on entry, or the wait ends at
// once. Returns false if the work is still going after 30 seconds.
bool waitWhile(const bool& busy)
{
    const QDeadlineTimer deadline(30000);
    while (busy && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !busy;
}

// All indexes count from zero, while the messages and the status bar count from one. The note is
// its position in the beat's list, not its string.
struct NotePlace {
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beat = 0;
    int note = 0;
};

// The first note of a pitched track that does not stand where a new window's cursor stands (track 1, bar 1).
std::optional<NotePlace> noteAwayFromTheStart(const tesk::Json& document)
{
    const tesk::Json& tracks = document.at("song").at("tracks");
    for (int t = 0; t < static_cast<int>(tracks.size()); ++t) {
        const tesk::Json& track = tracks.at(t);
        // The flag is optional: a track without it, or with a value that is not a boolean, counts
        // as pitched. The type is tested before the value is read as a bool.
        const auto percussion = track.find("isPercussionTrack");
        if (percussion != track.end() && percussion->is_boolean() && percussion->get<bool>())
            continue;
        const tesk::Json& measures = track.at("measures");
        // Only the first track skips its first bar. On any other track the bar may be the first
        // one, since the track already differs from the cursor's.
        for (int b = t == 0 ? 1 : 0; b < static_cast<int>(measures.size()); ++b) {
            const tesk::Json& voices = measures.at(b).at("voices");
            for (int v = 0; v < static_cast<int>(voices.size()); ++v) {
                const tesk::Json& beats = voices.at(v).at("beats");
                for (int i = 0; i < static_cast<int>(beats.size()); ++i) {
                    const tesk::Json& notes = beats.at(i).at("notes");
                    // Notes whose type is 0 are passed over.
                    for (int n = 0; n < static_cast<int>(notes.size()); ++n)
                        if (tesk::gp::modelInteger(notes.at(n).at("type")) != 0)
                            return NotePlace{t, b, v, i, n};
                }
            }
        }
    }
    return std::nullopt;
}

}

TEST(SaveFailureLocation, GoToLocationMovesTheCursorToTheNoteTheFormatCannotHold)
{
    const QString path = corpusScore("gp5/canon.gp5");
    ASSERT_FALSE(path.isEmpty()) << "The corpus score gp5/canon.gp5 is not available; set TESK_CORPUS to a corpus folder.";
    tesk::testing::windowApplication();
    // Declared before the window, so the folder is removed only after the window that keeps its
    // settings there is gone.
    QTemporaryDir folder;
    MainWindow window(folder.filePath(QStringLiteral("TeskRivare.ini")),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    // A fixed answer keeps the test independent of the desktop's colour scheme.
    window.systemDark = [] { return false; };
    QStringList warnings;
    window.showWarning = [&](const QString& title, const QString& text) { warnings << title + "! " + text; };
    // The copied callback refers to the same list, so both kinds of message are gathered in it.
    window.showInformation = window.showWarning;
    QStringList offered;
    // The returned value is the user's answer; true accepts the offer to go to the location.
    window.askSaveFailure = [&](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer offer) {
        const bool offerLocation = offer == tesk::scoreFiles::SaveFailureOffer::GoToLocation;
        // The flag is written as 1 or 0 after the bar sign, so an entry ending in "|1" was an
        // offer to go to the location.
        offered << QStringLiteral("%1|%2").arg(message).arg(offerLocation);
        return offerLocation;
    };

    window.load(path, false);
    ASSERT_TRUE(waitWhile(window.loading));
    // A warning during loading would mean the later refusal might not come from the changed note
    // alone.
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(window.score, nullptr);
    const std::optional<NotePlace> place = noteAwayFromTheStart(window.score->document);
    ASSERT_TRUE(place.has_value());

    // A fret this high sounds above MIDI pitch 127 on any guitar string, which GP5 cannot store.
    tesk::Json& note = window.score->document["song"]["tracks"][place->track]["measures"][place->bar]["voices"]
                                                [place->voice]["beats"][place->beat]["notes"][place->note];
    note["value"] = 120;
    // The cursor is compared with the note's string, which the index in NotePlace does not give.
    const auto string = static_cast<int>(tesk::gp::modelInteger(note.at("string")));

    const QString target = folder.filePath(QStringLiteral("refused.gp5"));
    window.saveTo(target);
    ASSERT_TRUE(waitWhile(window.saving));

    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.front().contains(QStringLiteral("outside the supported range"))) << offered.front().toStdString();
    EXPECT_TRUE(offered.front().endsWith(QStringLiteral("|1")));
    // A refused save must not leave a file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(window.scorePage->currentTrack, place->track);
    EXPECT_EQ(window.scorePage->cursorBar, place->bar);
    EXPECT_EQ(window.scorePage->cursorVoice, place->voice);
    EXPECT_EQ(window.scorePage->cursorBeat, place->beat);
    EXPECT_EQ(window.scorePage->cursorString, string);
    EXPECT_FALSE(window.saving);
    // The named beat is selected, and the beat's own mix table can be opened there to mend it (voice 1 holds them).
    EXPECT_TRUE(window.scorePage->selectionActive);
    // A name that is not registered gives a null pointer, which the next line catches before it is
    // used.
    QAction* mixTable = window.actions.value(QStringLiteral("Beat_MixTable"));
    ASSERT_NE(mixTable, nullptr);
    EXPECT_EQ(mixTable->isEnabled(), place->voice == 0);
}

TEST(SaveFailureLocation, DecliningTheOfferLeavesTheCursorWhereItWas)
{
    const QString path = corpusScore("gp5/canon.gp5");
    ASSERT_FALSE(path.isEmpty()) << "The corpus score gp5/canon.gp5 is not available; set TESK_CORPUS to a corpus folder.";
    tesk::testing::windowApplication();
    QTemporaryDir folder;
    MainWindow window(folder.filePath(QStringLiteral("TeskRivare.ini")),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window.systemDark = [] { return false; };
    int asked = 0;
    window.askSaveFailure = [&](const QString&, const QString&, tesk::scoreFiles::SaveFailureOffer offer) {
        // Counts 1 for the expected offer and 100 for any other, so a total of 1 proves that there
        // was exactly one question and that it was the right one.
        asked += offer == tesk::scoreFiles::SaveFailureOffer::GoToLocation ? 1 : 100;
        return false;
    };
    window.load(path, false);
    ASSERT_TRUE(waitWhile(window.loading));
    ASSERT_NE(window.score, nullptr);
    const std::optional<NotePlace> place = noteAwayFromTheStart(window.score->document);
    ASSERT_TRUE(place.has_value());
    window.score->document["song"]["tracks"][place->track]["measures"][place->bar]["voices"][place->voice]["beats"]
                          [place->beat]["notes"][place->note]["value"] = 120;

    window.saveTo(folder.filePath(QStringLiteral("refused.gp5")));
    ASSERT_TRUE(waitWhile(window.saving));
    EXPECT_EQ(asked, 1);
    // The changed note is never in the first bar of the first track, so a cursor still standing
    // there cannot be the result of a jump.
    EXPECT_EQ(window.scorePage->currentTrack, 0);
    EXPECT_EQ(window.scorePage->cursorBar, 0);
    EXPECT_EQ(window.scorePage->cursorBeat, 0);
}

TEST(SaveFailureLocation, GoToLocationShowsAndSelectsTheNamedBeatOnThePageAndInTheStatusBar)
{
    const QString path = corpusScore("gpx/full-song.gpx");
    ASSERT_FALSE(path.isEmpty()) << "The corpus score gpx/full-song.gpx is not available; set TESK_CORPUS to a corpus folder.";
    QTemporaryDir folder;
    const std::unique_ptr<MainWindow> shown = tesk::testing::testWindow(folder);
    MainWindow& window = *shown;
    // The window gets a fixed size and is shown, because the last check depends on how much of the
    // page the scroll area displays.
    window.resize(1366, 740);
    window.show();
    QString refusal;
    window.askSaveFailure = [&](const QString& message, const QString&, tesk::scoreFiles::SaveFailureOffer offer) {
        refusal = message;
        return offer == tesk::scoreFiles::SaveFailureOffer::GoToLocation;
    };
    window.load(path, false);
    ASSERT_TRUE(waitWhile(window.loading));
    ASSERT_NE(window.score, nullptr);
    const QLabel* position = window.findChild<QLabel*>(QStringLiteral("StatusPosition"));
    ASSERT_NE(position, nullptr);
    // Fixes the starting point, so the later "Bar 94 of 96" has to come from the jump.
    ASSERT_EQ(position->text(), QStringLiteral("Bar 1 of 96"));

    // A note no .gp5 file can hold, fret 150, on the whole rest of bar 94 of the first track; the save first gives
    // the two tempos the file keeps inside that rest beats of their own, as the user answers its question.
    tesk::Json& beat = window.score->document["song"]["tracks"][0]["measures"][93]["voices"][0]["beats"][0];
    // Starting from the default note gives the new one its other fields, so only string, fret and
    // type need setting.
    tesk::Json note = tesk::editing::defaults().at("Note");
    note["string"] = 1;
    note["value"] = 150;
    note["type"]["value"] = 1;
    beat["notes"].push_back(note);
    // The beat was a rest, so its status is changed together with the added note.
    beat["status"]["value"] = 1;
    QStringList asked;
    // Must be in place before saveTo, since the question comes up during the save. The name of
    // each dialog is recorded first, and the button is found by its visible text, so a changed
    // label would leave the question unanswered.
    window.modalRunner.setScript([&](QDialog& dialog) {
        asked << dialog.objectName();
        for (QAbstractButton* button : static_cast<QMessageBox&>(dialog).buttons())
            if (button->text() == QStringLiteral("Give Each a Beat"))
                button->click();
    });
    window.saveTo(folder.filePath(QStringLiteral("full-song.gp5")));
    ASSERT_TRUE(waitWhile(window.saving));
    // Handles events still queued after the save, before the page, the status bar and the scroll
    // position are read.
    QCoreApplication::processEvents();
    // The script refers to a list that is destroyed before the window, so it is taken out once the
    // save is over.
    window.modalRunner.setScript({});
    EXPECT_EQ(asked, QStringList{QStringLiteral("OffBeatChangesQuestion")});

    ASSERT_TRUE(refusal.startsWith(QStringLiteral("Track 1"))) << refusal.toStdString();
    ASSERT_TRUE(refusal.contains(QStringLiteral("bar 94"))) << refusal.toStdString();
    EXPECT_EQ(window.scorePage->currentTrack, 0);
    EXPECT_EQ(window.scorePage->cursorBar, 93);
    EXPECT_EQ(position->text(), QStringLiteral("Bar 94 of 96"));
    EXPECT_TRUE(window.scorePage->selectionActive);
    // Both ends of the selection lie in index 93, which is bar 94, and the anchor's tick matches
    // the cursor's, so the selection begins at the named beat.
    EXPECT_EQ(window.scorePage->selectionAnchor.bar, 93);
    EXPECT_EQ(window.scorePage->selectionEnd.bar, 93);
    EXPECT_EQ(window.scorePage->selectionAnchor.tick, window.scorePage->cursorTick());

    // The cursor is inside the part of the page the scroll area shows.
    const QRectF cursor = window.scorePage->cursorRect();
    const double scale = window.scorePage->layoutScale();
    // The scroll bar values are the top left corner of the visible part, which puts this rectangle
    // in the page's own pixels.
    const QRect viewport(window.scrollArea->horizontalScrollBar()->value(),
                         window.scrollArea->verticalScrollBar()->value(), window.scrollArea->viewport()->width(),
                         window.scrollArea->viewport()->height());
    const double margin = window.scorePage->screenMargin();
    // The cursor rectangle is in layout units, so it is scaled first and then moved by the
    // unscaled margin. With a scale of 1.5 and a margin of 10, a centre at 200 lands at 310.
    const QPointF centre(cursor.center().x() * scale + margin, cursor.center().y() * scale + margin);
    EXPECT_TRUE(viewport.contains(centre.toPoint()))
        << "cursor at " << centre.x() << "," << centre.y() << " viewport top " << viewport.top() << " height "
        << viewport.height();
}
