// What the window shows after an edit, an undo, a scroll or a cursor move, as a new user drives it: its pixels are
// those a full repaint draws, and its page lays out and paints as a fresh page over the same score, view and cursor.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/view/page_marks.h"
#include "tests/view/same_layout.h"
#include "tests/window/quiet_window.h"
#include "view/row_marks.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;

// One scroll step of the reader: about a third of the view.
constexpr int scrollStep = 246;

class ShownPage : public ::testing::Test {
protected:
    // The corpus score in a window of 1366 x 768, showing track `track` in the layout of `layoutCommand`.
    void open(const char* file, int track, const char* layoutCommand = nullptr)
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->resize(1366, 768);
        window->show();
        window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(corpusFolder() + "/" + file)), true);
        runDeferredWork();
        if (layoutCommand != nullptr)
            trigger(layoutCommand);
        if (track > 0)
            window->selectTrack(track);
        runDeferredWork();
    }

    // The posted events and zero timers an action leaves behind: layouts, repaints, the views kept in step.
    static void runDeferredWork()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    void trigger(const char* id)
    {
        QAction* action = window->actions.value(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
        runDeferredWork();
    }
    void dispatch(const char* id)
    {
        window->dispatch(QLatin1String(id), QLatin1String(id));
        runDeferredWork();
    }
    // A command whose dialog the user answers at once: `answer` sets its fields, then OK.
    void dispatchAnswered(const char* id, const std::function<void(QDialog&)>& answer)
    {
        window->modalRunner.setScript([answer](QDialog& dialog) {
            answer(dialog);
            dialog.accept();
        });
        dispatch(id);
        window->modalRunner.setScript({});
    }
    void beatText(const char* text)
    {
        dispatchAnswered("Beat_Text", [text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("BeatText"))->setText(QString::fromUtf8(text));
        });
    }
    // The cursor placed as a click places it, the page repainted and the views brought along: bar and beat
    // counted from 1, as a reader counts them.
    void cursorTo(int bar, int beat, int string)
    {
        ScorePage& page = *window->scorePage;
        page.selectionActive = false;
        page.cursorBar = bar - 1;
        page.cursorVoice = 0;
        page.cursorBeat = beat - 1;
        page.cursorString = string;
        page.update();
        window->syncViewsToCursor(true);
        runDeferredWork();
    }
    void scrollTo(int value)
    {
        window->scrollArea->verticalScrollBar()->setValue(value);
        runDeferredWork();
    }
    int scrolled() const { return window->scrollArea->verticalScrollBar()->value(); }
    // The note on `string` of the beat, bar and beat counted from 1, of the shown track's first voice; an empty
    // object without one.
    tesk::Json noteOfBeat(int bar, int beat, int string) const
    {
        const tesk::Json& notes = window->score->document["song"]["tracks"][window->scorePage->currentTrack]
                                                       ["measures"][bar - 1]["voices"][0]["beats"][beat - 1]["notes"];
        for (const tesk::Json& note : notes)
            if (note["string"] == string)
                return note;
        return tesk::Json::object();
    }

    // The page's pixels as the window holds them, over the part of the page in view.
    QImage shownPixels() const
    {
        QPaintDevice* device = window->backingStore()->paintDevice();
        EXPECT_EQ(device->devType(), QInternal::Image);
        const QImage& held = *static_cast<QImage*>(device);
        const ScorePage& page = *window->scorePage;
        const QRect visible = page.visibleRegion().boundingRect();
        const qreal ratio = held.devicePixelRatio();
        const QRect inWindow(page.mapTo(window.get(), visible.topLeft()) * ratio, visible.size() * ratio);
        return held.copy(inWindow).convertToFormat(QImage::Format_RGB32);
    }

    // The window's pixels equal a full repaint of the page, those of the page's band [top, bottom) (in layout
    // units) where one is given.
    void expectPixelsOfAFullRepaint(const std::string& step, std::optional<std::pair<double, double>> band = {})
    {
        const QImage shown = shownPixels();
        window->scorePage->repaint();
        const QImage full = shownPixels();
        ASSERT_EQ(shown.size(), full.size()) << step;
        int first = 0;
        int end = full.height();
        if (band) {
            const ScorePage& page = *window->scorePage;
            const QRect rows = page.toWidgetRect(QRectF(0, band->first, 1, band->second - band->first)).toAlignedRect();
            const int top = page.visibleRegion().boundingRect().top();
            first = std::clamp(rows.top() - top, 0, end);
            end = std::clamp(rows.bottom() + 1 - top, first, end);
            ASSERT_LT(first, end) << step << ": the band is in view";
        }
        int differing = 0;
        std::string where;
        for (int y = first; y < end; ++y)
            for (int x = 0; x < full.width(); ++x)
                if (shown.pixel(x, y) != full.pixel(x, y) && ++differing <= 3)
                    where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        EXPECT_EQ(differing, 0) << step << ": pixels differing from a full repaint, first at" << where;
    }

    // After a step: the pixels, then the layout and the painted page against a fresh page.
    void expectShownAsFresh(const std::string& step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        expectPixelsOfAFullRepaint(step);
        ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(*window->scorePage, step));
    }

    // After a case: a scroll down and back up, each shown as a full repaint shows it.
    void expectScrollsShownWhole(const std::string& step)
    {
        const int from = scrolled();
        scrollTo(from + scrollStep);
        expectPixelsOfAFullRepaint(step + ", scrolled down");
        scrollTo(from);
        expectPixelsOfAFullRepaint(step + ", scrolled back up");
    }

    // The tempo marks painted over bar `bar`'s row (under the staff of the row above), read as a reader reads them
    // ("Fast = 100"): they are `labels`, each once; no two meet, none meets other ink (the row above's lines and fret
    // numbers among it), and each stands in its row's room, inside the staff from its start to its end.
    void expectTempoMarksClear(int bar, std::vector<QString> labels, const std::string& step)
    {
        SCOPED_TRACE(step);
        ScorePage& page = *window->scorePage;
        const auto index = static_cast<std::size_t>(page.barRows.at(static_cast<std::size_t>(bar - 1)));
        ASSERT_GT(index, 0u) << "a row above bar " << bar << "'s row";
        const LayoutRow& row = page.rows[index];
        const std::vector<MeasureBox>& boxes = page.measureRows[index];
        const double staffStart = page.systemLeft + boxes.front().x;
        const double staffEnd = page.systemLeft + boxes.back().x + boxes.back().width;
        const std::vector<PaintRecord> records = pageRecords(page);
        const std::vector<Ink> ink = pageInk(records, page.paperColor, page.musicFontFamily);
        std::vector<PageMark> marks;
        for (const PageMark& mark : pageMarks(ink, scoreMarkTexts(*page.score))) {
            const double middle = mark.box.center().y();
            if (mark.kind == "tempo mark" && middle > page.rows[index - 1].staffTop && middle < row.staffTop &&
                mark.box.right() > staffStart && mark.box.left() < staffEnd)
                marks.push_back(mark);
        }
        std::vector<QString> read;
        for (const PageMark& mark : marks)
            read.push_back(mark.label);
        std::sort(read.begin(), read.end());
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(read, labels) << "every mark is there once, under the row above's staff";
        for (std::size_t a = 0; a < marks.size(); ++a) {
            const std::string name = marks[a].label.toStdString();
            EXPECT_GE(marks[a].box.top(), row.top - 0.5)
                << name << " stands in its row's room, not over the row above";
            EXPECT_GE(marks[a].box.left(), staffStart - 0.5) << name << " starts inside the staff";
            EXPECT_LE(marks[a].box.right(), staffEnd + 0.5) << name << " ends inside the staff";
            for (std::size_t b = a + 1; b < marks.size(); ++b)
                for (const std::size_t part : marks[a].parts)
                    for (const std::size_t otherPart : marks[b].parts) {
                        EXPECT_FALSE(ink[part].box.intersects(ink[otherPart].box))
                            << name << " meets " << marks[b].label.toStdString();
                    }
        }
        std::vector<std::size_t> parts;
        for (const PageMark& mark : marks)
            parts.insert(parts.end(), mark.parts.begin(), mark.parts.end());
        const auto ofAMark = [&](std::size_t i) { return std::find(parts.begin(), parts.end(), i) != parts.end(); };
        for (const auto& [i, j] : textMeetings(records, ink, InkGrid(ink)))
            if (ofAMark(i) != ofAMark(j)) {
                const Ink& other = ink[ofAMark(i) ? j : i];
                ADD_FAILURE() << "\"" << ink[ofAMark(i) ? i : j].text.toStdString() << "\" of a tempo mark meets "
                              << inkName(other) << " at (" << int(other.box.x()) << ", " << int(other.box.y()) << ")";
            }
    }

    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;
};

