// What a new user meets in the first minutes: a window that fits the screen, mixer controls that change a level
// only when the user means it, a view that stays put when a file is refused and shows the cursor's system after a
// move, and start-up honouring the track asked for.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

#include "app/startup.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/common/pointer_events.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "dialogs/mix/mixer_slider.h"
#include "window/interface/startup_window.h"
#include "window/interface/window_frame.h"

namespace {

// One notch of a mouse wheel turned towards the user, over a point of the widget.
void wheelDown(QWidget* target, QPoint local)
{
    // The angle delta of -120 is one notch in Qt's eighths of a degree (15 degrees), and the empty
    // pixel delta marks a plain mouse wheel. QApplication hands a wheel event that a widget
    // ignores on to its parent, so a notch sent to a slider can still reach the list around it.
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

// Keeps handling events for the whole time given, even when the queue is empty, so that short
// timers and the layout or paint events they post are also done before a test looks at the window.
void settle(int ms = 100)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The members are destroyed in reverse order: the window goes first, while the message list its
// handler writes to and the folder it was made with still exist.
struct FirstUse : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = tesk::testing::testWindow(folder);
        window->reportMessagesTo([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    }

    // A version 5 file of our own: `tracks` tracks of `bars` bars of quarter notes.
    QString scoreFile(const char* name, int tracks, int bars)
    {
        // The song builder takes a total over all tracks: 3 tracks of 4 bars need 4 * 3 * 4 = 48
        // quarter notes, four to a bar in each track.
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only
        // in a void function. The file is flushed and closed when `file` goes out of scope, before
        // the caller can load the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(4 * tracks * bars, tracks)));
        return path;
    }

    // Writes a file that starts with a version text but has no song data behind it, for a load
    // that must end in a refusal.
    QString damagedFile(const char* name)
    {
        const QString path = folder.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("FICHIER RIVARE PRO v5.00 but nothing after it");
        return path;
    }

    // Loads the file and waits up to 30 seconds for the load to end. True means that loading has
    // finished, not that it succeeded: a refused file gives true as well, so a test of a refusal
    // has to look at the messages and the score.
    bool open(const QString& path)
    {
        window->load(path, false);
        const QDeadlineTimer deadline(30000);
        while (window->loading && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
        return !window->loading;
    }

    // Shows the window at the size it takes on a 1366 x 768 laptop, active, with the score focused.
    void showOnLaptop()
    {
        // The wished height of 900 is more than the 768 pixels of this screen, so the fitted size
        // is used instead, whatever screen the test really runs on.
        window->resize(tesk::windowFrame::fittedSize(QSize(1280, 900), QRect(0, 0, 1366, 768),
                                                     tesk::windowFrame::assumedFrame));
        window->show();
        window->activateWindow();
        // Activation comes from the window system some time after the request, and Qt reports no
        // focus widget while the application has no active window. A timeout isn't reported here,
        // so a test that depends on the focus checks isActiveWindow itself.
        const QDeadlineTimer deadline(5000);
        while (!window->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        window->focusEditingView();
        settle();
    }

    QScrollBar* vertical() const { return window->scrollArea->verticalScrollBar(); }
};

// Before any edit the status bar says nothing about the undo history ("Undo: 0.0 / 256 MB" would only puzzle);
// after one it tells its size in the unit that shows it, and after a new score nothing again.
TEST_F(FirstUse, TheUndoMemoryShowsOnlyOnceThereIsAStepToUndo)
{
    showOnLaptop();
    // Visibility is asked relative to the window, so the answer is about the label's own state and
    // doesn't depend on the window being on screen.
    const auto* memory = window->statusBar()->findChild<QLabel*>(QStringLiteral("UndoMemory"));
    ASSERT_NE(memory, nullptr);
    EXPECT_FALSE(memory->isVisibleTo(window.get())) << memory->text().toStdString();
    ASSERT_TRUE(open(scoreFile("trio.gp5", 3, 4)));
    EXPECT_FALSE(memory->isVisibleTo(window.get())) << memory->text().toStdString();

    QAction* insert = window->actions.value(QStringLiteral("Bar_Insert"));
    ASSERT_NE(insert, nullptr);
    ASSERT_TRUE(insert->isEnabled());
    insert->trigger();
    settle();
    EXPECT_TRUE(memory->isVisibleTo(window.get()));
    // The first digit must not be 0: "Undo: 12 KB / 256 MB" matches, while "Undo: 0 KB / 256 MB"
    // and "Undo: 0.0 / 256 MB" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Undo: [1-9][0-9]* KB / 256 MB$")).match(memory->text()).hasMatch())
        << memory->text().toStdString();

    window->newScore();
    settle();
    EXPECT_FALSE(memory->isVisibleTo(window.get())) << memory->text().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FirstUse, TheNewWindowFitsTheScreenItIsShownOn)
{
    const QRect available = window->screen()->availableGeometry();
    // This window was never resized by the test, so its size is the one it was made with. The two
    // checks below hold it against the screen without relying on fittedSize.
    EXPECT_EQ(window->size(), tesk::windowFrame::fittedSize(QSize(1280, 900), available, tesk::windowFrame::assumedFrame));
    EXPECT_LE(window->width(), available.width());
    EXPECT_LE(window->height(), available.height());
}

TEST_F(FirstUse, OnALaptopScreenElevenTracksLeaveTheScoreMostOfTheHeight)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("band.gp5", 11, 40)));
    ASSERT_EQ(window->score->tracks.size(), 11u);
    // The status bar's corner is mapped into the window's coordinates, because its own geometry is
    // relative to its parent.
    const QRect inside = window->rect();
    const QWidget* status = window->statusBar();
    EXPECT_TRUE(inside.contains(QRect(status->mapTo(window.get(), QPoint(0, 0)), status->size())))
        << "the status bar lies inside the window";
    const QWidget* viewport = window->scrollArea->viewport();
    const QWidget* lower = window->findChild<QWidget*>(QStringLiteral("LowerTrackPane"));
    ASSERT_NE(lower, nullptr);
    EXPECT_GT(viewport->height(), 2 * lower->height()) << "the score has at least twice the track list's height";
    // Three rows of 24 pixels, so 72 pixels below the header.
    EXPECT_GE(lower->height(), window->trackTable->horizontalHeader()->height() + 3 * 24) << "a few tracks show";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(FirstUse, TheWheelOverTheTrackListScrollsTheRowsAndChangesNoLevel)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("band.gp5", 11, 4)));
    // The whole document as text, so that a change to any value in it shows, not just one to the
    // volume under the pointer.
    const std::string before = window->score->document.dump();
    QScrollBar* rows = window->trackTable->verticalScrollBar();
    ASSERT_GT(rows->maximum(), 0) << "more tracks than the list shows";
    auto* slider = window->trackTable->findChild<MixerSlider*>(QStringLiteral("TrackVolume_1"));
    ASSERT_NE(slider, nullptr);
    const int level = slider->value();

    wheelDown(slider, slider->rect().center());
    EXPECT_EQ(slider->value(), level);
    // One notch moves 3 * 24 = 72 pixels, or less where the list ends sooner: with a maximum of 50
    // the expected value is 50.
    EXPECT_EQ(rows->value(), std::min(rows->maximum(), 3 * 24)) << "three rows per notch";
    EXPECT_EQ(window->trackOverview->verticalScrollBar()->value(), rows->value()) << "the overview follows";
    // A second notch, now over the rows themselves, comes before the checks that neither the score
    // nor the undo history has changed.
    wheelDown(window->trackTable->viewport(), QPoint(5, 5));
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->undoStack.index, 0);
}

