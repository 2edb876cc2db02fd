// The track commands through the window, their dialogs and questions answered by a script as a user would: a
// tuning change that keeps the notes' pitches, the unplayable-notes choice, removed strings, a shortened neck whose
// question names the bars of the notes beyond it (a hand-made track and canon.gp5), instrument changes that
// tracks sharing a channel follow, track insertion with its channel search, and the routing of the track list. Each
// accepted change is one undo step that Undo takes back byte for byte; the score still saves as ".gp5".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoCommand>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "dialogs/track/track_properties_dialog.h"
#include "dialogs/track/tuning_widgets.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/files/score_files.h"
#include "window/main_window.h"
#include "window/tracks/track_channels.h"
#include "window/tracks/track_commands.h"
#include "window/tracks/track_list.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// A song of tracks given as {port, channel, effect channel}, each with its own instrument.
Json routedSong(const std::vector<std::array<int, 3>>& tracks)
{
    // Starts from an empty array, so that a song without tracks still has a list and not a null
    // value.
    Json song{{"tracks", Json::array()}};
    // Instruments count up from 20 in track order. Since no two tracks share one, a test can tell
    // from the number whose channel settings another track has taken over.
    int instrument = 20;
    for (const auto& [port, channel, effect] : tracks)
        song["tracks"].push_back({{"port", port},
                                  {"isPercussionTrack", false},
                                  {"channel",
                                   {{"channel", channel}, {"effectChannel", effect}, {"instrument", instrument++},
                                    {"bank", 0}, {"volume", 104}, {"balance", 64}}}});
    return song;
}

// Channels are stored as one running number across the ports, 16 to a port and counted from 0. The
// search takes the lowest free pair on the first port that has any channel left.
TEST(TrackChannels, ANewTrackTakesTheFirstFreeChannelsPortByPort)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> tracks;
        bool found;
        int port;
        int channel;
        int effect;
    };
    std::vector<std::array<int, 3>> portOneFull;
    for (int c = 0; c < 16; ++c)
        portOneFull.push_back({1, c, c});
    std::vector<std::array<int, 3>> allFull;
    // Port 2 begins at (2 - 1) * 16 = 16 and port 4 ends at 3 * 16 + 15 = 63, so these loops
    // occupy all 64 channels.
    for (int port = 1; port <= 4; ++port)
        for (int c = 0; c < 16; ++c)
            allFull.push_back({port, (port - 1) * 16 + c, (port - 1) * 16 + c});
    // Channel 9 is the drum channel and is passed over. With 0 to 8 in use, the next pair is
    // therefore 10 and 11. When 15 is the last one free, it serves as both main and effect
    // channel.
    const Case cases[] = {
        {"channels 0 and 1 used", {{1, 0, 1}}, true, 1, 2, 3},
        {"only 15 left", {{1, 0, 1}, {1, 2, 3}, {1, 4, 5}, {1, 6, 7}, {1, 8, 10}, {1, 11, 12}, {1, 13, 14}}, true, 1, 15, 15},
        {"the drum channel is never taken", {{1, 0, 1}, {1, 2, 3}, {1, 4, 5}, {1, 6, 7}, {1, 8, 8}}, true, 1, 10, 11},
        {"port 1 full goes on to port 2", portOneFull, true, 2, 16, 17},
        {"every port full", allFull, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto free = tesk::trackChannels::freeChannels(routedSong(c.tracks));
        // The result has to be checked before its fields are read. Where nothing should be found
        // there are no fields to compare, so the loop goes on to the next case.
        ASSERT_EQ(free.has_value(), c.found) << c.name;
        if (!free)
            continue;
        EXPECT_EQ(free->port, c.port) << c.name;
        EXPECT_EQ(free->channel, c.channel) << c.name;
        EXPECT_EQ(free->effectChannel, c.effect) << c.name;
    }
}

TEST(TrackChannels, AChosenChannelTakesOverItsSettingsAndLinkedTracksFollowOnTheirPortOnly)
{
    // A (port 1, 0/1, instrument 20), B (port 1, 2/3, 21), C (port 2, 16/17, 22): B's main channel becomes 1.
    Json song = routedSong({{1, 0, 1}, {1, 2, 3}, {2, 16, 17}});
    // The arguments are the track's index, false for the main channel, and the channel counted
    // from 0 within the port. Channel 1 is A's effect channel, so B takes over A's instrument 20
    // and gives up its own 21.
    tesk::trackChannels::chooseChannel(song, 1, false, 1);
    EXPECT_EQ(song["tracks"][1]["channel"]["channel"], 1);
    EXPECT_EQ(song["tracks"][1]["channel"]["instrument"], 20);
    EXPECT_EQ(song["tracks"][0]["channel"]["instrument"], 20);
    EXPECT_EQ(song["tracks"][2]["channel"]["instrument"], 22);

    // On port 2 the menu's channel 2 is stored as 17, where C's effect channel already is.
    Json second = routedSong({{2, 16, 17}, {2, 18, 19}, {1, 1, 1}});
    // The channel given is relative to the port: (2 - 1) * 16 + 1 = 17. The third track uses
    // channel 1 on port 1, which is a different channel, so its instrument 22 must stay.
    tesk::trackChannels::chooseChannel(second, 1, false, 1);
    EXPECT_EQ(second["tracks"][1]["channel"]["channel"], 17);
    EXPECT_EQ(second["tracks"][1]["channel"]["instrument"], 20);
    EXPECT_EQ(second["tracks"][2]["channel"]["instrument"], 22);
    EXPECT_EQ(tesk::trackChannels::channelOnPort(second["tracks"][1], 17), 1);
    // The stored number 3 belongs to port 1, while this track is on port 2 with the range 16 to
    // 31, so the answer is -1 and not a wrapped value.
    EXPECT_EQ(tesk::trackChannels::channelOnPort(second["tracks"][1], 3), -1);

    // Moving a track to port 2 keeps its channels' numbers there and joins the track already on them.
    Json moved = routedSong({{1, 2, 3}, {2, 18, 19}});
    // Channels 2 and 3 become 2 + 16 = 18 and 3 + 16 = 19. The other track is already there, and
    // its instrument 21 replaces the moved track's 20.
    tesk::trackChannels::changePort(moved, 0, 2);
    EXPECT_EQ(moved["tracks"][0]["port"], 2);
    EXPECT_EQ(moved["tracks"][0]["channel"]["channel"], 18);
    EXPECT_EQ(moved["tracks"][0]["channel"]["effectChannel"], 19);
    EXPECT_EQ(moved["tracks"][0]["channel"]["instrument"], 21);
}

