// A bar inserted inside the first ending of a real song, as a guitarist does it: the repeat and the endings set
// with their commands and dialogs, then Ctrl+Ins on the ending's last bar. The new bar lies under the one "1."
// bracket on the page, is ticked in the endings dialog, plays on the first pass only, and saves so; the tie that
// held a note on into the bar after it is gone wherever the score is read, and Undo gives the song back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "playback/sequence_assembly.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/common/mido_reader.h"
#include "tests/view/painted_score.h"
#include "tests/window/event_settling.h"
#include "tests/window/key_events.h"
#include "tests/window/quiet_window.h"
#include "view/glyph_shapes.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// The bars (1-based) whose boxes hold the start of a painted label.
std::set<int> barsLabelled(const ScorePage& page, const std::vector<PaintRecord>& records, const QString& label)
{
    std::set<int> bars;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Text && record.text == label)
            for (int bar = 1; bar <= page.score->barCount; ++bar) {
                const BarPlace place = barPlace(page, bar);
                if (place.row != nullptr && record.bounds.left() >= place.left && record.bounds.left() < place.right
                    && record.bounds.top() > place.row->top && record.bounds.bottom() < place.row->staffTop)
                    bars.insert(bar);
            }
    return bars;
}

// The document as text, without the hash of the file it was last read from or saved to, which a save renews.
std::string withoutFileHash(Json document)
{
    document.erase("sourceSha256");
    return document.dump();
}

bool firstInRow(const ScorePage& page, int bar)
{
    for (const auto& row : page.measureRows)
        if (!row.empty() && row.front().bar == bar - 1)
            return true;
    return false;
}