TEST_F(FirstUse, AClickedSliderTakesTheWheelWhileThePointerStaysOnIt)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("band.gp5", 3, 4)));
    auto* slider = window->trackTable->findChild<MixerSlider*>(QStringLiteral("TrackVolume_0"));
    ASSERT_NE(slider, nullptr);
    const QPoint handle = slider->handleRect().center();
    // The first button argument is what is held after the event and the second is the button that
    // caused it, so the release below passes NoButton and then LeftButton.
    tesk::testing::sendPointerEvent(slider, handle, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    tesk::testing::sendPointerEvent(slider, handle, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    // Read after the click, so that the comparisons below measure the wheel alone and not anything
    // the click did.
    const int level = slider->value();
    ASSERT_TRUE(slider->takesWheel());
    wheelDown(slider, handle);
    EXPECT_EQ(slider->value(), level - 1);

    // Sent by hand, as no real pointer is over the slider to leave it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(slider, &leave);
    EXPECT_FALSE(slider->takesWheel());
    wheelDown(slider, handle);
    EXPECT_EQ(slider->value(), level - 1) << "once the pointer has left, the wheel scrolls the rows again";
}

TEST_F(FirstUse, AKeyPressAfterASliderDragReachesTheScoreNotTheSlider)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("band.gp5", 3, 4)));
    ASSERT_TRUE(window->isActiveWindow());
    auto* slider = window->trackTable->findChild<MixerSlider*>(QStringLiteral("TrackVolume_0"));
    ASSERT_NE(slider, nullptr);
    const QPoint from = slider->handleRect().center();
    tesk::testing::sendPointerEvent(slider, from, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    EXPECT_EQ(QApplication::focusWidget(), slider) << "a drag takes the focus, as the user grabbed the slider";
    tesk::testing::sendPointerEvent(slider, from - QPoint(20, 0), Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
    tesk::testing::sendPointerEvent(slider, from - QPoint(20, 0), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    // The level and the score's volume are taken after the drag, which may change both; what must
    // stay the same is their value across the key presses.
    const int level = slider->value();
    const tesk::Json volume = window->score->document["song"]["tracks"][0]["channel"]["volume"];

    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, window->scorePage);
    ASSERT_NE(focused, nullptr);
    // Down and Page Down are keys with which a Qt slider lowers its value, so a slider that had
    // kept the focus would show it here.
    for (const int key : {Qt::Key_Down, Qt::Key_PageDown}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &press);
    }
    EXPECT_EQ(slider->value(), level);
    EXPECT_EQ(window->score->document["song"]["tracks"][0]["channel"]["volume"], volume);
}