TEST(TrackInsertion, NewTracksAndWhatFollowsTheirIndex)
{
    tesk::testing::ScoreBuilder builder;
    // Three bars, because a new track must get one measure for each bar of the song. The last
    // measure then points at header 2.
    builder.bar().bar().bar();
    Json song = builder.document()["song"];
    // Lyrics and clipboard refer to tracks by number, so both have to be adjusted when a track is
    // inserted before the one they mean.
    song["lyrics"] = {{"trackChoice", 1}};
    song["clipboard"] = {{"startTrack", 0}, {"stopTrack", 1}};
    song["tracks"][0]["channel"]["channel"] = 0;
    song["tracks"][0]["channel"]["effectChannel"] = 1;

    // newTrack builds the track without adding it to the song. That is why the guitar created
    // further down is still number 2 and finds channels 2 and 3 free beside the existing 0 and 1.
    const Json drums = tesk::trackCommands::newTrack(song, true, 0, 0);
    EXPECT_EQ(drums["name"], "Drums");
    EXPECT_EQ(drums["isPercussionTrack"], true);
    EXPECT_EQ(drums["channel"]["channel"], 9);
    // Percussion uses the drum channel for both roles instead of searching for a free pair.
    EXPECT_EQ(drums["channel"]["effectChannel"], 9);
    EXPECT_EQ(drums["port"], 1);
    EXPECT_EQ(drums["fretCount"], 87);
    EXPECT_EQ(drums["color"]["b"], 255);
    for (const Json& string : drums["strings"])
        EXPECT_EQ(string["value"], 0);
    ASSERT_EQ(drums["measures"].size(), 3u);
    EXPECT_EQ(drums["measures"][2]["headerIndex"], 2);

    const Json guitar = tesk::trackCommands::newTrack(song, false, 1, 0);
    EXPECT_EQ(guitar["name"], "Track 2");
    EXPECT_EQ(guitar["number"], 2);
    EXPECT_EQ(guitar["channel"]["instrument"], 30);
    EXPECT_EQ(guitar["channel"]["channel"], 2);
    EXPECT_EQ(guitar["channel"]["effectChannel"], 3);

    // Inserting at index 0 moves the old track to index 1 and renumbers it to 2. The lyrics choice
    // goes from 1 to 2 and the clipboard's end from 1 to 2, so they still refer to the same track.
    tesk::trackCommands::insertTrackAt(song, drums, 0);
    EXPECT_EQ(song["tracks"][0]["name"], "Drums");
    EXPECT_EQ(song["tracks"][1]["number"], 2);
    EXPECT_EQ(song["lyrics"]["trackChoice"], 2);
    EXPECT_EQ(song["clipboard"]["startTrack"], 0) << "a bound at the insertion index stays";
    EXPECT_EQ(song["clipboard"]["stopTrack"], 2);
}

// One open low E on string 6 in bar 1, a second track on port 1 sharing channel 0, a third on port 2.
std::shared_ptr<tesk::Score> tuningScore()
{
    ScoreBuilder builder;
    // Adds two tracks to the one the builder starts with, then returns to the first, so the notes
    // below land on track 1.
    builder.track().track().onTrack(0);
    builder.bar().beat(beat(duration(4), {note(6, 0)})).beat(beat(duration(4), {note(1, 3)}));
    builder.bar();
    Json document = builder.document();
    Json& tracks = document["song"]["tracks"];
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i]["name"] = "Track " + std::to_string(i + 1);
        tracks[i]["number"] = int(i) + 1;
        // The third track gets 16 and 17, the first two channels of port 2. The first two tracks
        // share 0 and 1, which lets tests see who follows a channel's change and who does not.
        tracks[i]["channel"]["channel"] = i == 2 ? 16 : 0;
        tracks[i]["channel"]["effectChannel"] = i == 2 ? 17 : 1;
        tracks[i]["port"] = i == 2 ? 2 : 1;
        // One instrument for all three, so any track that differs afterwards was reached by the
        // command under test.
        tracks[i]["channel"]["instrument"] = 25;
    }
    return std::make_shared<tesk::Score>(std::move(document));
}

