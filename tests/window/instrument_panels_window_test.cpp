// The keyboard and fretboard panels in the window: clicks enter the pitch on the string with the lowest fret (the
// capo counted as playback sounds it) and a second click removes it as one undo step, on a fixture and a corpus
// score; nothing changes while a playback position shows; a failing click beeps and leaves the score alone; the
// shared display mode and the panels' visibility are remembered as the settings say.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "panels/displayed_notes.h"
#include "panels/fretboard.h"
#include "panels/keyboard_control_button.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "scales/scale_library.h"
#include "tests/model/score_builder.h"
#include "tests/window/deferred_layout.h"
#include "tests/window/quiet_window.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Runs the event loop for the full time given instead of stopping when the queue is empty, so that
// work put off by timers gets its turn too.
void settlePanels(int ms = 30)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Looks in the folder named by TESK_CORPUS, or in the built-in default when the variable is unset
// or empty. A missing file gives an empty string, which the caller has to test before reading.
QString panelCorpusScore(const char* relative)
{
    const char* env = std::getenv("TESK_CORPUS");
    const QString folder =
        env != nullptr && *env != '\0' ? QString::fromLocal8Bit(env) : QStringLiteral(TESK_DEFAULT_CORPUS);
    const QString path = folder + QLatin1Char('/') + QLatin1String(relative);
    return QFile::exists(path) ? path : QString();
}

// Open string pitches as MIDI keys, highest first: index 0 is string 1 at 64 and index 5 is string
// 6 at 40. String numbers in the score start at 1, so lookups subtract one.
const std::vector<int> standardStrings{64, 59, 55, 50, 45, 40};

// One bar of 4/4 whose first beat is empty, on a six-string track in standard tuning with the capo.
std::shared_ptr<tesk::Score> emptyBeatScore(int capo)
{
    ScoreBuilder builder;
    builder.bar().beat(emptyBeat()).beat(rest(duration(2, true)));
    Json& track = builder.song()["tracks"][0];
    // Replaces the builder's own strings. The track is a reference into the builder's document, so
    // every change to it must come before take().
    track["strings"] = Json::array();
    for (std::size_t s = 0; s < standardStrings.size(); ++s) {
        Json string = kind("RivareString");
        string["number"] = static_cast<int>(s) + 1;
        string["value"] = standardStrings[s];
        track["strings"].push_back(std::move(string));
    }
    track["offset"] = capo;
    return std::make_shared<tesk::Score>(builder.take());
}

// The temporary folder and the message list are declared before the window, so the window is
// destroyed first, while the settings path and the list it was given still exist.
struct PanelWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    // A test may write this file before open() to give the window stored settings, and read it
    // afterwards to see what was saved.
    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    // May be called again within a test. The new window is built before the assignment destroys
    // the old one.
    void open()
    {
        window = quietWindow(settingsPath(), messages);
        window->resize(1280, 900);
    }

    // Shows both toolbars explicitly, so the panels are on view whatever the settings say, then
    // lets their layout settle before a test reads them.
    void install(std::shared_ptr<tesk::Score> score)
    {
        window->installScore(std::move(score), true);
        window->keyboardToolbar->show();
        window->fretboardToolbar->show();
        settlePanels();
    }

    // The cursor fields are written directly, which by itself tells nobody; the sync at the end is
    // what makes the panels show the new beat.
    void cursorTo(int track, int bar, int voice, int beat)
    {
        window->scorePage->setCurrentTrack(track);
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorVoice = voice;
        window->scorePage->cursorBeat = beat;
        window->syncViewsToCursor(false);
    }

    // The undo index counts the commands in effect, so the last one done sits at index - 1. After
    // an undo this gives the command before it, and an empty text once nothing is left.
    QString lastLabel() const
    {
        const auto& stack = window->undoStack;
        return stack.index > 0 ? stack.entries[static_cast<std::size_t>(stack.index - 1)].command->text() : QString();
    }

    // Reads the beat from the document, not from the drawn score. The reference points into that
    // document, so the tests fetch it again after each edit.
    const Json& cursorBeatJson() const
    {
        const Json& measure = tesk::editing::measureAt(window->score->document, window->scorePage->currentTrack,
                                                       window->scorePage->cursorBar);
        return measure["voices"][window->scorePage->cursorVoice]["beats"][window->scorePage->cursorBeat];
    }

    const std::set<int>& litKeys() const { return window->keyboardPanel->keyboard->currentNotes(); }
};

