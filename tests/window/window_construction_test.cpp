// The window's construction pieces: the user's defaults in a new score, the instrument panel places, the
// track-label gutter, the multitrack inclusion buttons, the output box and the zoom and drag-scroll handlers.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/score.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/files/new_score.h"
#include "window/navigation/score_view_wiring.h"
#include "window/tracks/track_label_gutter.h"

namespace {

// The slash at the end matters because the window gets this as a folder prefix. Qt can name the
// program's folder only once an application object exists, so makeWindow creates that first.
QString programAssets()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/");
}

// Each test gets its own folder and settings file, so nothing one test stores reaches the next.
// The window's message hooks capture this fixture, so a window must not outlive it; the tests keep
// theirs in a local unique_ptr.
struct ConstructionFixture : ::testing::Test {
    QTemporaryDir folder;
    // What the window would have shown in a message box: "title: text" for information, "title!
    // text" for a warning. An empty list at the end of a test means that no message came up on the
    // way.
    QStringList notices;

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    // Call this before makeWindow, so that the values are there when the window starts. The part
    // of a key before the slash becomes the section of the INI file, and the values are written
    // out at the latest when the local QSettings object goes away.
    void store(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        for (const auto& [key, value] : values)
            settings.setValue(QLatin1String(key), value);
    }