// Answers the dialogs one after another; a dialog without an answer left is cancelled and recorded.
struct ScriptedAnswers {
    // Used from the front, one for each dialog that opens. The scripts therefore have to list
    // their answers in the order in which the command asks.
    std::deque<std::function<void(QDialog&)>> answers;
    QStringList seen;

    void operator()(QDialog& dialog)
    {
        // Recorded before the check for a remaining answer, so an unexpected extra dialog shows up
        // in the list and fails the comparison.
        seen << dialog.objectName();
        if (answers.empty())
            return;
        // The answer is taken off the queue before it runs. If it causes another dialog to open
        // while it is still running, this operator is entered again and must find the next answer
        // in front.
        auto answer = std::move(answers.front());
        answers.pop_front();
        answer(dialog);
    }
};

// Strings are counted from 1 as in the spin boxes' names, and the pitch is a MIDI note number:
// string 6 set to 38 is a low D.
std::function<void(QDialog&)> setString(int string, int pitch)
{
    return [string, pitch](QDialog& dialog) {
        widgetNamed<QSpinBox>(dialog, QStringLiteral("TrackString_%1").arg(string)).setValue(pitch);
        press(dialog, QDialogButtonBox::Ok);
    };
}

// The string count, then the pitches of the rows when given.
std::function<void(QDialog&)> chooseStrings(int count, std::vector<int> pitches = {})
{
    return [count, pitches](QDialog& dialog) {
        auto& strings = widgetNamed<QComboBox>(dialog, QStringLiteral("TrackStrings"));
        // The count is looked up in the item data and not in the visible text. It is set before
        // the pitches, because the rows that take them depend on the number of strings. Without
        // pitches, the tuning the dialog proposes for that count is accepted.
        strings.setCurrentIndex(strings.findData(count));
        for (std::size_t k = 0; k < pitches.size(); ++k)
            widgetNamed<QSpinBox>(dialog, QStringLiteral("TrackString_%1").arg(k + 1)).setValue(pitches[k]);
        press(dialog, QDialogButtonBox::Ok);
    };
}

// Texts are compared without ampersands on both sides, so "&Yes" and "Yes" find the same button
// wherever the mnemonic sits. The dialog must be a QMessageBox, since the cast is not checked.
std::function<void(QDialog&)> clickButton(const QString& text)
{
    return [text](QDialog& dialog) {
        for (QAbstractButton* button : static_cast<QMessageBox&>(dialog).buttons())
            if (button->text().remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&'))) {
                button->click();
                return;
            }
        // A missing button raises an error that names it, which is easier to trace than a box left
        // unanswered.
        throw std::runtime_error("no button " + text.toStdString());
    };
}

std::function<void(QDialog&)> pressEscape()
{
    return [](QDialog& dialog) { dialog.reject(); };
}

// The order of the members matters. They are destroyed in reverse, so the window goes first, while
// the message list it was given and the folder with its settings file still exist.
struct TrackCommandsWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->installScore(tuningScore(), true);
    }

    QString lastStepText() const
    {
        // The index counts the steps currently applied, so the last one done is at index - 1.
        // After an undo this is the step before, and with nothing applied the text is empty.
        const int index = window->undoStack.index;
        return index > 0 ? window->undoStack.entries[std::size_t(index - 1)].command->text() : QString();
    }

    // Refers into the live document, so the result must be fetched again after a new score is
    // installed. A const Json does not create missing entries: the index has to be that of an
    // existing track.
    const Json& trackJson(int index) const { return window->score->document["song"]["tracks"][std::size_t(index)]; }
    // The first beat of bar 1 in the first voice, which must hold at least one note.
    const Json& firstNote(int track = 0) const
    {
        return trackJson(track)["measures"][0]["voices"][0]["beats"][0]["notes"][0];
    }

    QStringList run(const QString& id, std::deque<std::function<void(QDialog&)>> answers)
    {
        // Shared, because the runner keeps a copy of the lambda while this method still needs the
        // recorded names after the command has finished.
        auto script = std::make_shared<ScriptedAnswers>();
        script->answers = std::move(answers);
        window->modalRunner.setScript([script](QDialog& dialog) { (*script)(dialog); });
        window->dispatch(id, id);
        // Removes the script again, so its answers cannot leak into a later command. All dialogs
        // of the command must therefore open before dispatch returns.
        window->modalRunner.setScript({});
        return script->seen;
    }

    // Writes the current document, reads it back and compares the number of tracks and the first
    // track's strings. The file keeps the same name and is overwritten by each call; the mix table
    // test reads it once more afterwards.
    void expectSavesAndReopens(const char* name)
    {
        const QString saved = folder.filePath(QStringLiteral("edited.gp5"));
        ASSERT_NO_THROW(tesk::gp::saveFile(window->score->document, saved, QString(), nullptr)) << name;
        const tesk::Score reread(tesk::gp::readFile(saved));
        EXPECT_EQ(reread.document["song"]["tracks"].size(), window->score->document["song"]["tracks"].size()) << name;
        EXPECT_EQ(reread.document["song"]["tracks"][0]["strings"], trackJson(0)["strings"]) << name;
    }
};

