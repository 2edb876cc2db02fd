// Editing in the piano roll inside the window: a scripted session on real scores (a digit-key insert, a drag of
// selected notes, a stretch, a cut pasted elsewhere, Delete and a menu effect) leaves a score that builds, keeps
// no placement marks, gains no bar of the wrong length and saves as a ".gp5" that reads back equal, and undoing
// everything gives the opened bytes back; the window's piano-roll hooks refuse while busy and report failures;
// every mouse gesture is one undo step, and one that changes nothing (a plain click, a note dragged back) is none.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QKeySequence>

#include <array>
#include <functional>
#include <memory>
#include <set>

#include "formats/gp/gp5_save.h"
#include "formats/midi/midi_export.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "model/ticks.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/common/pointer_events.h"
#include "tests/window/failing_allocator.h"
#include "tests/model/score_builder.h"
#include "tests/window/piano_roll_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/files/score_files.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

void pressKey(QWidget* target, QKeyCombination key)
{
    QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QCoreApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
}

void pressKey(QWidget* target, QKeySequence::StandardKey key)
{
    pressKey(target, QKeySequence(key)[0]);
}

// Every beat of every voice as its written ticks and its notes' strings, frets and types, track by track.
std::string notesOf(const Json& document)
{
    std::string text;
    for (const Json& track : document["song"]["tracks"]) {
        for (const Json& measure : track["measures"]) {
            for (const Json& voice : measure["voices"]) {
                for (const Json& beat : voice["beats"]) {
                    if (beat["status"]["value"] == 0)
                        continue;
                    text += std::to_string(tesk::editing::durationTicks(beat["duration"]));
                    for (const Json& note : beat["notes"])
                        text += " " + note["string"].dump() + "/" + note["value"].dump() + "/" + note["type"]["value"].dump();
                    text += ";";
                }
                text += "|";
            }
        }
        text += "\n";
    }
    return text;
}

struct PianoRollEditingWindow : PianoRollWindowFixture {
    std::set<std::pair<int, int>> mismatchedBars() const
    {
        std::set<std::pair<int, int>> bars;
        for (std::size_t t = 0; t < window->score->tracks.size(); ++t)
            for (std::size_t b = 0; b < window->score->tracks[t].measures.size(); ++b)
                if (window->score->tracks[t].measures[b].durationMismatch)
                    bars.insert({static_cast<int>(t), static_cast<int>(b)});
        return bars;
    }

    // What must hold after every step of a session.
    void expectSound(const std::set<std::pair<int, int>>& mismatchedAtOpening, const char* step)
    {
        const Json document = window->score->document;
        EXPECT_EQ(document.dump().find("_pianoRollPlacement"), std::string::npos) << step;
        EXPECT_NO_THROW(tesk::Score(Json(document))) << step;
        for (const auto& bar : mismatchedBars())
            EXPECT_TRUE(mismatchedAtOpening.count(bar) != 0)
                << step << ": track " << bar.first << " bar " << bar.second << " lost its length";
        const QString saved = folder.filePath(QStringLiteral("step.gp5"));
        ASSERT_NO_THROW(tesk::gp::saveFile(document, saved, QString(), nullptr)) << step;
        const tesk::Score reread(tesk::gp::readFile(saved));
        EXPECT_EQ(reread.barCount, window->score->barCount) << step;
        EXPECT_EQ(notesOf(reread.document), notesOf(document)) << step;
    }

    // The first note item of a bar at or after the given one; null when none.
    const PianoRollCanvas::NoteItem* noteFrom(int bar) const
    {
        for (const PianoRollCanvas::NoteItem& item : canvas().items())
            if (item.measure >= bar)
                return &item;
        return nullptr;
    }
};