    // The application must exist before the first widget. The hooks are set once the constructor
    // has returned, so notices covers only what happens after construction. They replace modal
    // dialogs, which would block a test that has nobody to answer them.
    std::unique_ptr<MainWindow> makeWindow()
    {
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(settingsPath(), programAssets());
        window->systemDark = [] { return false; };
        window->showInformation = [this](const QString& title, const QString& text) { notices << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { notices << title + "! " + text; };
        // Unsaved work is given up without asking, so a command that replaces the score can go on.
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        return window;
    }

    // The blank score with the given number of tracks, each named after its number.
    static std::shared_ptr<tesk::Score> tracks(int count)
    {
        tesk::Json document = tesk::newScore::blankDocument();
        tesk::Json& list = document["song"]["tracks"];
        // This has to be a copy: list refers into the document and is emptied on the next line,
        // while the copy serves as the pattern for each new track.
        const tesk::Json first = list[0];
        list = tesk::Json::array();
        for (int i = 0; i < count; ++i) {
            tesk::Json track = first;
            // Numbers and names count from 1, channels from 0: the third track gets number 3, the
            // name "Track 3" and channel 2 for both of its channel fields.
            track["number"] = i + 1;
            track["name"] = "Track " + std::to_string(i + 1);
            track["channel"]["channel"] = i;
            track["channel"]["effectChannel"] = i;
            list.push_back(track);
        }
        return std::make_shared<tesk::Score>(std::move(document));
    }
};

TEST_F(ConstructionFixture, ANewScoreCarriesTheUsersDefaultInformationAndPageSetup)
{
    // Only some of the fields are stored. The checks below also read fields left out here, such as
    // the album and the left margin, to see that these keep the blank score's values.
    store({{"ScoreInformationDefaults/artist", QStringLiteral("The Band")},
           {"ScoreInformationDefaults/copyright", QStringLiteral("2026 Us")},
           {"ScoreInformationDefaults/notice", QStringLiteral("first\n\nthird")},
           {"PageSetupDefaults/Width", 216},
           {"PageSetupDefaults/Height", 279},
           {"PageSetupDefaults/top", 20},
           {"PageSetupDefaults/Proportion", 0.8},
           {"PageSetupDefaults/Elements", 3},
           {"PageSetupDefaults/title", QStringLiteral("~ %title% ~")}});
    auto window = makeWindow();
    // Round 0 checks the score the window starts with, round 1 the one made by File_New at the end
    // of round 0. The references are taken anew in each round because the command replaces the
    // score they point into.
    for (int round = 0; round < 2; ++round) {
        const tesk::Json& song = window->score->document["song"];
        EXPECT_EQ(song["artist"], "The Band") << round;
        EXPECT_EQ(song["copyright"], "2026 Us") << round;
        EXPECT_EQ(song["album"], "") << round;
        // The stored text is split at its line breaks and the blank line is kept as an empty
        // entry, so "first\n\nthird" gives three entries.
        EXPECT_EQ(song["notice"], tesk::Json::array({"first", "", "third"})) << round;
        EXPECT_EQ(song["tempoName"], "") << round;
        EXPECT_EQ(song["tracks"][0]["channel"]["instrument"], 30) << round;
        const tesk::Json& setup = song["pageSetup"];
        EXPECT_EQ(setup["pageSize"]["x"], 216) << round;
        EXPECT_EQ(setup["pageSize"]["y"], 279) << round;
        EXPECT_EQ(setup["pageMargin"]["top"], 20) << round;
        EXPECT_EQ(setup["pageMargin"]["left"], 10) << round;
        EXPECT_DOUBLE_EQ(setup["scoreSizeProportion"].get<double>(), 0.8) << round;
        EXPECT_EQ(setup["headerAndFooter"], 3) << round;
        EXPECT_EQ(setup["title"], "~ %title% ~") << round;
        EXPECT_EQ(setup["artist"], "%artist%") << round;
        // File > New on clean work makes the same score again.
        window->actions.value(QStringLiteral("File_New"))->trigger();
    }
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConstructionFixture, WithoutStoredDefaultsANewScoreIsThePlainBlankScore)
{
    auto window = makeWindow();
    tesk::Json expected = tesk::newScore::blankDocument();
    EXPECT_EQ(window->score->document["song"]["pageSetup"], expected["song"]["pageSetup"]);
    EXPECT_EQ(window->score->document["song"]["artist"], expected["song"]["artist"]);
    // No stored notice gives an empty array, not an array holding one empty line.
    EXPECT_EQ(window->score->document["song"]["notice"], tesk::Json::array());
}

TEST_F(ConstructionFixture, InstrumentPanelsHaveTheirPlacesHiddenUntilRemembered)
{
    // Only the fretboard is remembered as visible. The other two panels have no stored value and
    // must start hidden.
    store({{"Fretboard/Visible", true}});
    auto window = makeWindow();
    for (const char* name : {"Toolbar_Keyboard", "Toolbar_Fretboard", "Toolbar_Percussion"}) {
        QToolBar* toolbar = window->toolbars.value(QLatin1String(name));
        ASSERT_NE(toolbar, nullptr) << name;
        EXPECT_EQ(window->toolbarHost->toolBarArea(toolbar), Qt::TopToolBarArea) << name;
        // The window is never shown in this test, so isVisible would be false for every toolbar.
        // isHidden tells whether the toolbar itself was hidden, whatever the state of its window.
        // The comparison expects false for the fretboard and true for the other two.
        EXPECT_EQ(toolbar->isHidden(), QLatin1String(name) != QLatin1String("Toolbar_Fretboard")) << name;
    }
    EXPECT_TRUE(window->panelStateReady);
    // Reads the file while the window is still alive: the top anchors and the layout mark must be
    // stored by the time construction ends, not first on closing. None of these keys was written
    // by the test.
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    EXPECT_TRUE(settings.value(QStringLiteral("Keyboard/TopAnchor")).toBool());
    EXPECT_TRUE(settings.value(QStringLiteral("Fretboard/TopAnchor")).toBool());
    EXPECT_TRUE(settings.contains(QStringLiteral("Toolbars/UnifiedLayout")));

    // The panel commands show and hide the places.
    QAction* keyboard = window->actions.value(QStringLiteral("View_Keyboard"));
    ASSERT_NE(keyboard, nullptr);
    keyboard->trigger();
    EXPECT_FALSE(window->keyboardToolbar->isHidden());
    EXPECT_TRUE(keyboard->isChecked());
    keyboard->trigger();
    EXPECT_TRUE(window->keyboardToolbar->isHidden());
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConstructionFixture, TheTrackLabelGutterShowsOnlyInTheMultitrackHorizontalLayoutWithTheSidebar)
{
    // The first case meets all three conditions. The next two each take one away, and the last
    // three swap the layout while the other two stay on, so a wrong result points to a single
    // condition.
    const struct {
        const char* name;
        const char* layout;
        bool multitrack;
        bool sidebar;
        bool shown;
    } cases[] = {
        {"horizontal, multitrack, sidebar", "Horizontal", true, true, true},
        {"sidebar preference off", "Horizontal", true, false, false},
        {"one track at a time", "Horizontal", false, true, false},
        {"vertical layout", "Vertical", true, true, false},
        {"page layout", "Page", true, true, false},
        {"piano roll", "PianoRoll", true, true, false},
    };
    for (const auto& c : cases) {
        // All cases share the fixture's one settings file. Clearing it also drops whatever the
        // window of the previous case wrote there, so each case starts from its own three values
        // alone.
        QSettings(settingsPath(), QSettings::IniFormat).clear();
        store({{"View/Layout", QLatin1String(c.layout)},
               {"View/Multitrack", c.multitrack},
               {"View/ShowHorizontalSidebar", c.sidebar}});
        auto window = makeWindow();
        ASSERT_NE(window->trackLabelGutter, nullptr) << c.name;
        EXPECT_EQ(window->trackLabelGutter->objectName(), QStringLiteral("HorizontalTrackLabels")) << c.name;
        // The window is not shown here either, so the gutter's own hidden flag is compared rather
        // than its visibility on screen.
        EXPECT_EQ(!window->trackLabelGutter->isHidden(), c.shown) << c.name;
    }
}

TEST_F(ConstructionFixture, TheGutterNamesEachShownTrackAndSelectsItOnClick)
{
    // The sidebar preference is left out, so the gutter assertion below also relies on it being on
    // by default.
    store({{"View/Layout", QStringLiteral("Horizontal")}, {"View/Multitrack", true}});
    auto window = makeWindow();
    // The window gets its size and is shown before the score goes in, so the rows that the labels
    // follow are laid out for a real viewport.
    window->resize(1200, 900);
    window->show();
    window->installScore(tracks(3), true);
    TrackLabelGutter* gutter = window->trackLabelGutter;
    ASSERT_FALSE(gutter->isHidden());
    const auto labels = gutter->currentLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_TRUE(labels[0].current);
    EXPECT_TRUE(labels[0].brace);
    // The middle of the third label's rows is a height that can belong to no other track, and
    // trackAt answers with the index counted from 0, hence 2. The same answer is then handed on as
    // a click on the gutter would do.
    const double middle = (labels[2].rowTop + labels[2].rowBottom) / 2;
    EXPECT_EQ(gutter->trackAt(middle), 2);
    window->selectTrackFromGutter(gutter->trackAt(middle));
    EXPECT_EQ(window->scorePage->currentTrack, 2);
    EXPECT_GE(gutter->width(), 34);
}

TEST_F(ConstructionFixture, TheWheelOverTheGutterScrollsTheScoreVertically)
{
    store({{"View/Layout", QStringLiteral("Horizontal")}, {"View/Multitrack", true}});
    auto window = makeWindow();
    window->resize(1000, 500);
    window->show();
    window->installScore(tracks(8), true);
    QScrollBar* vertical = window->scrollArea->verticalScrollBar();
    // The scroll bar clips what it is given, so the sums below hold only with room on both sides
    // of the start value 100.
    ASSERT_GT(vertical->maximum(), 200) << "eight tracks must run past the viewport";
    vertical->setValue(100);
    // Sends the event straight to the gutter, without going through the mouse position on screen,
    // and returns whether the gutter accepted it.
    auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(window->trackLabelGutter, &event);
        return event.isAccepted();
    };
    // An angle of 120 is one notch of a common mouse wheel. A negative one scrolls down, by three
    // single steps, from 100 to 100 + 3 steps.
    EXPECT_TRUE(wheel({}, {0, -120}));
    EXPECT_EQ(vertical->value(), 100 + 3 * vertical->singleStep());
    EXPECT_TRUE(wheel({0, 40}, {0, 120}));  // a pixel delta wins over the angle
    // The 40 pixels are taken off as they are: 100 + 3 steps - 40 is 60 + 3 steps. Had the angle
    // been used, the value would be back at 100.
    EXPECT_EQ(vertical->value(), 60 + 3 * vertical->singleStep());
    wheel({}, {120, 0});  // sideways only: not the gutter's business
    EXPECT_EQ(vertical->value(), 60 + 3 * vertical->singleStep());
}