// Runs the whole playable range through enter, remove and two undos, once without a capo and once
// with one at fret 2.
TEST_F(PanelWindow, EveryGuitarKeyIsEnteredOnTheLowestFretAndRemovedByASecondClick)
{
    for (const int capo : {0, 2}) {
        SCOPED_TRACE("capo " + std::to_string(capo));
        open();
        install(emptyBeatScore(capo));
        cursorTo(0, 0, 0, 0);
        const std::string original = window->score->document.dump();
        // From the lowest string at the capo to fret 24 of the highest: 40 to 88 without a capo,
        // 42 to 88 with the capo at 2.
        for (int key = 40 + capo; key <= 88; ++key) {
            SCOPED_TRACE("key " + std::to_string(key));
            window->clickKeyboardNote(key);
            ASSERT_EQ(lastLabel(), QStringLiteral("Enter fret"));
            const Json& notes = cursorBeatJson()["notes"];
            ASSERT_EQ(notes.size(), 1u);
            const int string = notes[0]["string"].get<int>();
            const int fret = notes[0]["value"].get<int>();
            ASSERT_GE(string, 1);
            ASSERT_LE(string, 6);
            // A fret below the capo would sound at the capo, hence the maximum. Without a capo,
            // key 57 is string 3 at fret 2, since 55 + 2 = 57.
            EXPECT_EQ(standardStrings[static_cast<std::size_t>(string - 1)] + std::max(fret, capo), key)
                << "the written note sounds the key";
            EXPECT_GE(fret, capo) << "a note at the capo is written at the capo's fret, as the tab shows the others";
            // Every string that could take the key needs at least that fret.
            for (std::size_t other = 0; other < standardStrings.size(); ++other) {
                // Strings that cannot take the key are left out: those where it lies below the
                // capo and those where it lies past fret 24. With the capo at 2, key 56 would need
                // fret 1 on string 3, so that string is skipped and string 4 at fret 6 is the
                // lowest choice.
                const int above = key - standardStrings[other];
                if (above < capo || above > 24)
                    continue;
                EXPECT_LE(fret, above) << "string " << other + 1;
            }
            EXPECT_TRUE(litKeys().contains(key)) << "the entered key lights";
            // Noted between the clicks, so that a removal made of several commands would show.
            const int steps = window->undoStack.index;

            window->clickKeyboardNote(key);
            EXPECT_EQ(lastLabel(), QStringLiteral("Delete piano note"));
            EXPECT_EQ(window->undoStack.index, steps + 1) << "one undo step";
            EXPECT_TRUE(cursorBeatJson()["notes"].empty());
            EXPECT_FALSE(litKeys().contains(key));

            // The first undo takes back the removal and the second the entry. The next key needs
            // the empty beat again, so a mismatch ends the test at once.
            window->undoStack.undo();
            window->undoStack.undo();
            ASSERT_EQ(window->score->document.dump(), original) << "undo restores the document byte for byte";
        }
    }
}