// Bars as a reader counts them (1-based). The song's first track, "Anette voice", plays in 4/4 throughout; bar 8
// ends on G4 (string 2, fret 8) and bar 9 holds it on with a tie.
struct EndingInsertion : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        const QString copy = folder.filePath(QStringLiteral("full-song.gp5"));
        ASSERT_TRUE(QFile::copy(corpusFolder() + QStringLiteral("/gp5/full-song.gp5"), copy));
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        window->resize(1366, 768);
        ASSERT_TRUE(showActive(*window));
        window->load(copy, false);
        ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
        ASSERT_NE(window->score, nullptr);
        window->selectTrack(0);
    }

    // The bars dialog of a command: its spin boxes set, one of its choices made, OK.
    void runBarDialog(int bar, const char* id, std::vector<std::pair<const char*, int>> spins, const char* choice)
    {
        run(bar, id, [&](QDialog& dialog) {
            for (const auto& [name, value] : spins)
                widgetNamed<QSpinBox>(dialog, QLatin1String(name)).setValue(value);
            widgetNamed<QRadioButton>(dialog, QLatin1String(choice)).setChecked(true);
            press(dialog, QDialogButtonBox::Ok);
        });
    }

    void cursorTo(int bar)
    {
        window->scorePage->cursorBar = bar - 1;
        window->scorePage->cursorBeat = 0;
        window->scorePage->cursorString = 2;
        window->syncViewsToCursor(false);
        window->refreshActionStates();
    }

    void run(int bar, const char* id, std::function<void(QDialog&)> script)
    {
        cursorTo(bar);
        window->modalRunner.setScript(std::move(script));
        window->dispatch(QLatin1String(id), QLatin1String(id));
        window->modalRunner.setScript({});
    }

    void tickEnding(int bar, const char* box)
    {
        run(bar, "BarNotation_AlternateEndings", [box](QDialog& dialog) {
            tick(dialog, QLatin1String(box), true);
            press(dialog, QDialogButtonBox::Ok);
        });
    }

    // A repeat from bar 5, a first ending over bars 8 and 9 with the repeat closing on bar 9 (played twice), and a
    // second ending on bar 10.
    void writeTwoEndings()
    {
        run(5, "BarNotation_RepeatOpen", {});
        tickEnding(8, "AlternateEnding_1");
        tickEnding(9, "AlternateEnding_1");
        run(9, "BarNotation_RepeatClose", [](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); });
        tickEnding(10, "AlternateEnding_2");
    }

    // The endings dialog of a bar, cancelled: which of "1." ... "8." it shows ticked.
    std::set<int> endingsTicked(int bar)
    {
        std::set<int> ticked;
        run(bar, "BarNotation_AlternateEndings", [&](QDialog& dialog) {
            for (int ending = 1; ending <= 8; ++ending)
                if (widgetNamed<QCheckBox>(dialog, QStringLiteral("AlternateEnding_%1").arg(ending)).isChecked())
                    ticked.insert(ending);
            press(dialog, QDialogButtonBox::Cancel);
        });
        return ticked;
    }

    std::vector<PaintRecord> paintedPage() const
    {
        RecordingPaintDevice device(4000, 100000);
        {
            QPainter painter(&device);
            QRectF all;
            for (const QRectF& sheet : window->scorePage->pages)
                all = all.united(sheet);
            window->scorePage->paintScore(painter, all);
        }
        return device.records();
    }

    // The headers as written by hand once a bar 9 was put into the first ending: the repeat close moved on with its
    // bar to bar 10, and bar 9 joined ending 1.
    void expectHeadersWithBar9InTheFirstEnding() const
    {
        struct Header {
            int bar;
            int ending;
            int close;
        };
        for (const Header& expected : {Header{7, 0, -1}, Header{8, 1, -1}, Header{9, 1, -1}, Header{10, 1, 1},
                                       Header{11, 2, -1}, Header{12, 0, -1}}) {
            const tesk::Measure& bar = window->score->tracks[0].measures[static_cast<std::size_t>(expected.bar - 1)];
            EXPECT_EQ(bar.repeatAlternative, expected.ending) << "bar " << expected.bar;
            EXPECT_EQ(bar.repeatClose, expected.close) << "bar " << expected.bar;
        }
    }

    void expectFirstEndingOverBars8To10AndG4StruckInBar10() const
    {
        // The page: one "1." bracket over bars 8 to 10 (its label again only where a row starts under it), its line
        // over each of them, and "2." over bar 11.
        const ScorePage& page = *window->scorePage;
        const std::vector<PaintRecord> records = paintedPage();
        std::set<int> firstLabels{8};
        for (const int bar : {9, 10})
            if (firstInRow(page, bar))
                firstLabels.insert(bar);
        EXPECT_EQ(barsLabelled(page, records, QStringLiteral("1.")), firstLabels);
        EXPECT_EQ(barsLabelled(page, records, QStringLiteral("2.")), (std::set<int>{11}));
        // The bracket's line over the staff, at one height over the bars of one row.
        std::map<const LayoutRow*, std::set<double>> heights;
        for (int bar = 8; bar <= 11; ++bar) {
            const BarPlace place = barPlace(page, bar);
            ASSERT_NE(place.row, nullptr) << "bar " << bar;
            const auto line = std::find_if(records.begin(), records.end(), [&](const PaintRecord& r) {
                return r.kind == PaintRecord::Line && std::abs(r.line.dy()) < 0.01 && r.line.y1() > place.row->top &&
                       r.line.y1() < place.row->staffTop && std::min(r.line.x1(), r.line.x2()) < place.left + 2 &&
                       std::max(r.line.x1(), r.line.x2()) > place.right - 2;
            });
            ASSERT_NE(line, records.end()) << "the bracket's line runs over bar " << bar;
            heights[place.row].insert(std::round(line->line.y1() * 100) / 100);
        }
        for (const auto& [row, ys] : heights)
            EXPECT_EQ(ys.size(), 1u) << "the bracket's line steps within a row";

        // Bar 10's first G4 is struck: its fret 8 shows on string 2 at the bar's first beat, and no tie arc comes into
        // it from the left.
        const BarPlace tenth = barPlace(page, 10);
        ASSERT_NE(tenth.row, nullptr);
        const double beatX = tenth.left + tenth.box->positions.at(tenth.box->positions.begin()->first);
        const double stringTwo = tenth.row->tabTop + page.tabLineSpacing;
        const QRectF eight = tesk::engraving::tabFretPath(page.musicFontFamily, QStringLiteral("8")).boundingRect();
        const auto frets = recordsWithin(records, PaintRecord::Path, QRectF(beatX - 2, stringTwo - 1, 4, 2));
        EXPECT_TRUE(std::any_of(frets.begin(), frets.end(), [&](const PaintRecord& r) {
            return std::abs(r.bounds.width() - eight.width()) < 0.5 && std::abs(r.bounds.height() - eight.height()) < 0.5;
        })) << "fret 8 shows on string 2";
        const QRectF notation(tenth.left - 1000, tenth.row->staffTop - 30, 1000 + beatX - tenth.left,
                              tenth.row->tabTop - tenth.row->staffTop);
        for (const PaintRecord& record : recordsWithin(records, PaintRecord::Path, notation)) {
            const bool arc = record.bounds.width() > 3 * record.bounds.height() && record.bounds.left() < tenth.left + 3
                             && record.bounds.right() > tenth.left + 2 && record.bounds.right() < beatX;
            EXPECT_FALSE(arc) << "a tie arc from x " << record.bounds.left() << " to " << record.bounds.right();
        }
    }
};