// A dynamic installs its bar without laying the page out: the bar keeps its beat texts and bend amounts where a
// fresh paint draws them, after the dynamic, its undo and redo, and the cursor moving on.
TEST_F(ShownPage, ADynamicKeepsTheBarsTextsAndAmounts)
{
    open("gp5/canon.gp5", 0);
    cursorTo(12, 1, 2);
    beatText("rit.");
    expectShownAsFresh("rit. over bar 12");
    dispatch("Dynamic_ff");
    ASSERT_EQ(noteOfBeat(12, 1, 2)["velocity"], 111);
    expectShownAsFresh("ff under rit.");
    dispatch("Edit_Undo");
    expectShownAsFresh("ff undone");
    dispatch("Edit_Redo");
    expectShownAsFresh("ff done again");
    dispatch("Navigate_BarEnd");
    expectShownAsFresh("the cursor moved to the bar's end");

    // Two texts over one bar, the dynamic on the first beat.
    cursorTo(14, 1, 2);
    beatText("Am7");
    cursorTo(14, 2, 2);
    beatText("rit.");
    cursorTo(14, 1, 2);
    dispatch("Dynamic_ff");
    ASSERT_EQ(noteOfBeat(14, 1, 2)["velocity"], 111);
    expectShownAsFresh("ff under Am7 beside rit.");

    // A bend's amount, then a dynamic on its note.
    cursorTo(13, 1, 1);
    dispatchAnswered("NoteEffect_Bend", [](QDialog&) {});
    ASSERT_FALSE(noteOfBeat(13, 1, 1)["effect"]["bend"].is_null()) << "the default bend on the note";
    dispatch("Dynamic_mf");
    expectShownAsFresh("mf on a bent note");
    expectScrollsShownWhole("mf on a bent note");
    dispatch("Navigate_BarStart");
    expectShownAsFresh("the cursor moved back to the bar's start");
}