TEST_F(PianoRollEditingWindow, AScriptedSessionOnRealScoresKeepsTheScoreSoundAndUndoesToTheOpenedBytes)
{
    for (const char* file : {"/gp5/Tie.gp5", "/gp5/001_Funky_Guy.gp5"}) {
        SCOPED_TRACE(file);
        window->installScore(tesk::scoreFiles::loadScore(corpusFolder() + QLatin1String(file)), true);
        ASSERT_NE(window->score, nullptr);
        trigger("View_PianoRoll");
        ASSERT_TRUE(window->pianoRoll->isVisible());
        const std::string opened = window->score->document.dump();
        const auto mismatched = mismatchedBars();
        const int stepsBefore = window->undoStack.index;
        const int bars = window->score->barCount;

        // A digit key puts a note at the cursor.
        const tesk::Measure& second = window->score->tracks[0].measures[static_cast<std::size_t>(std::min(1, bars - 1))];
        canvas().placeCursor(second.start + 480, 59);
        QCoreApplication::processEvents();
        canvas().setFocus();
        pressKey(&canvas(), QKeyCombination(Qt::Key_5));
        QCoreApplication::processEvents();
        expectSound(mismatched, "insert");

        // The notes of a bar dragged one beat later by the mouse.
        canvas().selectBar(std::min(2, bars - 1), false);
        if (const PianoRollCanvas::NoteItem* item = noteFrom(std::min(2, bars - 1)); item != nullptr && !canvas().selection.isEmpty()) {
            const QPoint from = item->rect.center().toPoint() - QPoint(item->rect.width() / 4, 0);
            const QPoint to = from + QPoint(static_cast<int>(960 * canvas().pixelsPerTick()), 0);
            sendPointerEvent(&canvas(), from, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            sendPointerEvent(&canvas(), (from + to) / 2, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
            sendPointerEvent(&canvas(), to, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove);
            sendPointerEvent(&canvas(), to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            expectSound(mismatched, "drag");
        }

        // A note stretched by its end.
        if (const PianoRollCanvas::NoteItem* item = noteFrom(0)) {
            PianoRollEdit resize;
            resize.kind = PianoRollEdit::Resize;
            resize.track = canvas().track();
            resize.voice = canvas().voice();
            resize.sourceMeasure = resize.targetMeasure = item->measure;
            resize.sourceBeat = item->beat;
            resize.sourceNote = item->note;
            resize.sourcePitch = resize.targetPitch = item->pitch - canvas().transposition();
            resize.sourceTick = item->tick;
            resize.targetTick = item->tick + item->length + 480;
            resize.insertionLength = 240;
            resize.length = item->length;
            window->pianoRoll->editRequested(resize);
            QCoreApplication::processEvents();
            expectSound(mismatched, "stretch");
        }

        // A bar cut and pasted into the last bar, reaching past the end.
        canvas().selectBar(0, false);
        pressKey(&canvas(), QKeySequence::Cut);
        QCoreApplication::processEvents();
        expectSound(mismatched, "cut");
        const tesk::Measure& last = window->score->tracks[0].measures.back();
        canvas().placeCursor(last.start + last.length / 2, 60);
        QCoreApplication::processEvents();
        pressKey(&canvas(), QKeySequence::Paste);
        QCoreApplication::processEvents();
        expectSound(mismatched, "paste");

        // Delete of the selection, then an effect from the menu.
        canvas().selectBar(std::min(1, window->score->barCount - 1), false);
        pressKey(&canvas(), QKeyCombination(Qt::Key_Delete));
        QCoreApplication::processEvents();
        expectSound(mismatched, "delete");
        canvas().selectAll();
        window->runContextMenu = [](QMenu& menu, const QPoint&) {
            for (QAction* entry : menu.findChildren<QAction*>())
                if (entry->text().contains(QLatin1String("Palm")) && entry->isEnabled()) {
                    entry->trigger();
                    return;
                }
        };
        window->pianoRoll->contextMenuRequested(QPoint(10, 10));
        QCoreApplication::processEvents();
        expectSound(mismatched, "effect");

        EXPECT_GT(window->undoStack.index, stepsBefore + 3);
        while (window->undoStack.index > stepsBefore)
            window->undoStack.undo();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->score->document.dump() == opened);
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(PianoRollEditingWindow, BarsAreRefusedWhilePlaybackShowsAndAppendedAsOneStepOtherwise)
{
    ScoreBuilder builder;
    builder.bar(3, 4).beat(rest(duration(2, true)));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    trigger("View_PianoRoll");
    window->scorePage->playbackTick = 960;
    EXPECT_FALSE(window->pianoRoll->appendBarRequested());
    EXPECT_EQ(window->score->barCount, 1);
    window->scorePage->playbackTick = -1;
    EXPECT_TRUE(window->pianoRoll->appendBarRequested());
    ASSERT_EQ(window->score->barCount, 2);
    EXPECT_EQ(window->score->tracks[0].measures[1].numerator, 3);
    window->undoStack.undo();
    EXPECT_EQ(window->score->barCount, 1);
}

TEST_F(PianoRollEditingWindow, TheDurationKeysHalveAndDoubleTheEntryDurationWithinItsRange)
{
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(1)));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    trigger("View_PianoRoll");
    window->entryDuration["value"] = 4;
    window->pianoRoll->durationStepRequested(true);
    EXPECT_EQ(window->entryDuration["value"], 8);
    EXPECT_EQ(window->pianoRoll->insertionLength, 480);
    window->entryDuration["value"] = 64;
    window->pianoRoll->durationStepRequested(true);
    EXPECT_EQ(window->entryDuration["value"], 64);
    window->entryDuration["value"] = 1;
    window->pianoRoll->durationStepRequested(false);
    EXPECT_EQ(window->entryDuration["value"], 1);
}

TEST_F(PianoRollEditingWindow, TheCursorHandedToThePageTakesTheBeatAtItsTick)
{
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(4)));
    builder.bar().beat(beat(duration(2), {note(1, 0)})).beat(beat(duration(2), {note(1, 2)}));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    trigger("View_PianoRoll");
    window->pianoRoll->cursorMoved(0, 0, 1, 4800 + 480);
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    window->pianoRoll->cursorMoved(0, 0, 1, 4800 + 1920);
    EXPECT_EQ(window->scorePage->cursorBeat, 1);
    window->pianoRoll->cursorMoved(1, 0, 0, 960);
    EXPECT_EQ(window->scorePage->cursorBar, 1);
}

}