TEST_F(FirstUse, ARefusedOpenLeavesTheViewExactlyAsItWas)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("long.gp5", 2, 120)));
    EXPECT_EQ(vertical()->value(), 0) << "a shown score starts at the top of page 1";
    // Leaves room for the position of 250 set next, well away from both ends, where a view that
    // jumped to the top or bottom would be noticed.
    ASSERT_GT(vertical()->maximum(), 400);
    vertical()->setValue(250);
    window->scrollArea->horizontalScrollBar()->setValue(window->scrollArea->horizontalScrollBar()->maximum());
    const int horizontal = window->scrollArea->horizontalScrollBar()->value();
    // Compared by pointer below: a new score object with equal contents would fail the check too.
    const auto shown = window->score;

    // True although the file is refused, since the load has ended.
    EXPECT_TRUE(open(damagedFile("damaged.gp5")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Score error: \"damaged.gp5\" could not be opened.")))
        << messages.first().toStdString();
    EXPECT_EQ(window->score, shown);
    EXPECT_EQ(vertical()->value(), 250);
    EXPECT_EQ(window->scrollArea->horizontalScrollBar()->value(), horizontal);
    EXPECT_EQ(window->scorePage->cursorBar, 0);
    EXPECT_EQ(QApplication::focusWidget(), window->scorePage) << "the keys go back to the score";
}