// A wide vibrato given to a tremolo bar lifts the marks over it: the row makes room for them, and the window shows
// the rows that moved.
TEST_F(ShownPage, MarksAnEditLiftsStandInTheirRowAndAreRepainted)
{
    open("gp/effects.gp", 0, "View_VerticalScreenMode");
    cursorTo(4, 1, 1);
    dispatch("Bar_Insert");
    cursorTo(7, 1, 1);
    dispatch("Bar_Insert");
    expectShownAsFresh("two bars inserted");
    cursorTo(14, 1, 1);
    beatText("harm. at 12th fret, very long text here");
    expectShownAsFresh("a long text over bar 14");
    cursorTo(14, 1, 3);
    ASSERT_FALSE(window->score->document["song"]["tracks"][0]["measures"][13]["voices"][0]["beats"][0]["effect"]
                                      ["tremoloBar"]
                     .is_null())
        << "bar 14 opens with the tremolo bar of bar 12";
    dispatch("BeatEffect_WideVibrato");
    expectShownAsFresh("a wide vibrato over bar 14's tremolo bar");
    expectScrollsShownWhole("a wide vibrato over bar 14's tremolo bar");
    dispatch("Navigate_BarEnd");
    expectShownAsFresh("the cursor moved to the bar's end");
}

// The song's opening tempo mark heads the marks over the first row: lifted over a section marker and the texts
// over its bar, it stands at its place over the row, which stands lower to keep room for it, and the repaint after
// each edit, and after its undo, draws it where a fresh paint does.
TEST_F(ShownPage, TheOpeningTempoMarkLiftedOverTheFirstRowIsRepainted)
{
    open("gp4/tremolo.gp4", 0, "View_VerticalScreenMode");
    cursorTo(1, 1, 1);
    dispatchAnswered("Tempo_StartingTempo", [](QDialog& dialog) {
        dialog.findChild<QSpinBox*>(QStringLiteral("TempoBpm"))->setValue(120);
        dialog.findChild<QLineEdit*>(QStringLiteral("TempoName"))->setText(QStringLiteral("Moderate"));
    });
    ASSERT_EQ(window->score->document["song"]["tempoName"], "Moderate");
    expectShownAsFresh("the opening tempo named Moderate");
    dispatch("Bar_Insert");
    expectShownAsFresh("an empty bar inserted before bar 1");
    const auto marker = [&](const char* name) {
        dispatchAnswered("Marker_Insert", [name](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("MarkerName"))->setText(QString::fromUtf8(name));
        });
    };
    cursorTo(2, 1, 1);
    marker("Outro section");
    expectShownAsFresh("the marker Outro section over bar 2");
    dispatchAnswered("Beat_MixTable", [](QDialog& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("MixEnable_tempo"))->setChecked(true);
        dialog.findChild<QSpinBox*>(QStringLiteral("MixValue_tempo"))->setValue(124);
        dialog.findChild<QComboBox*>(QStringLiteral("MixTempoName"))->setEditText(QStringLiteral("rit."));
    });
    expectShownAsFresh("a tempo change to 124 named rit. on bar 2");
    cursorTo(4, 1, 1);
    marker("Verse");
    expectShownAsFresh("the marker Verse over bar 4");
    beatText("harm. at 12th fret, very long text here");
    expectShownAsFresh("a long text over bar 4");
    cursorTo(2, 1, 1);
    beatText("a tempo");
    expectShownAsFresh("a tempo over bar 2");
    const std::optional<double> opening = tesk::painting::rowMarks(*window->scorePage, 0).openingTempoY;
    ASSERT_TRUE(opening.has_value());
    // Its place is over the first row, just under the page's top margin.
    EXPECT_GE(*opening, window->scorePage->firstTempoY - 0.5) << "Moderate stands lifted over its place";
    // On a narrower window bars 5 and 6 stand on the second row: a text over bar 6, and its undo, leave the first
    // row and the mark lifted over it as they stand.
    const QSize size = window->size();
    window->resize(330, size.height());
    window->fitPageToViewport();
    runDeferredWork();
    ASSERT_GE(window->scorePage->barRows.size(), 6u);
    ASSERT_EQ(window->scorePage->barRows[4], 1);
    ASSERT_EQ(window->scorePage->barRows[5], 1);
    const LayoutRow first = window->scorePage->rows.front();
    cursorTo(6, 1, 1);
    beatText("fine");
    expectShownAsFresh("a text over bar 6, on the second row");
    EXPECT_EQ(window->scorePage->rows.front(), first);
    dispatch("Edit_Undo");
    expectShownAsFresh("the text over bar 6 undone");
    window->resize(size);
    window->fitPageToViewport();
    runDeferredWork();
    cursorTo(2, 1, 1);
    dispatch("Edit_Undo");
    expectShownAsFresh("a tempo undone");
    expectScrollsShownWhole("a tempo undone");
}