namespace {

// The pixels of a widget as it paints now.
QImage pictureOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area)
{
    int count = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), std::min(a.height(), b.height()) - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), std::min(a.width(), b.width()) - 1); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

TEST_F(PianoRollEditingWindow, APasteOverABarLineIsDrawnInTheRollAndTiedIntoTheNextBar)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(2), {note(2, 1)})).beat(beat(duration(2), {note(3, 2)}));
    builder.bar().beat(rest(duration(1)));
    builder.bar().beat(rest(duration(1)));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    trigger("View_PianoRoll");
    canvas().selectBar(0, false);
    pressKey(&canvas(), QKeySequence::Copy);
    canvas().placeCursor(960 + 3840 - 960, 60);
    QCoreApplication::processEvents();
    const QImage rollBefore = pictureOf(window->pianoRoll);
    pressKey(&canvas(), QKeySequence::Paste);
    const QImage rollAfter = pictureOf(window->pianoRoll);
    trigger("View_PianoRoll");
    QCoreApplication::processEvents();
    const QImage pageAfter = pictureOf(window->scorePage);
    if (const QByteArray keep = qgetenv("TESK_PICTURES_DIR"); !keep.isEmpty()) {
        rollBefore.save(QString::fromLocal8Bit(keep) + QStringLiteral("/roll-before-paste.png"));
        rollAfter.save(QString::fromLocal8Bit(keep) + QStringLiteral("/roll-after-paste.png"));
        pageAfter.save(QString::fromLocal8Bit(keep) + QStringLiteral("/page-after-paste.png"));
    }
    // The pasted half note over the bar line: its bar runs from the paste tick into the second bar.
    const QRect pasted = canvas().noteRect(60, 3840, 1920).toRect().translated(canvas().mapTo(window->pianoRoll, QPoint()));
    EXPECT_GT(differingPixels(rollBefore, rollAfter, pasted), pasted.width() * pasted.height() / 3);
    ASSERT_EQ(window->undoStack.index, 1) << notices.join(QLatin1Char('\n')).toStdString();
    const Json& second = window->score->document.at("song").at("tracks").at(0).at("measures").at(1);
    ASSERT_FALSE(second.at("voices").at(0).at("beats").at(0).at("notes").empty());
    EXPECT_EQ(second.at("voices").at(0).at("beats").at(0).at("notes").at(0).at("type").at("value"), 2);
}

}