TEST_F(FirstUse, ATrackSwitchOrAJumpToTheStartShowsTheCursorsSystemAndTheTitleWhereTheyFit)
{
    showOnLaptop();
    ASSERT_TRUE(open(scoreFile("long.gp5", 3, 120)));
    const auto atBottom = [&] { vertical()->setValue(vertical()->maximum()); };
    // The cursor's rectangle is in the page widget's coordinates, where the scroll value is the
    // top of the visible part. Scrolled to 250 with a viewport 400 high, a cursor from 300 to 340
    // is in view and one from 640 to 660 is not.
    const auto cursorInView = [&] {
        const QRectF cursor = window->scorePage->toWidgetRect(window->scorePage->cursorRect());
        return cursor.top() >= vertical()->value()
            && cursor.bottom() <= vertical()->value() + window->scrollArea->viewport()->height();
    };
    // One track: the first system fits with the title above it. Three staves a system and the title do not fit
    // this viewport together, so there the cursor's staff is what shows.
    for (const bool multitrack : {false, true}) {
        SCOPED_TRACE(multitrack ? "multitrack view" : "one track");
        window->setMultitrack(multitrack, true);
        // The first round leaves the cursor at bar index 70 and track 1 selected, so the second
        // must go back to the first bar; selecting track 2 is then a real switch again.
        window->setCursorBar(0);

        atBottom();
        window->selectTrack(2);
        EXPECT_EQ(window->scorePage->currentTrack, 2);
        EXPECT_TRUE(cursorInView());
        if (!multitrack) {
            EXPECT_EQ(vertical()->value(), 0) << "bar 1 is the first system, with the title above it";
        }

        atBottom();
        window->setCursorBar(60);
        window->navigate(QStringLiteral("Navigate_FileStart"));
        EXPECT_EQ(window->scorePage->cursorBar, 0);
        EXPECT_TRUE(cursorInView());
        if (!multitrack) {
            EXPECT_EQ(vertical()->value(), 0);
        }

        // Away from the start there is no title to show, so the cursor's visibility is the whole
        // requirement.
        window->setCursorBar(70);
        window->selectTrack(1);
        EXPECT_TRUE(cursorInView());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST(FirstStart, TheTrackOptionSelectsThatTrackInANormalStart)
{
    tesk::testing::windowApplication();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quartet.gp5"));
    {
        // The inner block closes the file, so its bytes are on disk before start-up reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(4 * 4 * 2, 4)));
    }
    tesk::startup::Services services;
    services.settingsPath = [&folder] { return folder.filePath(QStringLiteral("TeskRivare.ini")); };
    StartupWindow* made = nullptr;
    QStringList messages;
    services.makeWindow = [&](const QString& settings) -> std::unique_ptr<tesk::startup::Window> {
        auto window = std::make_unique<StartupWindow>(settings, QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window->window.systemDark = [] { return false; };
        window->window.reportMessagesTo([&](const QString& title, const QString& text) { messages << title + ": " + text; });
        // A plain pointer to look through: ownership passes to the start-up code with the return,
        // so it is used just inside the event loop below.
        made = window.get();
        return window;
    };
    services.updatesEnabled = [](const QString&) { return false; };
    int selected = -1;
    QString shownPath;
    // Stands in for the application's loop: every 20 ms it looks whether the score is loaded and a
    // track other than the first is selected, and gives up after 20 seconds. The results are
    // copied out here because the window may be gone once run returns.
    services.runEventLoop = [&] {
        QTimer poll;
        QDeadlineTimer deadline(20000);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const MainWindow& window = made->window;
            // Waits for any track but 0 rather than for 2, so a wrong choice ends the wait at once
            // and appears in the failure; if the option has no effect, the deadline ends the loop
            // with 0 recorded.
            if ((window.score != nullptr && !window.loading && window.scorePage->currentTrack != 0) || deadline.hasExpired()) {
                selected = window.scorePage->currentTrack;
                shownPath = window.currentPath;
                QCoreApplication::exit(0);
            }
        });
        poll.start(20);
        return QCoreApplication::exec();
    };
    tesk::CommandLine options;
    options.scores = {path};
    // Track numbers here count from 0, so "2" is the third of the four tracks.
    options.track = QStringLiteral("2");
    options.trackGiven = true;
    std::function<void(const QString&)> handler;
    QList<QString> pending;
    EXPECT_EQ(tesk::startup::run(options, {}, handler, pending, services), 0);
    EXPECT_EQ(shownPath, QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(selected, 2) << "the third track";
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

}