TEST_F(ConstructionFixture, MultitrackButtonsIncludeAndExcludeTracksButKeepOneIncluded)
{
    auto window = makeWindow();
    window->installScore(tracks(3), true);
    window->setMultitrack(true, true);
    // The button is looked up on each call, because leaving the multitrack view takes the buttons
    // out of the table and a kept pointer would go stale.
    auto button = [&](int row) { return qobject_cast<QToolButton*>(window->trackTable->cellWidget(row, 0)); };
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(button(row), nullptr) << row;
        EXPECT_EQ(button(row)->objectName(), QStringLiteral("MultitrackTrack_%1").arg(row));
        EXPECT_TRUE(button(row)->isChecked());
        EXPECT_EQ(button(row)->toolTip(), QStringLiteral("Included in multitrack view"));
        // The cell's own text is empty while a button covers it; the track number comes back when
        // the button goes.
        EXPECT_EQ(window->trackTable->item(row, 0)->text(), QString());
    }
    // Excluding the current track moves the cursor to the first track still shown.
    button(0)->click();
    EXPECT_EQ(window->scorePage->excludedTracks, (std::set<int>{0}));
    EXPECT_EQ(window->scorePage->currentTrack, 1);
    EXPECT_FALSE(button(0)->isChecked());
    EXPECT_EQ(button(0)->toolTip(), QStringLiteral("Excluded from multitrack view"));
    // Track 0 is out already, so excluding the current track 1 leaves only track 2 for the cursor.
    button(1)->click();
    EXPECT_EQ(window->scorePage->excludedTracks, (std::set<int>{0, 1}));
    EXPECT_EQ(window->scorePage->currentTrack, 2);
    // The last included track cannot go.
    button(2)->click();
    EXPECT_EQ(window->scorePage->excludedTracks, (std::set<int>{0, 1}));
    EXPECT_TRUE(button(2)->isChecked());
    button(0)->click();
    EXPECT_EQ(window->scorePage->excludedTracks, (std::set<int>{1}));

    // Leaving the multitrack view swaps the buttons for the track numbers, counted from 1. The
    // exclusions are not forgotten: on return track 1 is still out and track 0, included again
    // above, is in.
    window->setMultitrack(false, true);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(window->trackTable->cellWidget(row, 0), nullptr) << row;
        EXPECT_EQ(window->trackTable->item(row, 0)->text(), QString::number(row + 1)) << row;
    }
    window->setMultitrack(true, true);
    EXPECT_FALSE(button(1)->isChecked());
    EXPECT_TRUE(button(0)->isChecked());
    // A new score includes every track again.
    window->installScore(tracks(3), true);
    EXPECT_TRUE(window->scorePage->excludedTracks.empty());
    EXPECT_TRUE(button(1)->isChecked());
}