// canon.gp5's last row of the fifth track holds the four tempo changes of bar 222, in turns over two lines. Named
// with the Mix Table, the last of them stands over the other three, which keep their line: the window shows the
// lines a fresh paint draws after OK, Undo and Redo, named from the first track's beat as from a double click on the
// change's icon over the fifth track.
TEST_F(ShownPage, ANamedTempoChangeInACrowdedRowIsRepaintedOnItsLines)
{
    open("gp5/canon.gp5", 0);
    const auto tempoName = [&] {
        return window->score->document["song"]["tracks"][0]["measures"][221]["voices"][0]["beats"][7]["effect"]
                                      ["mixTableChange"]
            .value("tempoName", std::string());
    };
    const auto name = [](const char* text) {
        return [text](QDialog& dialog) {
            dialog.findChild<QComboBox*>(QStringLiteral("MixTempoName"))->setEditText(QString::fromUtf8(text));
        };
    };
    cursorTo(222, 8, 1);
    dispatchAnswered("Beat_MixTable", name("In a High Speed Way"));
    ASSERT_EQ(tempoName(), "In a High Speed Way");
    expectShownAsFresh("the last tempo change of bar 222 named, on the first track");
    window->selectTrack(4);
    cursorTo(222, 1, 1);
    {
        const ScorePage& page = *window->scorePage;
        const LayoutRow& row = page.rows.at(static_cast<std::size_t>(page.barRows.at(221)));
        const QRect marks =
            page.toWidgetRect(QRectF(page.systemLeft, row.top, 100, row.staffTop - row.top)).toAlignedRect();
        const QRect shown = page.visibleRegion().boundingRect();
        ASSERT_TRUE(shown.contains(marks)) << "the row's tempo marks, at " << marks.y() << " to " << marks.bottom()
                                           << ", are in view, " << shown.y() << " to " << shown.bottom();
    }
    expectShownAsFresh("the fifth track's last row");
    dispatch("Edit_Undo");
    ASSERT_EQ(tempoName(), "");
    expectShownAsFresh("the name undone, on the fifth track");
    dispatch("Edit_Redo");
    ASSERT_EQ(tempoName(), "In a High Speed Way");
    expectShownAsFresh("the name redone, on the fifth track");

    ASSERT_TRUE(window->scorePage->onMixTableActivated);
    window->modalRunner.setScript([&](QDialog& dialog) {
        name("Allegro ma non troppo e molto cantabile")(dialog);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    window->scorePage->onMixTableActivated(0, 221, 0, 7);
    window->modalRunner.setScript({});
    runDeferredWork();
    ASSERT_EQ(tempoName(), "Allegro ma non troppo e molto cantabile");
    expectShownAsFresh("a name wider than the staff, from the change's icon over the fifth track");
    dispatch("Edit_Undo");
    expectShownAsFresh("the wider name undone");
    dispatch("Edit_Redo");
    expectShownAsFresh("the wider name redone");
}

// full-song.gp5's first track ends on a row of bars 92 to 96 whose tempo changes are all hidden, the first at the
// start of bar 93. A guitarist marks the next five beats of bar 93 with the Mix Table, a tempo and a name each:
// far too many for one line over the bar, they stand on lines the row keeps room for, none on another, on the row
// above or past the staff, and the window shows them as a fresh paint does after the last OK, its Undo and Redo.
TEST_F(ShownPage, TempoMarksCrowdedIntoOneBarStandClearOfEachOtherAndOfTheRowAbove)
{
    open("gp5/full-song.gp5", 0);
    ASSERT_TRUE(window->scorePage->pagedLayout);
    const std::vector<int>& rows = window->scorePage->barRows;
    ASSERT_EQ(rows.size(), 96u);
    for (int bar = 92; bar <= 96; ++bar)
        ASSERT_EQ(rows[static_cast<std::size_t>(bar - 1)], rows[91]) << "bar " << bar << " on bar 92's row";
    ASSERT_NE(rows[90], rows[91]) << "bar 92 starts its row";
    const auto change = [&](int beat) {
        return window->score->document["song"]["tracks"][0]["measures"][92]["voices"][0]["beats"][beat - 1]
                                      ["effect"]
            .value("mixTableChange", tesk::Json());
    };
    ASSERT_EQ(window->score->document["song"]["tracks"][0]["measures"][92]["voices"][0]["beats"].size(), 6u);
    ASSERT_EQ(change(1)["hideTempo"], true) << "bar 93 opens with a hidden tempo change";
    ASSERT_EQ(change(1)["tempoName"], "");

    struct Added {
        int beat;
        int tempo;
        const char* name;
    } const added[] = {{2, 100, "In a High Speed Way"}, {3, 112, "Moderato"}, {4, 112, "Broader"},
                       {5, 100, "Fast"},                {6, 100, "Rit."}};
    std::vector<QString> labels;
    for (const Added& a : added) {
        cursorTo(93, a.beat, 1);
        dispatchAnswered("Beat_MixTable", [a](QDialog& dialog) {
            dialog.findChild<QCheckBox*>(QStringLiteral("MixEnable_tempo"))->setChecked(true);
            dialog.findChild<QSpinBox*>(QStringLiteral("MixValue_tempo"))->setValue(a.tempo);
            dialog.findChild<QComboBox*>(QStringLiteral("MixTempoName"))->setEditText(QString::fromUtf8(a.name));
        });
        ASSERT_EQ(change(a.beat)["tempo"]["value"], a.tempo) << a.name;
        ASSERT_EQ(change(a.beat)["tempoName"], a.name);
        labels.push_back(QStringLiteral("%1 = %2").arg(QString::fromUtf8(a.name)).arg(a.tempo));
    }
    expectTempoMarksClear(93, labels, "five named tempo changes over bar 93");
    expectShownAsFresh("five named tempo changes over bar 93");
    dispatch("Edit_Undo");
    ASSERT_TRUE(change(6).is_null() || change(6)["tempo"].is_null()) << "Undo takes off the last change alone";
    ASSERT_EQ(change(5)["tempoName"], "Fast");
    expectShownAsFresh("Rit. undone");
    dispatch("Edit_Redo");
    ASSERT_EQ(change(6)["tempoName"], "Rit.");
    expectShownAsFresh("Rit. redone");
    expectTempoMarksClear(93, labels, "Rit. redone");
}

// Scrolling up uncovers the rows from their bottoms: the numbers standing over the top of canon.gp5's first system
// of page 2 in track 3 are drawn whole, not cut where the strips of the steps end.
TEST_F(ShownPage, ScrollingUpDrawsWholeBarNumbers)
{
    open("gp5/canon.gp5", 2);
    scrollTo(1938);
    ASSERT_EQ(scrolled(), 1938);
    for (int step = 1; step <= 4; ++step) {
        scrollTo(scrolled() - scrollStep);
        expectPixelsOfAFullRepaint("scrolled up " + std::to_string(step) + " times");
    }
    expectShownAsFresh("scrolled up");
    expectScrollsShownWhole("scrolled up");
    dispatch("Navigate_BarEnd");
    expectShownAsFresh("the cursor moved");
}


// page-layout.gp with its notation hidden and bars 9 to 11 gone, on the Vertical Screen of a narrow window and on
// the page: bars 7 and 8 hold three tempo changes each, all "Allegro ma non troppo e molto cantabile", too wide for
// their row side by side, and their marks stand on lines one over the other under the words of the song. Each word
// of those bars taken off, the undo that puts it back and the redo that takes it off again leave the window as a
// full repaint draws it, every line of marks and all.
TEST_F(ShownPage, WordsUnderLiftedTempoMarksComeAndGoWithoutStaleInk)
{
    struct Case {
        const char* layout;
        int width;
        int barsOnFirstRow; // bars 7 and 8 stand on the second row
    } const cases[] = {{"View_VerticalScreenMode", 560, 4}, {"View_VerticalScreenMode", 640, 5},
                       {"View_PageMode", 1366, 6}};
    for (const Case& c : cases) {
        const std::string view = std::string(c.layout) + ", " + std::to_string(c.width) + " pixels wide";
        SCOPED_TRACE(view);
        open("gp/page-layout.gp", 0, c.layout);
        trigger("View_HideStandardNotation");
        window->resize(c.width, 768);
        window->fitPageToViewport();
        runDeferredWork();
        cursorTo(9, 1, 1);
        for (int cut = 0; cut < 3; ++cut)
            dispatch("Bar_Delete");
        ASSERT_EQ(window->score->tracks[0].measures.size(), 8u);
        for (int bar = 7; bar <= 8; ++bar)
            for (int beat = 1; beat <= 3; ++beat) {
                cursorTo(bar, beat, 1);
                dispatchAnswered("Beat_MixTable", [](QDialog& dialog) {
                    dialog.findChild<QCheckBox*>(QStringLiteral("MixEnable_tempo"))->setChecked(true);
                    dialog.findChild<QSpinBox*>(QStringLiteral("MixValue_tempo"))->setValue(124);
                    dialog.findChild<QComboBox*>(QStringLiteral("MixTempoName"))
                        ->setEditText(QStringLiteral("Allegro ma non troppo e molto cantabile"));
                });
            }
        const std::vector<int> rows = window->scorePage->barRows;
        ASSERT_EQ(rows.size(), 8u);
        for (int bar = 1; bar <= 8; ++bar)
            ASSERT_EQ(rows[static_cast<std::size_t>(bar - 1)], bar <= c.barsOnFirstRow ? 0 : 1) << "bar " << bar;
        expectShownAsFresh("six tempo changes over bars 7 and 8");
        // The words of the song over bars 7 and 8, by beat: "time", "I'll"; "do", "what I", "I", "want", "'cause".
        const std::pair<int, int> words[] = {{7, 1}, {7, 3}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}};
        for (const auto& [bar, beat] : words) {
            const std::string word = "the word over bar " + std::to_string(bar) + ", beat " + std::to_string(beat);
            ASSERT_TRUE(window->score->document["song"]["tracks"][0]["measures"][bar - 1]["voices"][0]["beats"]
                                                [beat - 1]["text"]
                            .is_string())
                << word;
            cursorTo(bar, beat, 1);
            beatText("");
            expectShownAsFresh(word + " taken off");
            dispatch("Edit_Undo");
            expectShownAsFresh(word + " put back by Undo");
            dispatch("Edit_Redo");
            expectShownAsFresh(word + " taken off again by Redo");
            dispatch("Edit_Undo");
        }
    }
}

// effects.gp4 on the Horizontal Screen, a section marker of 110 characters over bar 12: scrolled right step by
// step, the window draws each part of the marker it brings into view as a full repaint draws it. Only the band over
// the staves, where the marker stands, is compared: where the scroll stops depends on when the window last settled
// its scroll bars, and at some stops a note's slide or flag differs from a full repaint by a pixel's shading, which
// is no part of the marker.
TEST_F(ShownPage, ScrollingRightDrawsAllOfALongMarker)
{
    open("gp4/effects.gp4", 0, "View_HorizontalScreenMode");
    cursorTo(12, 1, 1);
    QString name;
    for (int word = 0; word < 11; ++word)
        name += QStringLiteral("Long mark ");
    ASSERT_EQ(name.size(), 110);
    dispatchAnswered("Marker_Insert", [&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("MarkerName"))->setText(name);
    });
    ASSERT_EQ(window->score->tracks[0].measures[11].markerTitle, name.toStdString());
    expectShownAsFresh("the marker over bar 12");
    QScrollBar* scrollBar = window->scrollArea->horizontalScrollBar();
    for (const int by : {150, 100, 100, 100, 150, 200}) {
        const int from = scrollBar->value();
        scrollBar->setValue(from + by);
        runDeferredWork();
        ASSERT_EQ(scrollBar->value(), from + by);
        const LayoutRow& row = window->scorePage->rows.front();
        expectPixelsOfAFullRepaint("scrolled right by " + std::to_string(by) + " to " + std::to_string(from + by),
                                   std::pair(row.top, row.staffTop));
    }
    ASSERT_NO_FATAL_FAILURE(expectLaidOutAfresh(*window->scorePage, "scrolled right"));
}

}