TEST_F(EndingInsertion, TheInsertedBarBelongsToTheFirstEndingAndTheTieAcrossItIsStruckAgain)
{
    writeTwoEndings();
    const std::string written = withoutFileHash(window->score->document);
    ASSERT_EQ(window->score->tracks[0].measures[8].beats[0].notes[0].type, 2) << "bar 9 opens with the tied G4";

    cursorTo(9);
    window->focusEditingView();
    strokeKey(window->scorePage, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(window->score->barCount, 97);
    EXPECT_EQ(window->scorePage->cursorBar, 8) << "the cursor stands in the new bar 9";

    expectHeadersWithBar9InTheFirstEnding();
    EXPECT_EQ(endingsTicked(9), (std::set<int>{1})) << "the dialog ticks ending 1 for the new bar";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();

    expectFirstEndingOverBars8To10AndG4StruckInBar10();

    // Playback, bar by bar as a musician counts it: bars 1 to 10, the repeat from bar 5 to bar 7, the second ending
    // (bar 11), then on to the end.
    std::vector<int> order;
    for (const auto& segment : tesk::buildPlaybackSequence(*window->score, 0).segments)
        order.push_back(segment.bar + 1);
    std::vector<int> expectedOrder{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5, 6, 7};
    for (int bar = 11; bar <= 97; ++bar)
        expectedOrder.push_back(bar);
    EXPECT_EQ(order, expectedOrder);

    // The MIDI export strikes G4 (67) on the first track's channel where bar 10 starts: nine 4/4 bars in.
    const QString midi = folder.filePath(QStringLiteral("inserted.mid"));
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(window->score->tracks.size());
    choices.includedTracks.assign(window->score->tracks.size(), true);
    tesk::midiExport::exportMidiFile(*window->score, choices, midi);
    const Json file = readWithMido(midi);
    const long long barTen = 9LL * 4 * file["ticks_per_beat"].get<long long>();
    bool struck = false;
    for (const Json& track : file["tracks"])
        for (const Json& message : midoMessages(track, "note_on"))
            struck = struck || (message["channel"] == 0 && message["note"] == 67 && message["velocity"] > 0
                                && message["tick"] == barTen);
    EXPECT_TRUE(struck) << "G4 struck at tick " << barTen;

    // The saved file reads back with the same endings and bar 10's G4 as a note of its own.
    const QString saved = folder.filePath(QStringLiteral("saved.gp5"));
    window->saveTo(saved);
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->saving; }));
    const tesk::Score reread(tesk::gp::readFile(saved));
    std::vector<int> endings;
    for (int bar = 7; bar <= 12; ++bar)
        endings.push_back(reread.tracks[0].measures[static_cast<std::size_t>(bar - 1)].repeatAlternative);
    EXPECT_EQ(endings, (std::vector<int>{0, 1, 1, 1, 2, 0}));
    EXPECT_EQ(reread.tracks[0].measures[9].repeatClose, 1);
    const tesk::Note& g = reread.tracks[0].measures[9].beats[0].notes[0];
    EXPECT_EQ(std::make_tuple(g.string, g.fret, g.type), std::make_tuple(2, 8, 1));

    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Edit_Undo"));
    EXPECT_TRUE(withoutFileHash(window->score->document) == written) << "undo gives the song back as it was";
    EXPECT_EQ(window->score->tracks[0].measures[8].beats[0].notes[0].type, 2) << "the tie is back";
    EXPECT_EQ(window->score->tracks[0].measures[8].repeatAlternative, 1);
}

// Bar 3 copied from the first track and pasted with "Insert the clipboard before the selection" on bar 9, inside the
// first ending: the pasted bar joins the ending as an inserted one does, and bar 10's G4, tied to a note that is no
// longer before it, is struck again; Undo gives the song back.
TEST_F(EndingInsertion, BarsPastedInsideTheFirstEndingJoinItAndTheTieAfterThemIsStruckAgain)
{
    writeTwoEndings();
    const std::string written = withoutFileHash(window->score->document);
    runBarDialog(3, "Edit_Copy", {{"LastBar", 3}, {"FirstBar", 3}}, "CurrentTrackOnly");
    runBarDialog(9, "Edit_Paste", {}, "PasteBeforeSelection");
    ASSERT_EQ(window->score->barCount, 97);

    expectHeadersWithBar9InTheFirstEnding();
    EXPECT_EQ(endingsTicked(9), (std::set<int>{1})) << "the dialog ticks ending 1 for the pasted bar";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    const tesk::Note& g = window->score->tracks[0].measures[9].beats[0].notes[0];
    EXPECT_EQ(std::make_tuple(g.string, g.fret, g.type), std::make_tuple(2, 8, 1)) << "bar 10's G4 is a note again";
    expectFirstEndingOverBars8To10AndG4StruckInBar10();

    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Edit_Undo"));
    EXPECT_TRUE(withoutFileHash(window->score->document) == written) << "undo gives the song back as it was";
    EXPECT_EQ(window->score->tracks[0].measures[8].beats[0].notes[0].type, 2) << "the tie is back";
}

}