TEST_F(ConstructionFixture, TheOutputBoxListsTheMidiOutputsAndShowsTheStoredDevice)
{
    // The stored value "@none" stands for no output and must select the entry whose device id is
    // -1.
    store({{"Playback/Device", QStringLiteral("@none")}});
    auto window = makeWindow();
    QComboBox* box = window->interface.outputCombo;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentData().toInt(), -1);
    EXPECT_EQ(box->toolTip(), QStringLiteral("MIDI output device"));
    // The built-in synth comes first and "None" last. Outputs found on the machine may stand
    // between them, so the last entry is reached through the count and not by a fixed index.
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Built-in MIDI Synth"));
    EXPECT_EQ(box->itemData(0).toInt(), 0);
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("None"));
    // A stored name that matches no entry must not leave the box without a choice: it falls back
    // to the first entry.
    window->preferences.outputDevice = QStringLiteral("A device that went away");
    window->applyViewPreferences();
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(window->outputDeviceId(QString()), box->itemData(0).toInt());
}

TEST_F(ConstructionFixture, AWheelZoomStepCentresTheCursorAndIsStored)
{
    auto window = makeWindow();
    window->resize(1000, 800);
    window->show();
    QComboBox* zoom = window->interface.zoomCombo;
    ASSERT_NE(zoom, nullptr);
    const int before = zoom->currentIndex();
    // There must be two more entries above the present one, or the step would stop at the end of
    // the list and the sum below would fail.
    ASSERT_LT(before + 2, zoom->count());
    window->stepZoom(2);
    EXPECT_EQ(zoom->currentIndex(), before + 2);
    // The entry's label serves as the expected value: without its percent sign "150%" is 150,
    // which is a page zoom of 1.5 and a stored zoom of 150.
    QString text = zoom->currentText();
    text.chop(1);
    EXPECT_DOUBLE_EQ(window->scorePage->zoom, text.toDouble() / 100.0);
    EXPECT_EQ(window->preferences.zoom, text.toInt());
    EXPECT_EQ(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("View/Zoom")).toInt(), text.toInt());
    // The expected position comes from the same function the window's wiring offers, whose
    // arithmetic has its own test in zoom_steps_test.cpp. It is worked out after the step, since
    // the cursor box and scale must be those of the new zoom.
    const auto centred = tesk::scoreView::centredScroll(window->scorePage->cursorRect(), window->scorePage->layoutScale(),
                                                        window->scorePage->screenMargin(),
                                                        window->scrollArea->viewport()->size());
    ASSERT_TRUE(centred.has_value());
    const QScrollBar* horizontal = window->scrollArea->horizontalScrollBar();
    const QScrollBar* vertical = window->scrollArea->verticalScrollBar();
    // The centred position may lie outside the scroll range, for instance below 0 for a cursor
    // near the page's left edge, so it is clamped as the scroll bar does.
    EXPECT_EQ(horizontal->value(), std::clamp(centred->x(), horizontal->minimum(), horizontal->maximum()));
    EXPECT_EQ(vertical->value(), std::clamp(centred->y(), vertical->minimum(), vertical->maximum()));
    // At the last entry a further step does nothing.
    window->stepZoom(100);
    const int last = zoom->currentIndex();
    EXPECT_EQ(last, zoom->count() - 1);
    window->stepZoom(1);
    EXPECT_EQ(zoom->currentIndex(), last);
}