namespace {

TEST_F(PianoRollEditingWindow, AFailingDeleteIsShownInThePianoRollBoxAndKeepsTheScore)
{
    if (!tesk::testing::allocationsCanFail())
        GTEST_SKIP() << "operator new is the thread sanitizer's here";
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(2, 1)}));
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    trigger("View_PianoRoll");
    const std::string before = window->score->document.dump();
    PianoRollEdit remove;
    remove.kind = PianoRollEdit::Delete;
    remove.sourceBeat = 0;
    remove.sourceNote = 0;
    remove.sourceTick = remove.targetTick = 960;
    remove.sourcePitch = remove.targetPitch = 60;
    remove.length = 3840;
    notices.clear();
    const QList<PianoRollEdit> list{remove};
    // The first large block asked for after this is the compiled bar of the commit.
    tesk::testing::failAllocation(1, 200);
    window->pianoRoll->editsRequested(list);
    tesk::testing::stopFailingAllocations();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("Piano Roll!"))) << notices.front().toStdString();
    EXPECT_TRUE(window->score->document.dump() == before);
    EXPECT_EQ(window->undoStack.index, 0);
    window->pianoRoll->editsRequested(list);
    EXPECT_EQ(window->undoStack.index, 1);
}

}

namespace {

// Bar 1: E4 (string 1 open) at 960 and C4 (string 2, fret 1) at 1920, quarters, then a half rest; bar 2: a
// whole rest. The piano roll shows it with a quarter-note grid.
struct PianoRollGestureSteps : PianoRollEditingWindow {
    void SetUp() override
    {
        PianoRollEditingWindow::SetUp();
        notices.clear();
        ScoreBuilder builder;
        builder.bar().beat(beat(duration(4), {note(1, 0)})).beat(beat(duration(4), {note(2, 1)})).beat(rest(duration(2)));
        builder.bar().beat(rest(duration(1)));
        window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
        window->entryDuration["value"] = 4;
        trigger("View_PianoRoll");
        window->pianoRoll->insertionLength = 960;
        window->pianoRoll->syncCanvas();
        QCoreApplication::processEvents();
    }

    // The middle of the cell (or of a note of a quarter) at that tick and shown pitch, where the user sees it.
    QPoint cell(long long tick, int pitch) const
    {
        const QPoint at = canvas().noteRect(pitch, tick, 960).center().toPoint();
        EXPECT_TRUE(canvas().visibleRegion().contains(at)) << "tick " << tick << " pitch " << pitch << " is out of sight";
        return at;
    }
    // The right end of a quarter note at that tick and pitch, where a drag resizes it.
    QPoint rightEnd(long long tick, int pitch) const
    {
        const QRectF rect = canvas().noteRect(pitch, tick, 960);
        return QPoint(static_cast<int>(rect.right()) - 3, static_cast<int>(rect.center().y()));
    }

