// A tie that holds nothing -- after a rest, a gap or another note -- is struck again by playback and the MIDI export,
// and the page draws it as the note it strikes: its fret shown in the tablature and no tie arc into it in the
// notation. Checked on small scores written by hand and on a corpus score that holds such a tie, the sound read back
// from an exported file by python3-mido.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/mido_reader.h"
#include "tests/model/score_builder.h"
#include "tests/view/painted_score.h"
#include "view/glyph_shapes.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// (tick, key) of every note struck on the first channel of an exported file, as mido reads it; the first bar at 0.
std::vector<std::pair<long long, int>> struckKeys(const tesk::Score& score, const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("struck.mid"));
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
    std::vector<std::pair<long long, int>> struck;
    const Json file = readWithMido(path);
    for (const Json& track : file["tracks"])
        for (const Json& message : midoMessages(track, "note_on"))
            if (message["channel"] == 0 && message["velocity"] > 0)
                struck.emplace_back(message["tick"].get<long long>(), message["note"].get<int>());
    std::sort(struck.begin(), struck.end());
    return struck;
}

// What the page draws at a beat of a bar (1-based) on a string: whether the fret's label stands there, and whether a
// tie arc in the notation comes into the beat from the left, between `above` and `below` staff spaces under the
// staff's top line.
struct Drawn {
    bool fret = false;
    bool arc = false;
};

Drawn drawnAt(const PaintedScore& painted, int bar, long long beatStart, int string, int fret, double above = -4,
              double below = 4)
{
    const ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
    if (place.row == nullptr)
        return {};
    const double x = place.left + place.box->positions.at(static_cast<int>(beatStart));
    const double y = place.row->tabTop + (string - 1) * page.tabLineSpacing;
    const QRectF label =
        tesk::engraving::tabFretPath(page.musicFontFamily, QString::number(fret)).boundingRect();
    Drawn drawn;
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 2, y - 1, 4, 2)))
        drawn.fret = drawn.fret || (std::abs(record.bounds.width() - label.width()) < 0.5 &&
                                    std::abs(record.bounds.height() - label.height()) < 0.5);
    // A tie ends a few units left of the head it comes into; it is long and flat.
    const double s = page.staffSpace;
    const QRectF notation(x - 1000, place.row->staffTop + above * s, 1000, (below - above) * s);
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, notation))
        drawn.arc = drawn.arc || (record.bounds.width() > 8 && record.bounds.width() > 3 * record.bounds.height() &&
                                  record.bounds.right() > x - 12 && record.bounds.right() < x);
    return drawn;
}

TEST(StruckTies, ATieThatHoldsNothingSoundsAndShowsAsTheNoteItStrikes)
{
    // String 2 is B3: fret 5 sounds E4 (64), fret 7 F sharp 4 (66). Ticks from bar 1's start, a quarter 960.
    const Json quarter = duration(4);
    const auto tie = [](int fret) {
        Json held = note(2, fret);
        held["type"]["value"] = 2;
        return held;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Json>> bars; // the beats of voice 1, bar by bar
        int tieBar;                          // where the tie stands (1-based) and its start from that bar's start
        long long tieAt;
        int tieFret;
        std::vector<std::pair<long long, int>> heard;
        bool held;
    };
    const Case cases[] = {
        {"held on from the note before",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {tie(5)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 5, {{0, 64}}, true},
        {"held on across the bar line from a whole note",
         {{beat(duration(1), {note(2, 5)})}, {beat(quarter, {tie(5)}), rest(duration(2, true))}},
         2, 0, 5, {{0, 64}}, true},
        {"after a rest",
         {{beat(quarter, {note(2, 5)}), rest(quarter), beat(quarter, {tie(5)}), rest(quarter)}, {rest(duration(1))}},
         1, 1920, 5, {{0, 64}, {1920, 64}}, false},
        {"after a bar left a quarter short",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {note(3, 2)}), beat(quarter, {note(3, 4)})},
          {beat(quarter, {tie(5)}), rest(duration(2, true))}},
         2, 0, 5, {{0, 64}, {960, 57}, {1920, 59}, {3840, 64}}, false},
        {"after another fret",
         {{beat(quarter, {note(2, 5)}), beat(quarter, {tie(7)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 7, {{0, 64}, {960, 66}}, false},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        for (const auto& beats : c.bars) {
            builder.bar();
            for (const Json& each : beats)
                builder.beat(each);
        }
        const auto score = std::make_shared<const tesk::Score>(builder.document());
        EXPECT_EQ(struckKeys(*score, folder), c.heard);

        const PaintedScore painted = paintScore(score);
        const long long start = score->tracks[0].measures[static_cast<std::size_t>(c.tieBar - 1)].start + c.tieAt;
        const Drawn drawn = drawnAt(painted, c.tieBar, start, 2, c.tieFret);
        EXPECT_EQ(drawn.fret, !c.held) << "the fret shows only where the note is struck";
        EXPECT_EQ(drawn.arc, c.held) << "a tie arc comes only into a note that is held";
    }
}

TEST(StruckTies, TheCorpusTieAfterTwoRestsIsStruckAndDrawnAsItsNote)
{
    // gp5/Tie.gp5, bar 1: the second voice rests two beats, then B3 (string 2, open) written tied to nothing, tied on
    // to the fourth beat. It sounds from the third beat for a half note; the page shows its 0 and no tie into it,
    // and still ties it on to the fourth beat.
    const PaintedScore painted = paintCorpusScore(QStringLiteral("gp5/Tie.gp5"));
    const tesk::Measure& bar = painted.score->tracks[0].measures[0];
    // B4 as written, on the middle line: the second voice's ties curve under it, the first voice's run over the staff.
    const Drawn third = drawnAt(painted, 1, bar.start + 1920, 2, 0, 1.5, 5);
    EXPECT_TRUE(third.fret) << "its 0 shows on string 2";
    EXPECT_FALSE(third.arc) << "no tie arc comes into it";
    const Drawn fourth = drawnAt(painted, 1, bar.start + 2880, 2, 0, 1.5, 5);
    EXPECT_FALSE(fourth.fret);
    EXPECT_TRUE(fourth.arc) << "the fourth beat holds it on";

    QTemporaryDir folder;
    const auto keys = struckKeys(*painted.score, folder);
    int b3 = 0;
    for (const auto& [tick, key] : keys)
        if (key == 59 && tick < 3840) {
            ++b3;
            EXPECT_EQ(tick, 1920) << "B3 struck on the third beat";
        }
    EXPECT_EQ(b3, 1);
}

}