// Uses a real score, where the beat already holds notes and more than one voice may sound, to
// check that the clicked key's state decides between removing and entering.
TEST_F(PanelWindow, KeysOnACorpusScoreRemoveWhatSoundsAndEnterWhatDoesNot)
{
    const QString path = panelCorpusScore("gp5/canon.gp5");
    ASSERT_FALSE(path.isEmpty()) << "The corpus score gp5/canon.gp5 is not available; set TESK_CORPUS to a corpus folder.";
    open();
    install(std::make_shared<tesk::Score>(tesk::gp::readFile(path)));
    const tesk::Track& track = window->score->tracks.at(0);
    ASSERT_FALSE(track.isPercussionTrack);
    // The first beat of the first voice that plays notes.
    int firstBar = -1;
    // Counts beats within the first voice, as the cursor does. The measure keeps the beats of its
    // voices in one list, so beats of other voices are passed over without counting, while rests
    // of this voice do count.
    int firstBeat = -1;
    for (std::size_t bar = 0; bar < track.measures.size() && firstBar < 0; ++bar) {
        int index = 0;
        for (const tesk::Beat& beat : track.measures[bar].beats) {
            if (beat.voice != 0)
                continue;
            if (beat.status == 1 && !beat.notes.empty()) {
                firstBar = static_cast<int>(bar);
                firstBeat = index;
                break;
            }
            ++index;
        }
    }
    ASSERT_GE(firstBar, 0);
    cursorTo(0, firstBar, 0, firstBeat);
    const std::string original = window->score->document.dump();
    const int transposition = window->scoreTransposition(0);
    // Works out the sounding keys from the model at the cursor's tick, apart from the panel, so
    // that the comparison below tests what the panel really lights.
    const auto shown = tesk::keyboard::displayedNotes(track, window->scorePage->cursorTick(), 1, 0, 0, false,
                                                      transposition, {});
    ASSERT_FALSE(shown.current.empty()) << "the first played beat of canon.gp5 sounds";
    EXPECT_EQ(litKeys(), shown.current);

    // This key sounds, so the click must take the removing path.
    const int sounding = *shown.current.begin();
    window->clickKeyboardNote(sounding);
    EXPECT_EQ(lastLabel(), QStringLiteral("Delete piano note"));
    EXPECT_FALSE(litKeys().contains(sounding));
    window->undoStack.undo();
    EXPECT_EQ(window->score->document.dump(), original);
    EXPECT_TRUE(litKeys().contains(sounding));

    // A key one semitone above a free string's lowest sound goes onto some free string.
    std::set<int> used;
    // Gathers strings from each beat starting at the cursor's tick, whatever its voice, because a
    // note in another voice occupies its string as well.
    for (const tesk::Beat& beat : track.measures.at(static_cast<std::size_t>(firstBar)).beats)
        if (beat.start == window->scorePage->cursorTick())
            for (const tesk::Note& note : beat.notes)
                used.insert(note.string);
    int key = -1;
    // Takes the first free string and the fret just above the capo, turned into the sounding key.
    // A string tuned to 64 with no capo and no transposition gives 65.
    for (int s = 1; s <= track.stringCount && key < 0; ++s)
        if (!used.contains(s))
            key = track.tuning.at(static_cast<std::size_t>(s - 1)) + track.offset + 1 + transposition;
    ASSERT_GE(key, 0) << "a string is free at that beat";
    // The same pitch could already sound on another string; the click would then remove it, and
    // the entry below would not be tested.
    ASSERT_FALSE(shown.current.contains(key));
    window->clickKeyboardNote(key);
    EXPECT_EQ(lastLabel(), QStringLiteral("Enter fret"));
    EXPECT_TRUE(litKeys().contains(key));
    window->undoStack.undo();
    EXPECT_EQ(window->score->document.dump(), original);
}

TEST_F(PanelWindow, AFretboardClickEntersAndASecondRemoves)
{
    open();
    install(emptyBeatScore(0));
    cursorTo(0, 0, 0, 0);
    const std::string original = window->score->document.dump();
    // String 3 is tuned to 55, so fret 2 sounds key 57, the key that must light on the keyboard as
    // well.
    window->clickFretboardNote(3, 2);
    EXPECT_EQ(lastLabel(), QStringLiteral("Enter fret"));
    ASSERT_EQ(cursorBeatJson()["notes"].size(), 1u);
    EXPECT_EQ(cursorBeatJson()["notes"][0]["string"], 3);
    EXPECT_EQ(cursorBeatJson()["notes"][0]["value"], 2);
    EXPECT_EQ(window->fretboardPanel->fretboard->currentPositions(), (std::set<Fretboard::Position>{{3, 2}}));
    EXPECT_TRUE(litKeys().contains(57));

    // A string holds one note per beat, so a click on another fret changes the note, and just a
    // repeat of the same position removes it.
    window->clickFretboardNote(3, 4);
    EXPECT_EQ(cursorBeatJson()["notes"][0]["value"], 4) << "another fret on the string replaces the note";
    window->clickFretboardNote(3, 4);
    EXPECT_EQ(lastLabel(), QStringLiteral("Delete note"));
    EXPECT_TRUE(window->fretboardPanel->fretboard->currentPositions().empty());
    // Both fields are back at -1, their idle value. A fret left over from the click would
    // otherwise reach a later entry.
    EXPECT_EQ(window->forcedFret, -1);
    EXPECT_EQ(window->pendingFretDigit, -1);
    // Undoes whatever is on the stack instead of a fixed number of steps, so this holds however
    // many commands the clicks made.
    while (window->undoStack.index > 0)
        window->undoStack.undo();
    EXPECT_EQ(window->score->document.dump(), original);
}