TEST_F(TrackCommandsWindow, TuningChangesAndTheirQuestionsAsOneUndoStepEach)
{
    struct Case {
        const char* name;
        std::deque<std::function<void(QDialog&)>> answers;
        QStringList dialogs;
        bool changed;
        // Strings are counted from 1, which leaves 0 free to mean that the note is gone.
        int string;   // of the low E afterwards; 0 when removed
        int fret;
        QString status;
    };
    const QString tuning = QStringLiteral("AddInstrumentPropertiesDialog");
    std::vector<Case> cases;
    // The low E is note 40. With the string at 38, keeping the pitch takes fret 40 - 38 = 2;
    // keeping the fret leaves 0 and lets the note sound lower.
    cases.push_back({"drop D with Yes keeps the pitch", {setString(6, 38), clickButton("&Yes")},
                     {tuning, "TuningChangedDialog"}, true, 6, 2, ""});
    cases.push_back({"drop D with No keeps the fret", {setString(6, 38), clickButton("&No")},
                     {tuning, "TuningChangedDialog"}, true, 6, 0, ""});
    // With the string at 42, the E would need fret 40 - 42 = -2 and cannot be played. An octave
    // higher it is 52, which is fret 10.
    cases.push_back({"raised string shifted an octave",
                     {setString(6, 42), clickButton("&Yes"), clickButton("Octave Shift Unplayable Notes")},
                     {tuning, "TuningChangedDialog", "UnplayableTuningDialog"}, true, 6, 10, ""});
    cases.push_back({"raised string deleted",
                     {setString(6, 42), clickButton("&Yes"), clickButton("Delete Unplayable Notes")},
                     {tuning, "TuningChangedDialog", "UnplayableTuningDialog"}, true, 0, 0,
                     "1 note could not be placed and was removed."});
    // The first Escape answers the question and brings the tuning dialog back; the second closes
    // that dialog. Nothing may be changed on this path.
    cases.push_back({"unplayable box escaped goes back to the dialog",
                     {setString(6, 42), clickButton("&Yes"), pressEscape(), pressEscape()},
                     {tuning, "TuningChangedDialog", "UnplayableTuningDialog", tuning}, false, 6, 0, ""});
    cases.push_back({"Cancel in Tuning Changed goes back", {setString(6, 38), clickButton("&Cancel"), pressEscape()},
                     {tuning, "TuningChangedDialog", tuning}, false, 6, 0, ""});
    // Standard tuning without its lowest string. The lowest pitch left is 45, so the E at 40 lies
    // below every string and cannot be moved, which the later cases rely on.
    const std::vector<int> guitarWithoutSixth = {64, 59, 55, 50, 45};
    cases.push_back({"a removed string's notes deleted", {chooseStrings(5, guitarWithoutSixth), clickButton("Delete Notes")},
                     {tuning, "StringsRemovedDialog"}, true, 0, 0, "1 note could not be placed and was removed."});
    // No pitches are given, so the dialog's own five-string tuning applies. The E at 40 lands on
    // string 5 at fret 17, which puts that string at 40 - 17 = 23.
    cases.push_back({"a removed string's notes moved to a bass tuning",
                     {chooseStrings(5), clickButton("Move notes to other strings if possible")},
                     {tuning, "StringsRemovedDialog"}, true, 5, 17, ""});
    // The empty name in the expected list is the box that asks about the note that cannot move; it
    // has no object name of its own.
    cases.push_back({"a removed string's note that cannot move is deleted after asking",
                     {chooseStrings(5, guitarWithoutSixth), clickButton("Move notes to other strings if possible"),
                      clickButton("Delete Unplayable Notes")},
                     {tuning, "StringsRemovedDialog", ""}, true, 0, 0, "1 note could not be placed and was removed."});
    cases.push_back({"a removed string's note that cannot move, back to the dialog",
                     {chooseStrings(5, guitarWithoutSixth), clickButton("Move notes to other strings if possible"),
                      clickButton("Go Back"), pressEscape()},
                     {tuning, "StringsRemovedDialog", "", tuning}, false, 6, 0, ""});
    cases.push_back({"cancelled dialog", {pressEscape()}, {tuning}, false, 6, 0, ""});

    for (Case& c : cases) {
        // The framework has already called this once for the test. Calling it again gives each
        // case a new window and a new score, so no edit or undo step carries over.
        SetUp();
        const std::string before = window->score->document.dump();
        const QStringList seen = run(QStringLiteral("Track_Properties"), std::move(c.answers));
        EXPECT_EQ(seen.join('|').toStdString(), c.dialogs.join('|').toStdString()) << c.name;
        EXPECT_EQ(window->score->document.dump() != before, c.changed) << c.name;
        if (c.changed) {
            const Json& beat = trackJson(0)["measures"][0]["voices"][0]["beats"][0];
            ASSERT_TRUE(beat.contains("notes")) << c.name;
            if (c.string == 0) {
                // The beat itself stays in the bar when its last note is removed; its status tells
                // that it no longer holds notes.
                EXPECT_TRUE(beat["notes"].empty()) << c.name;
                EXPECT_EQ(beat["status"]["value"], 2) << c.name;
            } else {
                EXPECT_EQ(beat["notes"][0]["string"], c.string) << c.name;
                EXPECT_EQ(beat["notes"][0]["value"], c.fret) << c.name;
            }
            if (!c.status.isEmpty()) {
                EXPECT_EQ(window->statusBar()->currentMessage(), c.status) << c.name;
            }
            expectSavesAndReopens(c.name);
            window->undoStack.undo();
            // The whole document is compared as text, so a field that the edit added and undo left
            // behind fails here as well as a wrong value.
            EXPECT_EQ(window->score->document.dump(), before) << c.name << ": undo restores every byte";
        }
        EXPECT_TRUE(messages.isEmpty()) << c.name << ": " << messages.join(" | ").toStdString();
    }
}