TEST_F(ConstructionFixture, TheZoomBoxKeepsTheSamePlaceInViewInTheHorizontalLayout)
{
    store({{"View/Layout", QStringLiteral("Horizontal")}});
    auto window = makeWindow();
    window->resize(900, 700);
    window->show();
    window->installScore(tracks(1), true);
    // Sixty bars run far past the viewport.
    tesk::Json document = window->score->document;
    tesk::Json& song = document["song"];
    // The score has one bar to begin with and 59 copies are added. Headers and the track's
    // measures grow together, so each header keeps its measure.
    for (int bar = 1; bar < 60; ++bar) {
        song["measureHeaders"].push_back(song["measureHeaders"][0]);
        song["tracks"][0]["measures"].push_back(song["tracks"][0]["measures"][0]);
    }
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    QComboBox* zoom = window->interface.zoomCombo;
    ASSERT_NE(zoom, nullptr);
    ASSERT_GE(zoom->findText(QStringLiteral("200%")), 0);
    QScrollBar* horizontal = window->scrollArea->horizontalScrollBar();
    horizontal->setValue(300);
    // The scroll bar would silently clip a value past its maximum. This makes sure that 300 was
    // really reached before the zoom changes.
    ASSERT_EQ(horizontal->value(), 300);
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_DOUBLE_EQ(window->scorePage->zoom, 2.0);
    // The offset grows with the zoom: from 100% to 200% the place at 300 moves to 600. The wanted
    // position must also fit the wider range of the new zoom, not the old one.
    EXPECT_EQ(horizontal->value(), 600);
    EXPECT_EQ(window->preferences.zoom, 200);
}

TEST_F(ConstructionFixture, AViewportGrowingOnlyInHeightStretchesThePageWithoutALayout)
{
    store({{"View/Layout", QStringLiteral("Vertical")}});
    auto window = makeWindow();
    window->resize(900, 700);
    window->show();
    // Lets the pending resize and layout events run, so that the viewport has its final size
    // before the page is fitted to it.
    QCoreApplication::processEvents();
    window->fitPageToViewport();
    ScorePage* page = window->scorePage;
    ASSERT_FALSE(page->rows.empty());
    // A mark that only a new layout would wipe out.
    const double marked = page->rows.front().top + 0.125;
    page->rows.front().top = marked;
    const QSize viewport = window->scrollArea->viewport()->size();

    // The width stays at 900 and only the height grows, which must not cost a new layout.
    window->resize(900, 1100);
    QCoreApplication::processEvents();
    const int taller = window->scrollArea->viewport()->height();
    ASSERT_GT(taller, viewport.height());
    window->fitPageToViewport();
    // An exact comparison is right here: the marked value was stored as it is, and without a new
    // layout nothing may touch it.
    EXPECT_EQ(page->rows.front().top, marked);
    EXPECT_EQ(page->viewportHeight, taller);
    const double scale = page->layoutScale();
    // The page is as high as its layout or as the viewport, whichever is more, in layout units.
    // With a layout height of 500, a scale of 1.5 and a viewport of 900 pixels, 900 / 1.5 = 600
    // wins and the widget is 900 pixels high.
    const double height = std::max(page->layoutHeight, taller / scale);
    EXPECT_EQ(page->height(), static_cast<int>(std::lround(height * scale)));
    // The last page takes up the extra height, so its lower edge meets the bottom of the whole
    // page.
    EXPECT_DOUBLE_EQ(page->pages.back().y() + page->pages.back().height(), height);

    // A new width changes how the bars fall into rows, so this time the layout must run and the
    // mark must be gone.
    window->resize(1100, 1100);
    QCoreApplication::processEvents();
    window->fitPageToViewport();
    EXPECT_NE(page->rows.front().top, marked);
    EXPECT_EQ(page->viewportWidth, window->scrollArea->viewport()->width());
}

}