    void press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int later = 500)
    {
        sendPointerEvent(&canvas(), at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, modifiers, later);
    }
    void release(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int later = 40)
    {
        sendPointerEvent(&canvas(), at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, modifiers, later);
    }
    void moveHeld(QPoint at) { sendPointerEvent(&canvas(), at, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove, {}, 40); }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(at, modifiers);
        release(at, modifiers);
    }
    // Two clicks 80 ms apart: the window system makes the second press a double click.
    void doubleClick(QPoint at)
    {
        press(at);
        release(at);
        press(at, Qt::NoModifier, 40);
        release(at);
    }
    void drag(QPoint from, QPoint away, QPoint to)
    {
        press(from);
        moveHeld(away);
        moveHeld(to);
        release(to);
    }

    QStringList stepLabels() const
    {
        QStringList labels;
        for (int i = 0; i < window->undoStack.index; ++i)
            labels << window->undoStack.entries[std::size_t(i)].command->text();
        return labels;
    }
    // The strings and frets sounding at a tick in voice 1 of the first bar, "string/fret" each.
    QStringList notesAt(int tick) const
    {
        QStringList notes;
        for (const Json& beat : window->score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"])
            if (beat["start"] == tick)
                for (const Json& note : beat["notes"])
                    notes << QStringLiteral("%1/%2").arg(note["string"].get<int>()).arg(note["value"].get<int>());
        return notes;
    }

    // The user's way: a new score, fret 5 on string 1 typed as a whole note (A4), the piano roll opened, its grid
    // made a quarter with "+" twice, and C5 double-clicked at beat 3.
    void drawQuarterC5AtBeat3()
    {
        trigger("View_PianoRoll");
        trigger("File_New");
        trigger("Rhythm_Whole");
        window->scorePage->cursorString = 1;
        window->scoreKeyPressed(Qt::Key_5, Qt::NoModifier);
        ASSERT_EQ(window->undoStack.index, 1) << notices.join(QLatin1Char('\n')).toStdString();
        trigger("View_PianoRoll");
        canvas().setFocus();
        pressKey(&canvas(), QKeyCombination(Qt::Key_Plus));
        pressKey(&canvas(), QKeyCombination(Qt::Key_Plus));
        ASSERT_EQ(window->pianoRoll->insertionLength, 960);
        doubleClick(cell(barStart() + 1920, 72));
        QCoreApplication::processEvents();
        ASSERT_EQ(stepLabels().size(), 2);
        EXPECT_EQ(stepLabels().back(), QStringLiteral("Piano roll: add note"));
    }

    int barStart() const { return window->score->tracks[0].measures[0].start; }

    void expectEveryNoteSoundsItsBeat() const
    {
        for (const tesk::Beat& compiled : window->score->tracks[0].measures[0].beats)
            for (const tesk::Note& sounding : compiled.notes)
                EXPECT_DOUBLE_EQ(sounding.durationPercent, 1.0) << "beat at " << compiled.start;
    }
};

TEST_F(PianoRollGestureSteps, EachGestureIsOneUndoStepAndOneThatChangesNothingIsNone)
{
    struct Case {
        const char* name;
        std::function<void(PianoRollGestureSteps&)> gesture;
        QStringList steps;
        // Where the notes of the first bar are afterwards, by tick; G4 at 2880 is string 1, fret 3.
        QStringList at960, at1920, at2880;
    };
    const QStringList e4{"1/0"}, c4{"2/1"}, g4{"1/3"}, none{};
    const Case cases[] = {
        {"a click on an empty cell only moves the cursor", [](auto& t) { t.click(t.cell(2880, 67)); }, {}, e4, c4, none},
        {"a drag over empty cells adds nothing", [](auto& t) { t.drag(t.cell(2880, 67), t.cell(3840, 67), t.cell(3840, 67)); },
         {}, e4, c4, none},
        {"a double click on an empty cell adds one note", [](auto& t) { t.doubleClick(t.cell(2880, 67)); },
         {"Piano roll: add note"}, e4, c4, g4},
        {"a double click on the cursor's cell adds one note, not one added and deleted",
         [](auto& t) {
             t.click(t.cell(2880, 67));
             t.doubleClick(t.cell(2880, 67));
         },
         {"Piano roll: add note"}, e4, c4, g4},
        {"a Shift+click adds a note at once", [](auto& t) { t.click(t.cell(2880, 67), Qt::ShiftModifier); },
         {"Piano roll: add note"}, e4, c4, g4},
        {"a double click on a note deletes it", [](auto& t) { t.doubleClick(t.cell(1920, 60)); },
         {"Piano roll: delete note"}, e4, none, none},
        {"a note dragged away and back to where it started", [](auto& t) { t.drag(t.cell(960, 64), t.cell(2880, 62), t.cell(960, 64)); },
         {}, e4, c4, none},
        {"a note dragged one beat later", [](auto& t) { t.drag(t.cell(1920, 60), t.cell(2400, 60), t.cell(2880, 60)); },
         {"Piano roll: move notes"}, e4, none, c4},
        {"a note resized back to its own length",
         [](auto& t) {
             const QPoint end = t.rightEnd(960, 64);
             t.drag(end, end + QPoint(static_cast<int>(1920 * t.canvas().pixelsPerTick()), 0), end);
         },
         {}, e4, c4, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.gesture(*this);
        QCoreApplication::processEvents();
        EXPECT_EQ(stepLabels(), c.steps);
        EXPECT_EQ(window->isWindowModified(), !c.steps.isEmpty());
        EXPECT_EQ(notesAt(960), c.at960);
        EXPECT_EQ(notesAt(1920), c.at1920);
        EXPECT_EQ(notesAt(2880), c.at2880);
        EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    }
}

}