TEST_F(PanelWindow, NothingChangesWhileAPlaybackPositionShowsAndAFailingClickBeeps)
{
    open();
    install(emptyBeatScore(0));
    cursorTo(0, 0, 0, 0);
    const std::string original = window->score->document.dump();
    // A tick of zero or more stands for a shown playback position and -1 for none. Both clicks
    // must then be ignored without an undo step.
    window->scorePage->playbackTick = 960;
    window->clickKeyboardNote(64);
    window->clickFretboardNote(1, 0);
    EXPECT_EQ(window->undoStack.index, 0);
    EXPECT_EQ(window->score->document.dump(), original);
    window->scorePage->playbackTick = -1;

    // A cursor on a bar the score lacks cannot be edited: the click beeps and changes nothing.
    window->scorePage->cursorBar = 7;
    // The counter runs for the whole process, so the test compares with its value here and not
    // with zero.
    const int beeps = tesk::beepCount();
    window->clickKeyboardNote(64);
    EXPECT_EQ(tesk::beepCount(), beeps + 1);
    window->clickFretboardNote(1, 0);
    EXPECT_EQ(tesk::beepCount(), beeps + 2);
    EXPECT_EQ(window->undoStack.index, 0);
    EXPECT_EQ(window->score->document.dump(), original);
    // The click sets up its pitch or fret before the edit is tried, so these must return to -1 on
    // the failing path too.
    EXPECT_EQ(window->pitchOverride, -1);
    EXPECT_EQ(window->forcedFret, -1);
    // The beep is the whole report of a failed click; no message box may come with it.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PanelWindow, TheDisplayModeIsSharedAndSaved)
{
    {
        // The inner scope matters: QSettings writes its file when destroyed, and the window has to
        // find the value there when it opens.
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Keyboard/Mode"), 3);
    }
    open();
    install(emptyBeatScore(0));
    EXPECT_EQ(window->keyboardMode, 4) << "mode 3 is not used";
    EXPECT_EQ(window->keyboardScaleType, 0) << "the stored legacy index 0, the major scale";
    KeyboardPanel& keyboard = *window->keyboardPanel;
    EXPECT_EQ(keyboard.modeButton->text(), QStringLiteral("Beat & Next"));
    // The mode actions carry their number in the object name, which lets the test pick one without
    // depending on the menu's order.
    QAction* barMode = keyboard.findChild<QAction*>(QStringLiteral("KeyboardDisplayMode_2"));
    ASSERT_NE(barMode, nullptr);
    // In a menu a single ampersand marks the shortcut letter, so the text doubles it, while the
    // button is given the plain form.
    EXPECT_EQ(barMode->text(), QStringLiteral("Beat && Bar"));

    barMode->trigger();
    EXPECT_EQ(window->keyboardMode, 2);
    EXPECT_EQ(keyboard.modeButton->text(), QStringLiteral("Beat & Bar"));
    {
        // Opens the file afresh to see what was stored. Choosing a mode also saves the scale and
        // its version mark; without the mark, the saved scale number would be read as a legacy one
        // at the next start.
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Keyboard/Mode")).toInt(), 2);
        EXPECT_TRUE(settings.contains(QStringLiteral("Keyboard/ScaleRoot")));
        EXPECT_TRUE(settings.contains(QStringLiteral("Keyboard/ScaleType")));
        EXPECT_EQ(settings.value(QStringLiteral("Keyboard/ScaleLibraryVersion")).toInt(), 1);
    }
    EXPECT_EQ(window->fretboardPanel->modeButton->text(), QStringLiteral("Beat & Bar"))
        << "the fretboard follows at the refresh";

    QMenu* fretboardMenu = window->fretboardPanel->modeButton->menu();
    ASSERT_NE(fretboardMenu, nullptr);
    QAction* scaleMode = nullptr;
    // The fretboard's actions are found by the mode number they hold as data.
    for (QAction* action : fretboardMenu->actions())
        if (action->data().toInt() == 5)
            scaleMode = action;
    ASSERT_NE(scaleMode, nullptr);
    // Now the other way round: a choice made on the fretboard must reach the keyboard's button and
    // check marks.
    scaleMode->trigger();
    EXPECT_EQ(window->keyboardMode, 5);
    EXPECT_EQ(window->fretboardPanel->modeButton->text(), QStringLiteral("Beat & Scale"));
    EXPECT_EQ(keyboard.modeButton->text(), QStringLiteral("Beat & Scale"));
    QAction* keyboardScale = keyboard.findChild<QAction*>(QStringLiteral("KeyboardDisplayMode_5"));
    ASSERT_NE(keyboardScale, nullptr);
    EXPECT_TRUE(keyboardScale->isChecked());
    EXPECT_FALSE(barMode->isChecked());
    EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Keyboard/Mode")).toInt(), 5);
    // The buttons and the toolbar are fitted to the new text.
    EXPECT_EQ(keyboard.modeButton->width(),
              keyboard.modeButton->fontMetrics().horizontalAdvance(QStringLiteral("Beat & Scale")) + 22);
    // The keyboard panel is 680 wide plus the wider of its two buttons and 3 more. The longer text
    // must therefore widen the panel as well as the button.
    EXPECT_EQ(keyboard.width(), 680 + std::max(keyboard.modeButton->width(), keyboard.scalesButton->width()) + 3);
}

// The same stored number means different scales depending on the version mark: 7 is the Dorian
// mode without it and the minor blues scale with it. A negative legacy number falls back to the
// major scale.
TEST_F(PanelWindow, ALegacyScaleIndexSelectsTheLibraryScaleOfItsName)
{
    const struct {
        const char* name;
        int stored;
        bool versioned;
        const char* scale;
    } cases[] = {
        {"legacy 7", 7, false, "Dorian Mode"},
        {"legacy 1, the minor scale", 1, false, "Natural Minor"},
        {"legacy -1", -1, false, "Major Scale"},
        {"a library index", 7, true, "Blues Minor Scale"},
    };
    for (const auto& c : cases) {
        // The cases share one settings file, so it is emptied first; otherwise a version mark or a
        // scale from an earlier case would be read again.
        QSettings(settingsPath(), QSettings::IniFormat).clear();
        {
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Keyboard/ScaleType"), c.stored);
            if (c.versioned)
                settings.setValue(QStringLiteral("Keyboard/ScaleLibraryVersion"), 1);
        }
        open();
        // The window keeps an index into the scale library, so the lookup shows whether the legacy
        // number was translated when the settings were loaded.
        const tesk::scaleLibrary::ScaleDefinition* chosen = tesk::scaleLibrary::entry(window->keyboardScaleType);
        ASSERT_NE(chosen, nullptr) << c.name;
        EXPECT_EQ(chosen->name, QLatin1String(c.scale)) << c.name;
        // Matters for the cases without a version mark: reading and translating a legacy number
        // must not write the mark back. For the versioned case the condition holds by itself, as
        // the test stored the mark.
        EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("Keyboard/ScaleLibraryVersion"))
                     && !c.versioned)
            << c.name << ": nothing is written at start-up";
    }
}