TEST_F(TrackCommandsWindow, ACapoThatPushesNotesPastMidiRangeIsRefusedInTheDialog)
{
    // The note on string 1 at fret 3 would sound 130 once that string is tuned to 127 and "No" keeps the frets.
    const QStringList seen = run(QStringLiteral("Track_Properties"),
                                 {[](QDialog& dialog) {
                                      widgetNamed<QSpinBox>(dialog, "TrackString_1").setValue(127);
                                      press(dialog, QDialogButtonBox::Ok);
                                  },
                                  clickButton("&No"),
                                  [&](QDialog& dialog) {
                                      // This runs in the tuning dialog that opens again after the
                                      // question: the edit is refused there and the user can
                                      // correct it.
                                      const QLabel& problem = widgetNamed<QLabel>(dialog, "TrackProblem");
                                      EXPECT_EQ(problem.text(), "Some notes would sound outside MIDI notes 0–127.");
                                      // Asks whether the label would be visible with the dialog,
                                      // so the answer does not depend on the dialog itself being
                                      // on screen.
                                      EXPECT_TRUE(problem.isVisibleTo(&dialog));
                                      dialog.reject();
                                  }});
    EXPECT_EQ(seen.join('|').toStdString(), "AddInstrumentPropertiesDialog|TuningChangedDialog|AddInstrumentPropertiesDialog");
    EXPECT_EQ(firstNote(0)["string"], 6);
    // A refused edit may not leave a step behind, not even an empty one.
    EXPECT_EQ(window->undoStack.index, 0);
}

// Frets typed into the dialog, with the name when given, then OK.
std::function<void(QDialog&)> setFrets(int frets, QString name = {})
{
    return [frets, name](QDialog& dialog) {
        widgetNamed<QSpinBox>(dialog, QStringLiteral("TrackFrets")).setValue(frets);
        // Without a name, the field keeps the text the dialog filled in.
        if (!name.isEmpty())
            widgetNamed<QLineEdit>(dialog, QStringLiteral("TrackName")).setText(name);
        press(dialog, QDialogButtonBox::Ok);
    };
}

// Records the box's text and its buttons' texts, then clicks the named button.
std::function<void(QDialog&)> readThenClick(QString& text, QStringList& buttons, const QString& button)
{
    // The text and the list are captured by reference, so both must outlive the run of the
    // command. The box is read before the click, because the click closes it.
    return [&text, &buttons, button](QDialog& dialog) {
        text = static_cast<QMessageBox&>(dialog).text();
        for (QAbstractButton* shown : static_cast<QMessageBox&>(dialog).buttons())
            buttons << shown->text();
        clickButton(button)(dialog);
    };
}

// One guitar track: bar 1 fret 3 on string 1, bar 2 fret 14 on string 2, bar 3 fret 12 on string 1, bar 4 fret 17
// on string 1 then fret 2 on string 3, bar 5 fret 23 on string 1.
std::shared_ptr<tesk::Score> neckScore()
{
    // One full-length beat to a bar, except for bar 4, where two halves share it. The frets are
    // spread so that a neck of 12, 20 or 23 frets each gives a different list of bars.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(1, 3)}));
    builder.bar().beat(beat(duration(1), {note(2, 14)}));
    builder.bar().beat(beat(duration(1), {note(1, 12)}));
    builder.bar().beat(beat(duration(2), {note(1, 17)})).beat(beat(duration(2), {note(3, 2)}));
    builder.bar().beat(beat(duration(1), {note(1, 23)}));
    return std::make_shared<tesk::Score>(builder.take());
}