namespace {

// Written: the ticks of each beat of voice 1 of a bar, then string/fret/type of its notes (type 2 a tie).
std::vector<std::string> writtenBeats(const MainWindow& window, int bar)
{
    std::vector<std::string> beats;
    for (const Json& each : window.score->document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)]["voices"][0]["beats"]) {
        std::string text = std::to_string(tesk::editing::durationTicks(each["duration"]));
        for (const Json& sounding : each["notes"])
            text += " " + sounding["string"].dump() + "/" + sounding["value"].dump() + "/" + sounding["type"]["value"].dump();
        beats.push_back(text);
    }
    return beats;
}

// Heard, as mido reads the exported file: pitch, start and length of every note in ticks, with the file's ticks
// per beat.
struct Heard {
    int beat = 0;
    std::vector<std::array<long long, 3>> notes;
    Json file;
};

Heard heardOf(const MainWindow& window, const QTemporaryDir& folder)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(window.score->tracks.size());
    choices.includedTracks.assign(window.score->tracks.size(), true);
    const QString path = folder.filePath(QStringLiteral("heard.mid"));
    tesk::midiExport::exportMidiFile(*window.score, choices, path);
    Heard heard;
    heard.file = readWithMido(path);
    heard.beat = heard.file["ticks_per_beat"].get<int>();
    for (const Json& track : readNotesWithMido(path))
        for (const Json& sounding : track["notes"])
            heard.notes.push_back({sounding["pitch"].get<long long>(), sounding["tick"].get<long long>(),
                                   sounding["ticks"].get<long long>()});
    return heard;
}

void keepPicture(QWidget* widget, const char* name)
{
    if (const QByteArray keep = qgetenv("TESK_PICTURES_DIR"); !keep.isEmpty())
        widget->grab().save(QString::fromLocal8Bit(keep) + QLatin1Char('/') + QLatin1String(name));
}


// The page writes what the file plays: A4 a half, a quarter and a quarter tied (one held note through the bar), C5
// a quarter of one beat.
TEST_F(PianoRollGestureSteps, AQuarterDrawnOverAWholeNoteIsWrittenAQuarterAndSoundsOneBeat)
{
    drawQuarterC5AtBeat3();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writtenBeats(*window, 0), (std::vector<std::string>{"1920 1/5/1", "960 1/5/2 2/13/1", "960 1/5/2"}));
    expectEveryNoteSoundsItsBeat();
    const Heard heard = heardOf(*window, folder);
    const long long beat = heard.beat;
    EXPECT_EQ(heard.notes, (std::vector<std::array<long long, 3>>{{69, 0, 4 * beat}, {72, 2 * beat, beat}}));
}