TEST_F(PanelWindow, VisibilityIsStoredOnlyWhileTheWindowShowsAndNoPlaceholderIsLeft)
{
    // No score is installed, so the checks below concern the panels as the window builds them.
    open();
    for (QToolBar* toolbar : {window->keyboardToolbar, window->fretboardToolbar})
        for (QLabel* label : toolbar->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("not available yet")))
                << toolbar->objectName().toStdString();
    const struct {
        QToolBar* toolbar;
        const char* name;
    } parts[] = {{window->keyboardToolbar, "PianoKeyboard"},
                 {window->keyboardToolbar, "KeyboardDisplayMode"},
                 {window->keyboardToolbar, "KeyboardScales"},
                 {window->fretboardToolbar, "Fretboard"},
                 {window->fretboardToolbar, "FretboardDisplayMode"},
                 {window->fretboardToolbar, "FretboardScales"}};
    // These object names are how other code can find the panels' parts, so each must exist in its
    // own toolbar.
    for (const auto& part : parts)
        EXPECT_NE(part.toolbar->findChild<QWidget*>(QLatin1String(part.name)), nullptr) << part.name;
    EXPECT_NE(dynamic_cast<PianoKeyboard*>(window->keyboardToolbar->findChild<QWidget*>(QStringLiteral("PianoKeyboard"))),
              nullptr);
    EXPECT_NE(dynamic_cast<KeyboardControlButton*>(
                  window->fretboardToolbar->findChild<QWidget*>(QStringLiteral("FretboardScales"))),
              nullptr);
    EXPECT_EQ(window->keyboardToolbar->windowTitle(), QStringLiteral("Keyboard"));
    EXPECT_EQ(window->fretboardToolbar->windowTitle(), QStringLiteral("Fretboard"));

    // Before the window shows, nothing is stored.
    window->fretboardToolbar->show();
    // Gives a delayed write the time to happen, so that the missing entry means that none was
    // made.
    settlePanels();
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).contains(QStringLiteral("Fretboard/Visible")));

    window->show();
    settlePanels();
    window->keyboardToolbar->show();
    settlePanels();
    EXPECT_TRUE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Keyboard/Visible")).toBool());
    window->keyboardToolbar->hide();
    settlePanels();
    // The default is true, so a missing entry fails here: the hiding must really have been stored.
    // The menu's check mark has to follow as well.
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Keyboard/Visible"), true).toBool());
    EXPECT_FALSE(window->actions.value(QStringLiteral("View_Keyboard"))->isChecked());

    // Hiding the window hides its toolbars, which is no choice of the user's.
    window->fretboardToolbar->show();
    settlePanels();
    // The toolbars become invisible together with their window, and the stored value must still be
    // the one from the explicit show above.
    window->hide();
    settlePanels();
    EXPECT_TRUE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Fretboard/Visible")).toBool());
}