TEST_F(TrackCommandsWindow, AShortenedNeckNamesTheBarsOfNotesBeyondItThenKeepsTheFretsOrAppliesAsChosen)
{
    const QString tuning = QStringLiteral("AddInstrumentPropertiesDialog");
    const QString beyond = QStringLiteral("NotesBeyondNeckDialog");
    // At 12 frets, bars 2, 4 and 5 hold frets 14, 17 and 23; fret 12 of bar 3 is the neck's last.
    const QString at12 = QStringLiteral("Notes beyond fret 12, up to fret 23, lie in bars\u00A02, 4, 5. Applying 12 frets "
                                        "keeps them as written, where the neck cannot reach them.");
    const QStringList at12Buttons{"Keep 24 Frets", "Apply 12 Frets", "Go Back"};
    // At 20 frets only bar 5's fret 23 is beyond.
    const QString at20 = QStringLiteral("Notes beyond fret 20, up to fret 23, lie in bar\u00A05. Applying 20 frets keeps "
                                        "them as written, where the neck cannot reach them.");
    // String 1 lowered from E4 to D4 with the pitches kept: bar 5's D♯6 needs fret 25 of the 24 frets.
    const QString retuned = QStringLiteral("Notes beyond fret 24, up to fret 25, lie in bar\u00A05. Applying keeps them as "
                                           "written, where the neck cannot reach them.");
    struct Case {
        const char* name;
        std::function<void(QDialog&)> edit;
        // An answer that begins with an ampersand is simply clicked. Any other goes to the box
        // about the neck, whose text and buttons are recorded first.
        std::vector<QString> answers;  // the buttons clicked in the boxes after the edit
        QStringList dialogs;
        QString text;
        QStringList buttons;
        int steps;
        int fretCount;
        QString trackName;
        std::vector<std::pair<int, int>> notes;  // string and fret of each bar's first note
    };
    const std::vector<std::pair<int, int>> asWritten{{1, 3}, {2, 14}, {1, 12}, {1, 17}, {1, 23}};
    std::vector<std::pair<int, int>> droppedD = asWritten;
    // String 1 drops from 64 to 62, so each of its frets rises by 2 to keep the pitch: 3 to 5, 12
    // to 14, 17 to 19 and 23 to 25. Bar 2 lies on string 2 and keeps its 14.
    droppedD[0].second = 5;  // G4 on D4
    droppedD[2].second = 14;
    droppedD[3].second = 19;
    droppedD[4].second = 25;
    std::vector<Case> cases;
    // Keeping the old neck rejects the new fret count alone. The name entered in the same dialog
    // is still applied, which is why one undo step is expected.
    cases.push_back({"keep the old fret count, the rest of the edit applied", setFrets(12, "Lead"), {"Keep 24 Frets"},
                     {tuning, beyond}, at12, at12Buttons, 1, 24, "Lead", asWritten});
    cases.push_back({"apply the shorter neck, the notes as written", setFrets(12), {"Apply 12 Frets"}, {tuning, beyond},
                     at12, at12Buttons, 1, 12, "", asWritten});
    cases.push_back({"apply with one bar beyond", setFrets(20), {"Apply 20 Frets"}, {tuning, beyond}, at20,
                     {"Keep 24 Frets", "Apply 20 Frets", "Go Back"}, 1, 20, "", asWritten});
    cases.push_back({"go back to the dialog, then cancel it", setFrets(12), {"Go Back"}, {tuning, beyond, tuning}, at12,
                     at12Buttons, 0, 24, "", asWritten});
    // The highest note is on fret 23, which is still on a neck of 23 frets: the last fret counts
    // as reachable, so no question is asked.
    cases.push_back({"a neck that holds every note asks nothing", setFrets(23), {}, {tuning}, "", {}, 1, 23, "", asWritten});
    cases.push_back({"a retuning that pushes a note past the last fret", setString(1, 62), {"&Yes", "Apply"},
                     {tuning, "TuningChangedDialog", beyond}, retuned, {"Apply", "Go Back"}, 1, 24, "", droppedD});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Installing a score starts a new undo history, so the index checked below counts the
        // steps of this case alone.
        window->installScore(neckScore(), true);
        QString text;
        QStringList buttons;
        std::deque<std::function<void(QDialog&)>> answers{c.edit};
        for (const QString& answer : c.answers)
            answers.push_back(answer.startsWith('&') ? clickButton(answer) : readThenClick(text, buttons, answer));
        // A spare answer for the dialog that "Go Back" opens again. In the other cases no further
        // dialog appears and it stays unused.
        answers.push_back(pressEscape());
        const QStringList seen = run(QStringLiteral("Track_Properties"), std::move(answers));
        EXPECT_EQ(seen, c.dialogs);
        EXPECT_EQ(text, c.text);
        // QMessageBox arranges its buttons by the conventions of the platform, so both lists are
        // sorted before they are compared.
        buttons.sort();
        c.buttons.sort();
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(window->undoStack.index, c.steps);
        EXPECT_EQ(trackJson(0)["fretCount"], c.fretCount);
        if (!c.trackName.isEmpty()) {
            EXPECT_EQ(trackJson(0)["name"], c.trackName.toStdString());
        }
        for (std::size_t bar = 0; bar < c.notes.size(); ++bar) {
            const Json& note = trackJson(0)["measures"][bar]["voices"][0]["beats"][0]["notes"][0];
            EXPECT_EQ(std::make_pair(note["string"].get<int>(), note["value"].get<int>()), c.notes[bar]) << "bar " << bar + 1;
        }
        if (c.steps > 0)
            expectSavesAndReopens(c.name);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
}

