// A tie that holds nothing -- after a rest, a gap or another note -- is struck again by playback and the MIDI export,
// and the page draws it as the note it strikes: its fret shown in the tablature and no tie arc into it in the
// notation. Checked on small scores written by hand and on a corpus score that holds such a tie, the sound read back
// from an exported file by python3-mido.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <tuple>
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

// A note with an artificial harmonic stored without pitch and octave: touched twelve frets up, it sounds an octave
// above the fret.
Json harmonicNote(int string, int fret)
{
    Json harmonic = note(string, fret);
    harmonic["effect"]["harmonic"] = Json{{"$type", "ArtificialHarmonic"}, {"type", 2}, {"pitch", nullptr},
                                          {"octave", nullptr}};
    return harmonic;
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
        // An artificial harmonic at fret 5 of the B string sounds E5, the octave of the fretted E4.
        {"held on after an artificial harmonic, which rings through the tie",
         {{beat(quarter, {harmonicNote(2, 5)}), beat(quarter, {tie(5)}), rest(duration(2))}, {rest(duration(1))}},
         1, 960, 5, {{0, 76}}, true},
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

namespace {

// Every note of one track of an exported file as mido reads it: (start, end, key), by start.
std::vector<std::tuple<long long, long long, int>> soundedNotes(const tesk::Score& score, int track,
                                                                const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("sounded.mid"));
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
    const Json file = readWithMido(path);
    std::vector<std::tuple<long long, long long, int>> notes;
    std::map<std::pair<int, int>, std::size_t> open; // (channel, key) -> its note
    // The first track of the file holds the tempo map; the score's tracks follow in order.
    for (const Json& message : file["tracks"].at(static_cast<std::size_t>(track) + 1)["messages"]) {
        const std::string type = message["type"];
        if (type != "note_on" && type != "note_off")
            continue;
        const auto key = std::make_pair(message["channel"].get<int>(), message["note"].get<int>());
        const long long tick = message["tick"];
        if (type == "note_on" && message["velocity"] > 0) {
            open[key] = notes.size();
            notes.emplace_back(tick, -1, key.second);
        } else if (const auto found = open.find(key); found != open.end()) {
            std::get<1>(notes[found->second]) = tick;
            open.erase(found);
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}

TEST(StruckTies, TiesAfterHarmonicsInTheCorpusHoldTheHarmonicOn)
{
    // Each case: a harmonic and the ties after it on its string and fret, read from the score. The harmonic sounds
    // once, from its beat to the end of the last tie, with no new attack where a tie continues it, and the page
    // draws each tie held: no fret of its own in the tablature, a tie arc into it in the notation. Places are
    // (bar, ticks from the bar's start); the exported file starts bar 1 at 0.
    struct Place {
        int bar;
        long long at;
    };
    struct Case {
        const char* name;
        const char* file;
        int track;
        int string, fret, key;
        Place harmonic, end;
        std::vector<Place> ties;
    };
    const Case cases[] = {
        {"faulty.gp track 2 bar 18: the artificial harmonic on B fret 14, C sharp 6, tied on a sixteenth triplet",
         "gp/faulty.gp", 1, 2, 14, 85, {18, 2560}, {18, 3200}, {{18, 2880}}},
        {"faulty.gp track 2 bars 38-39: E5's harmonic on B fret 17 through three ties, one marked A.H. again",
         "gp/faulty.gp", 1, 2, 17, 88, {38, 3600}, {39, 2880}, {{39, 0}, {39, 480}, {39, 2400}}},
        {"faulty.gp track 2 bar 87: the harmonic on G fret 11, F sharp 5", "gp/faulty.gp", 1, 3, 11, 78, {87, 600},
         {87, 1440}, {{87, 1320}}},
        {"canon.gp5 bar 203: the pinch harmonic on B fret 14, C sharp 6, tied over the second half", "gp5/canon.gp5",
         0, 2, 14, 85, {203, 0}, {203, 3840}, {{203, 1920}}},
    };
    QTemporaryDir folder;
    // A fatal failure ends its own case only, so that every case reports.
    const auto check = [&folder](const Case& c) {
        const PaintedScore painted = paintCorpusScore(QString::fromLatin1(c.file), c.track);
        const tesk::Track& track = painted.score->tracks[static_cast<std::size_t>(c.track)];
        const auto tick = [&](const Place& place) {
            return track.measures[static_cast<std::size_t>(place.bar - 1)].start + place.at;
        };
        const auto sounded = soundedNotes(*painted.score, c.track, folder);
        const long long start = tick(c.harmonic) - 960;
        const long long end = tick(c.end) - 960;
        std::vector<std::tuple<long long, long long, int>> within;
        for (const auto& each : sounded)
            if (std::get<0>(each) >= start && std::get<0>(each) < end)
                within.push_back(each);
        ASSERT_EQ(within.size(), 1u) << "one attack from the harmonic to the end of its ties";
        EXPECT_EQ(std::get<0>(within[0]), start);
        EXPECT_EQ(std::get<2>(within[0]), c.key) << "the harmonic's pitch";
        EXPECT_GE(std::get<1>(within[0]), end) << "it sounds on through the ties";
        for (const Place& tie : c.ties) {
            const Drawn drawn = drawnAt(painted, tie.bar, tick(tie), c.string, c.fret);
            EXPECT_FALSE(drawn.fret) << "bar " << tie.bar << " +" << tie.at << ": no fret of its own";
            EXPECT_TRUE(drawn.arc) << "bar " << tie.bar << " +" << tie.at << ": a tie arc comes into it";
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
