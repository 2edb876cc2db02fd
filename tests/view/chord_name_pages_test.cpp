// Chord names read off the printed page as a guitarist reads them: each chord's name stands over its beat, above
// the staff, in the order the chords are played; a track that says nothing about it shows them.
#include "painted_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

struct Named {
    std::string name;
    double x;      // left end of the drawn name
    double right;  // right end of the drawn name
    const LayoutRow* row = nullptr;
};

// The texts drawn over the tablature within bars first..last (1-based) of the shown track, bar by bar and left to
// right: a chord's name stands over its beat, between the staves.
std::vector<Named> namesOverBars(const PaintedScore& painted, int first, int last)
{
    const ScorePage& page = *painted.page;
    std::vector<Named> names;
    for (int bar = first; bar <= last; ++bar) {
        const BarPlace place = barPlace(page, bar);
        EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
        if (place.row == nullptr)
            continue;
        std::vector<Named> inBar;
        for (const PaintRecord& record : painted.records) {
            if (record.kind != PaintRecord::Text || record.text.trimmed().isEmpty() ||
                record.font.family() == musicFamily())
                continue;
            const QRectF box = textBox(record);
            // The bar number is drawn at the bar's start; a name starts at a beat.
            if (box.left() < place.left + 4 || box.left() >= place.right || box.bottom() > place.row->tabTop ||
                box.top() < place.row->top)
                continue;
            inBar.push_back({record.text.toStdString(), box.left(), box.right(), place.row});
        }
        std::stable_sort(inBar.begin(), inBar.end(), [](const Named& a, const Named& b) { return a.x < b.x; });
        names.insert(names.end(), inBar.begin(), inBar.end());
    }
    return names;
}

// The beats of bars first..last (1-based) of a track that carry a chord, as the page places them: the x of each.
std::vector<double> chordBeats(const PaintedScore& painted, int first, int last, int track = 0)
{
    const ScorePage& page = *painted.page;
    std::vector<double> xs;
    for (int bar = first; bar <= last; ++bar) {
        const BarPlace place = barPlace(page, bar);
        if (place.box == nullptr)
            continue;
        for (const Beat& beat : painted.score->tracks.at(std::size_t(track)).measures.at(std::size_t(bar - 1)).beats)
            if (!beat.chordName.empty())
                xs.push_back(place.left + place.box->positions.at(beat.start));
    }
    return xs;
}

// gp4/Chords.gp4, a version 4 file: its track stores nothing about chord names. Bars 1 to 8 hold two chords each but
// the last. Each name, worked out from its diagram's frets on a standard-tuned guitar (string 6 to 1, x unplayed):
// x32010 C E G C E is C, twice; x35353 C G Bb E G is C7; x355xx C G C is C5; x30353 C D Bb E G is C9; x32323
// C E Bb Db G is C9- (the flat ninth); x02010 A E G C E is C/A; 875666 C E G Db F Bb is C11/9-; 800056 C A D G E Bb
// is C13/11-; x3x154 C G# E G# is C/5+ (the raised fifth); x30010 C D G C E is Cadd9; x32x10 C E C E is C; 133211
// F C F A C F is F; 022454 E B E B E G# is E; 112233 F Bb E A D G is Gm6add9/F.
TEST(ChordNamePages, AVersionFourTrackNamesEveryChordOverItsBeat)
{
    const PaintedScore painted = paintCorpusScore("gp4/Chords.gp4");
    const std::vector<std::string> expected = {"C",       "C",    "C7",    "C5", "C9", "C9-", "C/A",      "C11/9-",
                                           "C13/11-", "C/5+", "Cadd9", "C",  "F",  "E",   "Gm6add9/F"};
    const std::vector<Named> names = namesOverBars(painted, 1, 8);
    std::vector<std::string> read;
    for (const Named& named : names)
        read.push_back(named.name);
    EXPECT_EQ(read, expected);
    // Each name starts at its own beat, just left of the beat's notes.
    const std::vector<double> beats = chordBeats(painted, 1, 8);
    ASSERT_EQ(beats.size(), expected.size());
    for (std::size_t i = 0; i < std::min(names.size(), beats.size()); ++i)
        EXPECT_NEAR(names[i].x, beats[i] - 3, 3) << names[i].name;
    // The beats stand far enough apart for each name to end before the next one starts.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (names[i].row == names[i - 1].row)
            EXPECT_LT(names[i - 1].right + 2, names[i].x) << names[i - 1].name << " runs into " << names[i].name;
}

// gp5/hide-diagrams.gp5, a version 5 file: both its tracks store that neither names nor diagrams are written in the
// score, and their chords (C, then D) stay unwritten over their beats.
TEST(ChordNamePages, AVersionFiveTrackKeepsTheChordDisplayItStores)
{
    for (const int track : {0, 1}) {
        const PaintedScore painted = paintCorpusScore("gp5/hide-diagrams.gp5", track);
        ASSERT_EQ(chordBeats(painted, 1, 1, track).size(), 1u) << "track " << track;
        EXPECT_TRUE(namesOverBars(painted, 1, 1).empty()) << "track " << track;
    }
}

// gp4/Chords.gp4 with its track set, as a version 5 file can store it, to write no chord names: with them off
// (and the diagrams too, or the diagrams alone in the score) nothing is written over the beats that needs room,
// so its eight bars stand on one line of the multitrack view as on the track's own page.
TEST(ChordNamePages, ATrackThatHidesItsChordNamesKeepsItsBarsTogetherInTheMultitrackView)
{
    for (const bool diagrams : {false, true}) {
        SCOPED_TRACE(diagrams ? "diagrams in the score" : "nothing in the score");
        Json document = gp::readFile(corpusFolder() + "/gp4/Chords.gp4");
        Json& settings = document["song"]["tracks"][0]["settings"];
        settings["diagramsAreBelow"] = false;
        settings["diagramsInScore"] = diagrams;
        ScorePage screen;
        screen.musicFontFamily = musicFamily();
        screen.setScore(std::make_shared<const Score>(std::move(document)));
        screen.multitrack = true;
        const std::unique_ptr<ScorePage> printed = createPrintPage(screen, 0, true);
        ASSERT_EQ(printed->measureRows.size(), 1u);
        EXPECT_EQ(printed->measureRows[0].size(), 8u);
    }
}

}
}