TEST_F(TrackCommandsWindow, CanonsFirstTrackAtTwelveFretsNamesBarsNineAndTenAndKeepsTheirFretsWhenApplied)
{
    // Works on a copy in the temporary folder, so the corpus file shared with other tests is not
    // touched.
    const QString copy = folder.filePath(QStringLiteral("canon.gp5"));
    ASSERT_TRUE(QFile::copy(corpusFolder() + QStringLiteral("/gp5/canon.gp5"), copy));
    // Bars 9 and 10 of the first track climb the second string to frets 19 and 17, then 15 and 14.
    const std::vector<std::vector<int>> climb{{19, 17}, {15, 14}};
    // Takes the bar counted from 0, so 8 stands for bar 9. It collects the frets on string 2 in
    // the first voice, in playing order.
    const auto secondStringFrets = [&](int bar) {
        std::vector<int> frets;
        for (const Json& beat : trackJson(0)["measures"][std::size_t(bar)]["voices"][0]["beats"])
            for (const Json& note : beat["notes"])
                if (note["string"] == 2)
                    frets.push_back(note["value"].get<int>());
        return frets;
    };
    for (const char* answer : {"Keep 24 Frets", "Apply 12 Frets"}) {
        SCOPED_TRACE(answer);
        window->installScore(tesk::scoreFiles::loadScore(copy), true);
        ASSERT_NE(window->score, nullptr);
        // The command works on the current track, so the one to be edited is chosen explicitly.
        window->scorePage->currentTrack = 0;
        const bool applied = QString(answer).startsWith("Apply");
        QString text;
        QStringList buttons;
        const QStringList seen = run(QStringLiteral("Track_Properties"), {setFrets(12), readThenClick(text, buttons, answer)});
        EXPECT_EQ(seen.join('|').toStdString(), "AddInstrumentPropertiesDialog|NotesBeyondNeckDialog");
        // Bars 9 and 10 come first; many later bars climb past fret 12 as well and follow them in the list.
        EXPECT_TRUE(text.startsWith("Notes beyond fret 12, up to fret ")) << text.toStdString();
        // The comma after 10 belongs to the check: it shows that the list goes on. The space
        // between "bars" and the first number is a non-breaking one and has to be matched as such.
        EXPECT_TRUE(text.contains(QStringLiteral(" lie in bars\u00A09, 10, "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(". Applying 12 frets keeps them as written, where the neck cannot reach them."));
        // The fret count was the only edit here, so keeping the old one leaves nothing to apply
        // and no undo step. With a new name in the same dialog, as in the test above, there would
        // be one.
        EXPECT_EQ(window->undoStack.index, applied ? 1 : 0);
        EXPECT_EQ(trackJson(0)["fretCount"], applied ? 12 : 24);
        EXPECT_EQ(secondStringFrets(8), climb[0]);
        EXPECT_EQ(secondStringFrets(9), climb[1]);
        if (applied) {
            // Saved, the shorter neck and the notes beyond it are read back as they were applied.
            const QString saved = folder.filePath(QStringLiteral("canon-12-frets.gp5"));
            ASSERT_NO_THROW(tesk::gp::saveFile(window->score->document, saved, QString(), nullptr));
            window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(saved)), true);
            EXPECT_EQ(trackJson(0)["fretCount"], 12);
            EXPECT_EQ(secondStringFrets(8), climb[0]);
            EXPECT_EQ(secondStringFrets(9), climb[1]);
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(TrackCommandsWindow, AnInstrumentChangeReachesTracksSharingItsChannelOnItsPortOnly)
{
    const QStringList seen = run(QStringLiteral("Track_Instrument"), {[](QDialog& dialog) {
                                     auto& tree = widgetNamed<QTreeWidget>(dialog, "InstrumentTree");
                                     // The tree groups eight instruments to a family. Family 4,
                                     // child 1, both counted from 0, is 4 * 8 + 1 = 33, the number
                                     // expected below.
                                     tree.setCurrentItem(tree.topLevelItem(4)->child(1));
                                     press(dialog, QDialogButtonBox::Ok);
                                 }});
    EXPECT_EQ(seen.join('|').toStdString(), "InstrumentDialog");
    EXPECT_EQ(trackJson(0)["channel"]["instrument"], 33);
    EXPECT_EQ(trackJson(1)["channel"]["instrument"], 33);
    // Track 3 is on port 2 with channels of its own, so it keeps 25, while track 2 follows because
    // it shares channel 0 on port 1.
    EXPECT_EQ(trackJson(2)["channel"]["instrument"], 25);
    EXPECT_EQ(window->undoStack.index, 1);
    EXPECT_EQ(lastStepText(), "Track properties");
    expectSavesAndReopens("instrument");
}

TEST_F(TrackCommandsWindow, InsertedTracksTakeTheirPlaceChannelsAndOneUndoStep)
{
    const std::string before = window->score->document.dump();
    // Both dialogs are accepted as they open. By default the new track goes to the end, so it is
    // found at index 3.
    QStringList seen = run(QStringLiteral("Track_Insert"), {[](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); },
                                                            [](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); }});
    EXPECT_EQ(seen.join('|').toStdString(), "AddTrackDialog|AddInstrumentPropertiesDialog");
    ASSERT_EQ(trackJson(3)["name"], "Track 4");
    EXPECT_EQ(trackJson(3)["number"], 4);
    EXPECT_EQ(trackJson(3)["port"], 1);
    // Tracks 1 and 2 both use channels 0 and 1, so the first free pair on port 1 is 2 and 3.
    EXPECT_EQ(trackJson(3)["channel"]["channel"], 2);
    EXPECT_EQ(trackJson(3)["channel"]["effectChannel"], 3);
    EXPECT_EQ(trackJson(3)["measures"].size(), 2u);
    // The new track also becomes the current one, so the next track command applies to it.
    EXPECT_EQ(window->scorePage->currentTrack, 3);
    EXPECT_EQ(lastStepText(), "Add track");
    expectSavesAndReopens("insert");
    window->undoStack.undo();
    EXPECT_EQ(window->score->document.dump(), before);

    // The second insertion asks for percussion in first place but is cancelled in the second
    // dialog. By then the first dialog has been accepted, so the track may not be added before
    // both are done.
    seen = run(QStringLiteral("Track_Insert"), {[](QDialog& dialog) {
                                                     widgetNamed<QRadioButton>(dialog, "AddTrackFirst").click();
                                                     widgetNamed<QRadioButton>(dialog, "AddTrackPercussion").click();
                                                     press(dialog, QDialogButtonBox::Ok);
                                                 },
                                                 pressEscape()});
    EXPECT_EQ(seen.join('|').toStdString(), "AddTrackDialog|AddPercussionPropertiesDialog");
    EXPECT_EQ(window->score->document.dump(), before) << "Cancel in the properties adds nothing";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(TrackCommandsWindow, AFullScoreRefusesANewTrackBeforeAnyDialog)
{
    Json document = window->score->document;
    // Copies of the first track fill the song exactly up to the limit, so a single further one
    // must be refused.
    while (document["song"]["tracks"].size() < 256)
        document["song"]["tracks"].push_back(document["song"]["tracks"][0]);
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    const QStringList seen = run(QStringLiteral("Track_Insert"), {});
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(messages.join('|').toStdString(), "Menu command! A score supports at most 256 tracks.");
}

TEST_F(TrackCommandsWindow, TheTrackListRoutesPortsAndChannelsInThePortsOwnNumbers)
{
    // Track 3 sits on port 2 with channels 16/17: the menu shows it on channel 1 and writes port 2's numbers.
    QStringList enabled;
    QString checked;
    // Replaces the call that would open the popup and wait for the user. The menu is fully built
    // when it arrives here, so its buttons can be inspected and clicked.
    window->runChannelMenu = [&](QMenu& menu, const QPoint&) {
        for (int n = 1; n <= 16; ++n) {
            auto* button = menu.findChild<QToolButton*>(QStringLiteral("ChannelChoice%1").arg(n));
            if (button->isEnabled())
                enabled << button->text();
            if (button->isChecked())
                checked = button->text();
        }
        menu.findChild<QToolButton*>(QStringLiteral("ChannelChoice3"))->click();
    };
    window->trackCellDoubleClicked(2, tesk::trackList::Channel);
    EXPECT_EQ(checked, "1");
    // The menu counts from 1, so its button 10 is the drum channel 9, which a melodic track cannot
    // choose. That leaves 15 of the 16 buttons enabled.
    EXPECT_FALSE(enabled.contains("10"));
    EXPECT_EQ(enabled.size(), 15);
    // Choice 3 is channel 2 on the port, stored as (2 - 1) * 16 + 2 = 18.
    EXPECT_EQ(trackJson(2)["channel"]["channel"], 18);
    EXPECT_EQ(lastStepText(), "Main MIDI channel");

    window->modalRunner.setScript([](QDialog& dialog) {
        auto& input = static_cast<QInputDialog&>(dialog);
        EXPECT_EQ(input.windowTitle(), "MIDI Output");
        EXPECT_EQ(input.textValue(), "1");
        input.setTextValue(QStringLiteral("3"));
        dialog.accept();
    });
    window->trackCellDoubleClicked(0, tesk::trackList::Port);
    window->modalRunner.setScript({});
    EXPECT_EQ(trackJson(0)["port"], 3);
    // Moving from port 1 to port 3 keeps the channels' places within the port: 0 becomes 2 * 16 =
    // 32, and 1 becomes 33.
    EXPECT_EQ(trackJson(0)["channel"]["channel"], 32);
    EXPECT_EQ(trackJson(0)["channel"]["effectChannel"], 33);
    EXPECT_EQ(lastStepText(), "Track MIDI port");
    expectSavesAndReopens("routing");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}


TEST_F(TrackCommandsWindow, AMixTableChangeStartsFromTheMixInForceAndIsHeardFromItsBeat)
{
    window->scorePage->currentTrack = 0;
    window->scorePage->cursorBar = 0;
    window->scorePage->cursorBeat = 1;
    // The cursor fields were set directly, so the views have to be told before the command uses
    // the position.
    window->syncViewsToCursor(false);
    const std::int64_t beatTick = window->scorePage->cursorTick();
    // The song begins at tick 960 and a quarter note lasts 960, so the second quarter starts at
    // 1920.
    EXPECT_EQ(beatTick, 960 + 960);
    const std::string before = window->score->document.dump();
    const QStringList seen = run(QStringLiteral("Beat_MixTable"), {[](QDialog& dialog) {
                                     // The slider works in steps of 8: the volume in force, 104,
                                     // shows as 104 / 8 = 13. The unticked box means that this is
                                     // shown for information and is not yet part of a change.
                                     EXPECT_EQ(widgetNamed<QSlider>(dialog, "MixSlider_volume").value(), 13);
                                     EXPECT_FALSE(widgetNamed<QCheckBox>(dialog, "MixEnable_volume").isChecked());
                                     tick(dialog, "MixEnable_volume", true);
                                     widgetNamed<QSlider>(dialog, "MixSlider_volume").setValue(10);
                                     press(dialog, QDialogButtonBox::Ok);
                                 }});
    EXPECT_EQ(seen.join('|').toStdString(), "MixTableChangeDialog");
    const Json& change = trackJson(0)["measures"][0]["voices"][0]["beats"][1]["effect"]["mixTableChange"];
    ASSERT_TRUE(change.is_object());
    EXPECT_EQ(change["volume"]["value"], 10);
    const auto& lane = window->scorePage->mixAutomation.tracks.at(0)[tesk::mixing::LaneKey::Volume];
    // Slider value 10 is heard as 10 * 8 = 80 from the beat itself, while one tick earlier the old
    // 104 still holds. The change is a step, not a ramp.
    EXPECT_EQ(lane.valueAt(beatTick), 80.0);
    EXPECT_EQ(lane.valueAt(beatTick - 1), 104.0);
    expectSavesAndReopens("mix table");
    // Reads the file left by the check above, which compares strings and track count but not the
    // mix change.
    const tesk::Score reread(tesk::gp::readFile(folder.filePath(QStringLiteral("edited.gp5"))));
    EXPECT_EQ(reread.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][1]["effect"]["mixTableChange"]
                  ["volume"]["value"],
              10);
    window->undoStack.undo();
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

}