// Every width a toolbar takes, in order.
struct WidthLog : QObject {
    std::vector<int> widths;
    // Records changes of width and skips resizes that alter the height alone. Returning false lets
    // the toolbar handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width())
                widths.push_back(resize->size().width());
        }
        return false;
    }
};

// Each instrument toolbar ends just past its panel and goes straight to that width when it is shown and whatever
// fits it again (a refresh at the cursor, a new display mode, a change of style), instead of taking one width at
// once and another when the window's deferred layout runs.
TEST_F(PanelWindow, EachInstrumentToolbarGoesStraightToTheWidthOfItsPanel)
{
    open();
    window->show();
    // The first layout is finished before the filters go in, so its widths do not count against
    // the first change.
    ASSERT_TRUE(runDeferredLayout(*window->toolbarHost));
    struct Toolbar {
        const char* panel;
        QToolBar* toolbar;
        WidthLog log;
    };
    // Each log is installed as an event filter by its address, so the entries are built in place
    // and visited by reference. Qt drops a filter when its object is destroyed, which happens here
    // before the window goes.
    Toolbar toolbars[] = {{"KeyboardPanel", window->keyboardToolbar, {}},
                          {"FretboardPanel", window->fretboardToolbar, {}},
                          {"PercussionPads", window->percussionToolbar, {}}};
    for (Toolbar& t : toolbars)
        t.toolbar->installEventFilter(&t.log);
    // The order counts: the score and toolbars must be there before the cursor moves, and the
    // return to mode 4 changes a width just because mode 2 came before it.
    const struct {
        const char* name;
        std::function<void()> change;
    } refits[] = {
        {"being shown",
         [&] {
             install(emptyBeatScore(0));
             window->percussionToolbar->show();
         }},
        {"a cursor move", [&] { cursorTo(0, 0, 0, 1); }},
        {"a narrower display mode", [&] { window->chooseKeyboardMode(2, true); }},
        {"the first display mode again", [&] { window->chooseKeyboardMode(4, true); }},
        {"a new style",
         [&] {
             for (Toolbar& t : toolbars)
                 t.toolbar->setStyleSheet(QStringLiteral("QToolBar { spacing: 4px; }"));
         }},
    };
    for (const auto& refit : refits) {
        // Empties the logs so that each change answers for its own widths.
        for (Toolbar& t : toolbars)
            t.log.widths.clear();
        refit.change();
        ASSERT_TRUE(runDeferredLayout(*window->toolbarHost)) << refit.name;
        for (const Toolbar& t : toolbars) {
            SCOPED_TRACE(std::string(t.panel) + " after " + refit.name);
            const QWidget* panel = t.toolbar->findChild<QWidget*>(QLatin1String(t.panel));
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(t.toolbar->rect().contains(panel->geometry()));
            // right() is the last pixel inside the panel, hence the extra 1. A panel ending at
            // pixel 795 in a toolbar 800 wide leaves 800 - 795 - 1 = 4 pixels, the most allowed.
            EXPECT_LE(t.toolbar->width() - panel->geometry().right() - 1, 4) << "no empty room past the panel";
            EXPECT_EQ(t.toolbar->maximumWidth(), t.toolbar->width()) << "the toolbar never stretches";
            // A change that does not alter the width logs nothing, which is fine. Otherwise there
            // must be exactly one entry, equal to the final width; an intermediate width would add
            // a second.
            if (!t.log.widths.empty()) {
                EXPECT_EQ(t.log.widths, std::vector<int>{t.toolbar->width()}) << "one step to where it ends";
            }
        }
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
