// Two voices that cross on one staff: each voice's beams pass the other voice's heads and accidentals instead of
// running through them, the stems of the group growing together; voices that stay apart keep their stems.
#include "painted_score.h"
#include "painted_voices.h"
#include "view_score_builder.h"

#include "view/beams.h"
#include "view/voice_beams.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tesk::testing {
namespace {

// Written an octave above the sound, as a guitar is: the open D string is D4 under the bottom line, the B string
// at fret 1 C5 and at fret 2 C sharp 5 in the third space, the high E string open E5 in the top space.
const Note lowD = tab(4, 0);
const Note cNatural = tab(2, 1);
const Note cSharp = tab(2, 2);
const Note highE = tab(1, 0);

// A bar of two four sixteenths, one beamed group per voice: the first voice `first` each time, the second
// alternating `second` and `then`.
Track sixteenths(const Note& first, const Note& second, const Note& then)
{
    TrackBuilder builder;
    builder.bar(1, 4).beats(4, played(16, {first})).voice(1);
    for (int i = 0; i < 4; ++i)
        builder.beat(played(16, {i % 2 == 0 ? second : then}));
    return builder.build();
}

// Glyph boxes of round sizes, so the clearance can be worked out by hand: heads 8 x 6 and signs 5 x 14 centred
// on their notes, rests 8 x 12.
engraving::VoiceGlyphs handGlyphs()
{
    engraving::VoiceGlyphs glyphs;
    glyphs.head = [](int, bool, int) { return QRectF(-4, -3, 8, 6); };
    glyphs.sign = [](int) { return QRectF(-5, -7, 5, 14); };
    glyphs.rest = [](int) { return QRectF(-4, 6, 8, 12); };
    return glyphs;
}

MeasureBox columns(const Measure& bar)
{
    MeasureBox box;
    box.contentStart = 10;
    double x = 10;
    for (const Beat& beat : bar.beats)
        if (box.positions.emplace(beat.start, x).second)
            x += 20;
    return box;
}

TEST(VoiceBeams, CrossingVoicesMoveTheirBeamsOffEachOther)
{
    // With a staff space of 6: D4 at y 27, C5 and C sharp 5 at y 9; a sixteenth's stem is 20.787 long and its two
    // beams reach 8 from the stem end toward the heads; beams keep 2 from the other voice.
    constexpr double s = 6;
    struct Case {
        const char* name;
        Track track;
        double firstTips;   // the first voice's stem ends (up)
        double secondTips;  // the second voice's (down)
    };
    const Case cases[] = {
        // The first voice's beam stands over the second's heads (top 6): its stems end at 6 - 2 - 8.
        // The second voice's beam stands under the first's heads (bottom 30): its stems end at 30 + 2 + 8.
        {"crossed, plain notes", sixteenths(lowD, cNatural, cNatural), -4, 40},
        // C sharp, C natural, C sharp, C natural: every note after the first has its sign, whose top (2) the first
        // voice's beam passes over.
        {"crossed, with accidentals", sixteenths(lowD, cSharp, cNatural), -8, 40},
        // Apart: the first voice's E5 stems (up from 3) and the second voice's D4 stems (down from 27) keep their
        // own length.
        {"apart", sixteenths(highE, lowD, lowD), 3 - 20.78740119934082, 27 + 20.78740119934082},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Measure& bar = c.track.measures[0];
        const MeasureBox box = columns(bar);
        engraving::MeasureBeams beams = engraving::measureBeams(c.track, bar, box, 0, false, s, 0);
        engraving::clearOtherVoice(beams.stems, c.track, bar, box, s, 0, handGlyphs(), {});
        ASSERT_EQ(beams.stems.size(), 8u);
        for (const auto& [beat, stem] : beams.stems) {
            EXPECT_EQ(stem.up, beat->voice == 0);
            EXPECT_NEAR(stem.tip, beat->voice == 0 ? c.firstTips : c.secondTips, 1e-9) << "voice " << beat->voice + 1;
        }
    }
}

// An instrument written a whole tone below a guitar's writing reads its C major bar in B-flat major: the C sharp 5
// of the second voice is written B natural 4, which needs its natural sign there, and the C 5 after it B flat 4,
// which the key signature gives.
TEST(VoiceBeams, TheOtherVoicesSignsAreThoseOfTheKeyItIsWrittenIn)
{
    constexpr double s = 6;
    Track track = sixteenths(lowD, cSharp, cNatural);
    track.writtenTranspose = 10;
    const Measure& bar = track.measures[0];
    const MeasureBox box = columns(bar);
    const engraving::MeasureBeams beams = engraving::measureBeams(track, bar, box, 0, false, s, 0);
    const std::vector<engraving::VoiceInk> ink = engraving::voiceInk(track, bar, box, beams.stems, s, 0, handGlyphs(), {});
    std::map<int, int> marksOfSecondVoice;  // beat start -> head and sign boxes
    for (const engraving::VoiceInk& item : ink)
        if (item.beat->voice == 1)
            ++marksOfSecondVoice[item.beat->start];
    ASSERT_EQ(marksOfSecondVoice.size(), 4u);
    // B natural (its sign), B flat (its sign, after the natural), B natural, B flat: every head carries a sign.
    for (const auto& [start, marks] : marksOfSecondVoice)
        EXPECT_EQ(marks, 2) << "beat at " << start;
}

TEST(VoiceBeams, ABarOfOneVoiceKeepsItsStems)
{
    // Sixteenths on D4 alone: stems up from 27, 20.787 long.
    constexpr double s = 6;
    const Track track = TrackBuilder().bar(1, 4).beats(4, played(16, {lowD})).build();
    const Measure& bar = track.measures[0];
    const MeasureBox box = columns(bar);
    engraving::MeasureBeams beams = engraving::measureBeams(track, bar, box, 0, false, s, 0);
    engraving::clearOtherVoice(beams.stems, track, bar, box, s, 0, handGlyphs(), {});
    for (const auto& [beat, stem] : beams.stems)
        EXPECT_NEAR(stem.tip, 27 - 20.78740119934082, 1e-9);
}

TEST(VoiceBeams, APaintedBarOfCrossingVoicesKeepsEachBeamClearOfTheOtherVoice)
{
    // Two beats in 2/4: the first voice plays eight sixteenths on D4, the second C sharp 5 and C 5 in turn, all
    // beamed by the beat: two groups of four per voice, each with two beams over its three gaps.
    TrackBuilder builder;
    builder.bar(2, 4).beats(8, played(16, {lowD})).voice(1);
    for (int i = 0; i < 8; ++i)
        builder.beat(played(16, {i % 2 == 0 ? cSharp : cNatural}));
    PaintedScore painted;
    painted.score = std::make_shared<const Score>(scoreOf({builder.build()}));
    painted.page = std::make_unique<ScorePage>();
    painted.page->musicFontFamily = musicFamily();
    painted.page->printLayout = true;
    painted.page->setScore(painted.score);
    painted.page->relayout(false);
    paintAllPages(painted);

    const ScorePage& page = *painted.page;
    const double s = page.staffSpace;
    const BarPlace place = barPlace(page, 1);
    ASSERT_NE(place.row, nullptr);
    const double top = place.row->staffTop;
    const QRectF area(place.left, top - 10 * s, place.right - place.left, 24 * s);
    const PaintedVoices voices = paintedVoices(painted.records, area, {{{top + 4.5 * s}, {top + 1.5 * s}}}, s);
    for (const std::string& problem : voices.problems)
        ADD_FAILURE() << problem;
    EXPECT_EQ(voices.heads[0].size(), 8u);
    EXPECT_EQ(voices.heads[1].size(), 8u);
    EXPECT_EQ(voices.signs[1].size(), 8u) << "C sharp and C natural in turn each carry their sign";
    EXPECT_EQ(voices.stems[0].size(), 8u);
    EXPECT_EQ(voices.stems[1].size(), 8u);
    EXPECT_EQ(voices.beams[0].size(), 12u);
    EXPECT_EQ(voices.beams[1].size(), 12u);
    for (const std::string& meeting : beamsMeetingTheOtherVoice(voices, {}, 1.0))
        ADD_FAILURE() << meeting;
}

}
}