// C5 then stretched by its right end to the bar's end, and shortened to an eighth: each length is written as it
// sounds, C5 tied over A4's last quarter or the quarter it shares cut in two eighths.
TEST_F(PianoRollGestureSteps, AChordNoteResizedByItsEndIsWrittenAsLongAsItSounds)
{
    drawQuarterC5AtBeat3();
    const QPoint end = rightEnd(barStart() + 1920, 72);
    const int quarter = static_cast<int>(960 * canvas().pixelsPerTick());
    drag(end, end + QPoint(quarter / 2, 0), end + QPoint(quarter, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(stepLabels().back(), QStringLiteral("Piano roll: note length"));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writtenBeats(*window, 0),
              (std::vector<std::string>{"1920 1/5/1", "960 1/5/2 2/13/1", "960 1/5/2 2/13/2"}));
    expectEveryNoteSoundsItsBeat();
    Heard heard = heardOf(*window, folder);
    long long beat = heard.beat;
    EXPECT_EQ(heard.notes, (std::vector<std::array<long long, 3>>{{69, 0, 4 * beat}, {72, 2 * beat, 2 * beat}}));
    trigger("View_PianoRoll");
    keepPicture(window->scorePage, "page-c5-stretched.png");
    trigger("View_PianoRoll");

    window->undoStack.undo();
    QCoreApplication::processEvents();
    canvas().setFocus();
    pressKey(&canvas(), QKeyCombination(Qt::Key_Plus));
    ASSERT_EQ(window->pianoRoll->insertionLength, 480);
    const QPoint quarterEnd = rightEnd(barStart() + 1920, 72);
    const int eighth = static_cast<int>(480 * canvas().pixelsPerTick());
    drag(quarterEnd, quarterEnd - QPoint(eighth / 2, 0), quarterEnd - QPoint(eighth, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(stepLabels().back(), QStringLiteral("Piano roll: note length"));
    EXPECT_EQ(writtenBeats(*window, 0),
              (std::vector<std::string>{"1920 1/5/1", "480 1/5/2 2/13/1", "480 1/5/2", "960 1/5/2"}));
    expectEveryNoteSoundsItsBeat();
    heard = heardOf(*window, folder);
    beat = heard.beat;
    EXPECT_EQ(heard.notes, (std::vector<std::array<long long, 3>>{{69, 0, 4 * beat}, {72, 2 * beat, beat / 2}}));
    trigger("View_PianoRoll");
    keepPicture(window->scorePage, "page-c5-shortened.png");
}

// A whole A4 in bar 2 marked "Intro", with a change to 90 bpm and a grace note before it, and C5 drawn at its beat
// 3: the text, the tempo change and the grace note stay at the bar's start, and A4 is picked once and held.
TEST_F(PianoRollGestureSteps, ABeatCutByADrawnNoteKeepsItsTextTempoAndGraceNoteOnItsStart)
{
    Json marked = beat(duration(1), {note(1, 5)});
    marked["text"] = "Intro";
    marked["effect"]["mixTableChange"] = tesk::editing::defaults().at("MixTableChange");
    marked["effect"]["mixTableChange"]["tempo"] = tesk::editing::defaults().at("MixTableItem");
    marked["effect"]["mixTableChange"]["tempo"]["value"] = 90;
    marked["notes"][0]["effect"]["grace"] = tesk::editing::defaults().at("GraceEffect");
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(1)));
    builder.bar().beat(marked);
    window->installScore(std::make_shared<tesk::Score>(builder.take()), true);
    window->pianoRoll->insertionLength = 960;
    window->pianoRoll->syncCanvas();
    QCoreApplication::processEvents();
    const int bar = window->score->tracks[0].measures[1].start;
    doubleClick(cell(bar + 1920, 72));
    QCoreApplication::processEvents();
    ASSERT_EQ(stepLabels(), QStringList{QStringLiteral("Piano roll: add note")});
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writtenBeats(*window, 1), (std::vector<std::string>{"1920 1/5/1", "960 1/5/2 2/13/1", "960 1/5/2"}));
    std::vector<std::string> texts;
    std::vector<int> tempos;
    std::vector<bool> graces;
    for (const tesk::Beat& compiled : window->score->tracks[0].measures[1].beats) {
        texts.push_back(compiled.text);
        tempos.push_back(compiled.tempo);
        graces.push_back(compiled.notes.front().grace.has_value());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Intro", "", ""}));
    EXPECT_EQ(tempos, (std::vector<int>{90, 0, 0}));
    EXPECT_EQ(graces, (std::vector<bool>{true, false, false}));

    // Heard: the grace note, open E4, a thirty-second before bar 2, then A4 held through the bar and C5 one beat.
    const Heard heard = heardOf(*window, folder);
    const long long beat = heard.beat;
    EXPECT_EQ(heard.notes, (std::vector<std::array<long long, 3>>{
                               {64, 4 * beat - beat / 8, beat / 8}, {69, 4 * beat, 4 * beat}, {72, 6 * beat, beat}}));
    std::vector<long long> tempoTicks;
    for (const Json& track : heard.file["tracks"])
        for (const Json& change : midoMessages(track, "set_tempo"))
            tempoTicks.push_back(change["tick"].get<long long>());
    EXPECT_EQ(tempoTicks, (std::vector<long long>{0, 4 * beat}));
    trigger("View_PianoRoll");
    keepPicture(window->scorePage, "page-intro-cut.png");
}

}
