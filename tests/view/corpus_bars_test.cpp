// Bars of real scores where a reader used to stumble, measured on what the painter draws: the key signature
// clear of the time signature, one tuplet number per beat of tuplets, the ties of a chord curving outward, the
// accidentals of a chord each beside its own note, two voices each on stems and beams of its own and clear of the
// other voice where they cross, bend amounts over the tablature, clear of each other and of the arrows, and the
// labels of their beat above them; a vibrato line clear of both voices under it.
#include "painted_score.h"
#include "painted_voices.h"

#include "view/music_outline.h"
#include "view/tuplet_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace tesk::testing {
namespace {

TEST(CorpusBars, KeySignatureStandsAStaffSpaceClearOfTheTimeSignature)
{
    struct Case {
        const char* file;
        int track;
        int bar;
        int key;          // flats negative
        const char* top;  // the time signature as written
        const char* bottom;
    };
    const Case cases[] = {
        {"gp/accidentals.gp", 0, 1, -4, "2", "4"},
        {"gpx/full-song.gpx", 3, 1, -1, "4", "4"},
        {"gp/transposition-tonality-csharp.gp", 0, 1, 7, "4", "4"},
        {"gp/transposition-tonality-e.gp", 0, 1, 4, "4", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PaintedScore painted = paintCorpusScore(c.file, c.track);
        const ScorePage& page = *painted.page;
        const BarPlace place = barPlace(page, c.bar);
        ASSERT_NE(place.row, nullptr);
        const double s = page.staffSpace;
        const double staffTop = place.row->staffTop;
        // The time signature: its two numbers in the music font over the staff, right of the clef.
        QRectF digits;
        for (const PaintRecord& record : painted.records) {
            if (record.kind != PaintRecord::Text || record.font.family() != musicFamily())
                continue;
            const QRectF box = textBox(record);
            if (box.left() > place.left && box.right() < place.right && box.top() > staffTop - s &&
                box.bottom() < staffTop + 5 * s && (record.text == c.top || record.text == c.bottom))
                digits = digits.united(box);
        }
        ASSERT_FALSE(digits.isNull()) << "no time signature";
        // The key signature: one glyph run of as many signs as the key has, between the clef and the digits.
        const int signs = std::abs(c.key);
        const auto keys = recordsWithin(painted.records, PaintRecord::Path,
                                        QRectF(place.left + 20, staffTop - 2 * s, digits.left() - place.left - 20, 6 * s));
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const PaintRecord& record) {
            return record.bounds.width() >= 4 + (signs - 1) * 5.5 && record.bounds.width() <= signs * 7.5;
        });
        ASSERT_NE(key, keys.end()) << "no key signature of " << signs << " signs";
        EXPECT_GE(digits.left() - key->bounds.right(), 0.9 * s) << "the last sign touches the time signature";
    }
}

// The tuplet numbers of a bar: small italic digits filled and outlined with a hairline.
int tupletNumbers(const PaintedScore& painted, const BarPlace& place)
{
    const double s = painted.page->staffSpace;
    const QRectF above(place.left, place.row->staffTop - 12 * s, place.right - place.left, 20 * s);
    const auto paths = recordsWithin(painted.records, PaintRecord::Path, above);
    return static_cast<int>(std::count_if(paths.begin(), paths.end(), [](const PaintRecord& record) {
        return std::abs(record.pen.widthF() - 0.16) < 1e-6 && record.bounds.height() < 10;
    }));
}

TEST(CorpusBars, ABeatOfTripletsOfMixedValuesCarriesOneBracket)
{
    // Track 4, bars 3, 4, 7 and 8: eighths, then three triplet sixteenths and a triplet dotted eighth, which
    // together fill the last beat: one triplet.
    const PaintedScore painted = paintCorpusScore("gpx/full-song.gpx", 3);
    const Track& track = painted.score->tracks.at(3);
    for (const int bar : {3, 4, 7, 8}) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const Measure& measure = track.measures.at(static_cast<std::size_t>(bar - 1));
        const engraving::BeatGroups groups = engraving::tupletGroups(measure);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].size(), 4u);
        EXPECT_EQ(groups[0].back()->start + groups[0].back()->ticks - measure.start, 3840) << "ends with the bar";
        const BarPlace place = barPlace(*painted.page, bar);
        ASSERT_NE(place.row, nullptr);
        EXPECT_EQ(tupletNumbers(painted, place), 1);
    }
}

// The y of a written note on the staff whose top line is at staffTop: step = 7 x octave + letter (C = 0).
double writtenY(const LayoutRow& row, double s, int octave, int letter)
{
    return row.staffTop + (19 - (7 * octave + letter) / 2.0) * s;
}

TEST(CorpusBars, TheTwoTiesOfAChordCurveApart)
{
    // A whole-note chord of D flat 5 over A flat 4, tied to a half-note chord in bar 2: the upper tie curves up
    // over the D flat, the lower one down under the A flat.
    const PaintedScore painted = paintCorpusScore("gp/tied-note-accidentals.gp");
    const ScorePage& page = *painted.page;
    const double s = page.staffSpace;
    const BarPlace first = barPlace(page, 1);
    const BarPlace second = barPlace(page, 2);
    ASSERT_NE(first.row, nullptr);
    ASSERT_EQ(first.row, second.row);
    const double upper = writtenY(*first.row, s, 5, 1);
    const double lower = writtenY(*first.row, s, 4, 5);
    std::vector<QRectF> ties;
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path,
                                                   QRectF(first.left, upper - 3 * s, second.right - first.left, 6 * s)))
        if (record.bounds.left() < first.right && record.bounds.right() > second.left && record.bounds.height() < 2 * s)
            ties.push_back(record.bounds);
    ASSERT_EQ(ties.size(), 2u);
    std::sort(ties.begin(), ties.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    EXPECT_LT(ties[0].bottom(), upper) << "the upper tie is drawn over its note";
    EXPECT_GT(ties[1].top(), lower) << "the lower tie is drawn under its note";
}

struct Written {
    int octave;
    int letter;  // C = 0 ... B = 6
    int sign;    // -1 flat, 0 natural, 1 sharp
};

TEST(CorpusBars, EveryAccidentalOfAChordStandsBesideItsOwnNote)
{
    struct Case {
        const char* file;
        int bar;
        int beat;  // 1-based, in the bar's order
        std::vector<Written> signs;
    };
    const Case cases[] = {
        {"gp/accidentals.gp", 3, 1, {{5, 0, 1}, {4, 4, 1}, {4, 0, 1}}},
        // C sharp 5 keeps the sharp of the chord before it in the bar.
        {"gp/accidentals.gp", 3, 2, {{5, 3, 1}, {4, 5, 1}, {4, 1, 1}, {3, 5, 1}, {3, 3, 1}}},
        {"gp/tied-note-accidentals.gp", 2, 2, {{5, 1, -1}, {4, 5, -1}}},
        {"gp/tied-note-accidentals.gp", 2, 4, {{5, 1, 0}, {4, 5, 0}}},
        {"gp/tied-note-accidentals.gp", 5, 1, {{5, 0, -1}, {4, 4, -1}}},
        {"gp/tied-note-accidentals.gp", 5, 4, {{5, 0, 1}, {4, 4, 1}}},
        {"gp5/canon.gp5", 20, 1, {{4, 3, 1}, {4, 0, 1}, {3, 3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " bar " + std::to_string(c.bar) + " beat " + std::to_string(c.beat));
        const PaintedScore painted = paintCorpusScore(c.file);
        const ScorePage& page = *painted.page;
        const double s = page.staffSpace;
        const BarPlace place = barPlace(page, c.bar);
        ASSERT_NE(place.row, nullptr);
        const Measure& bar = painted.score->tracks[0].measures.at(static_cast<std::size_t>(c.bar - 1));
        const Beat& beat = bar.beats.at(static_cast<std::size_t>(c.beat - 1));
        const double x = place.left + place.box->positions.at(beat.start);
        // The signs drawn just before the beat's heads.
        std::vector<QRectF> drawn;
        for (const PaintRecord& record :
             recordsWithin(painted.records, PaintRecord::Path, QRectF(x - 40, place.row->staffTop - 6 * s, 40, 14 * s)))
            if (record.bounds.right() < x + 1 && (isSign(record.bounds, -1) || isSign(record.bounds, 0) ||
                                                  isSign(record.bounds, 1)))
                drawn.push_back(record.bounds);
        EXPECT_EQ(drawn.size(), c.signs.size());
        std::vector<bool> used(drawn.size(), false);
        for (const Written& sign : c.signs) {
            const double y = writtenY(*place.row, s, sign.octave, sign.letter);
            std::size_t best = drawn.size();
            for (std::size_t i = 0; i < drawn.size(); ++i)
                if (!used[i] && isSign(drawn[i], sign.sign) && drawn[i].top() < y && drawn[i].bottom() > y &&
                    std::abs(drawn[i].center().y() - y) <= 0.6 * s &&
                    (best == drawn.size() ||
                     std::abs(drawn[i].center().y() - y) < std::abs(drawn[best].center().y() - y)))
                    best = i;
            EXPECT_LT(best, drawn.size()) << "no sign " << sign.sign << " level with the note of octave "
                                          << sign.octave << ", letter " << sign.letter;
            if (best < drawn.size())
                used[best] = true;
        }
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(drawn[i].intersects(drawn[j])) << "two signs drawn over each other";
    }
}

// The y of the two voices' notes in gp/multi-voice.gp: the first voice plays F3, the second C sharp 4 and C 4.
std::array<std::vector<double>, 2> multiVoiceHeights(const LayoutRow& row, double s)
{
    return {{{writtenY(row, s, 3, 3)}, {writtenY(row, s, 4, 0)}}};
}

// The voices of a bar of gp/multi-voice.gp as painted between `above` spaces over the staff's top line and `below`
// spaces under it; what cannot be given to one voice fails the test.
PaintedVoices multiVoiceBar(const PaintedScore& painted, int bar, double above, double below)
{
    const double s = painted.page->staffSpace;
    const BarPlace place = barPlace(*painted.page, bar);
    EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
    if (place.row == nullptr)
        return {};
    const QRectF area(place.left, place.row->staffTop - above * s, place.right - place.left, (above + below) * s);
    PaintedVoices voices = paintedVoices(painted.records, area, multiVoiceHeights(*place.row, s), s);
    for (const std::string& problem : voices.problems)
        ADD_FAILURE() << problem;
    return voices;
}

TEST(CorpusBars, TwoVoicesKeepTheirOwnStemsAndBeams)
{
    // Bar 1: the first voice plays four half notes F3, the second eight quarters C sharp 4 and C 4. Bar 2: eight
    // quarters F3 against sixteen eighths C sharp 4 and C 4 beamed in pairs. The first voice's stems point up, the
    // second's down, and no stem runs through a head of the other voice.
    const PaintedScore painted = paintCorpusScore("gp/multi-voice.gp");
    const double s = painted.page->staffSpace;
    struct Case {
        int bar;
        int firstStems;
        int secondStems;
        int secondBeams;
    };
    for (const Case c : {Case{1, 4, 8, 0}, Case{2, 8, 16, 8}}) {
        SCOPED_TRACE("bar " + std::to_string(c.bar));
        const PaintedVoices voices = multiVoiceBar(painted, c.bar, 6, 12);
        const auto heights = multiVoiceHeights(*barPlace(*painted.page, c.bar).row, s);
        int up = 0;
        int down = 0;
        for (std::size_t voice : {0u, 1u})
            for (const PaintedStem& stem : voices.stems[voice]) {
                const bool pointsUp = stem.top < heights[voice].front() - s;
                EXPECT_EQ(pointsUp, voice == 0) << "the stem of a voice " << voice + 1 << " note at x " << stem.x;
                (pointsUp ? up : down) += 1;
            }
        EXPECT_EQ(up, c.firstStems);
        EXPECT_EQ(down, c.secondStems);
        // Every beam joins two stems of the second voice.
        EXPECT_TRUE(voices.beams[0].empty()) << "a beam reaches a stem of the first voice";
        EXPECT_EQ(voices.beams[1].size(), static_cast<std::size_t>(c.secondBeams));
    }
}

TEST(CorpusBars, TwoVoicesThatCrossKeepEachBeamClearOfTheOtherVoice)
{
    // The first voice plays F3, the second C sharp 4 and C 4 in turn, each sign written: bar 5 (4/4) sixteenths
    // against thirty-seconds, bar 6 (2/4) thirty-seconds against sixty-fourths, all beamed by the beat. The first
    // voice, stems up, lies under the second, stems down, so each voice's beams must pass the other's heads and
    // accidentals: the first voice's above them, the second voice's under the F3 heads.
    const PaintedScore painted = paintCorpusScore("gp/multi-voice.gp");
    struct Case {
        int bar;
        std::size_t firstNotes;
        std::size_t secondNotes;
        std::size_t firstBeams;  // groups x levels x gaps between the group's stems
        std::size_t secondBeams;
    };
    const Case cases[] = {
        {5, 16, 32, 4 * 2 * 3, 4 * 3 * 7},
        {6, 16, 32, 2 * 3 * 7, 2 * 4 * 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bar " + std::to_string(c.bar));
        const PaintedVoices voices = multiVoiceBar(painted, c.bar, 10, 16);
        EXPECT_EQ(voices.heads[0].size(), c.firstNotes);
        EXPECT_EQ(voices.heads[1].size(), c.secondNotes);
        EXPECT_EQ(voices.signs[1].size(), c.secondNotes);
        EXPECT_EQ(voices.stems[0].size(), c.firstNotes);
        EXPECT_EQ(voices.stems[1].size(), c.secondNotes);
        EXPECT_EQ(voices.beams[0].size(), c.firstBeams);
        EXPECT_EQ(voices.beams[1].size(), c.secondBeams);
        for (const std::string& meeting : beamsMeetingTheOtherVoice(voices, {}, 1.0))
            ADD_FAILURE() << meeting;
    }
}

TEST(CorpusBars, BendAmountsStandOverTheTablatureClearOfEachOtherAndOfTheArrows)
{
    struct Case {
        const char* file;
        int bar;
        std::vector<std::string> amounts;  // as a guitarist reads the bends of the bar, left to right
    };
    const Case cases[] = {
        // Two notes of one beat bent a whole tone together: one "full".
        {"gp/tied-note-accidentals.gp", 5, {"full"}},
        {"gp/bends.gp", 1, {"1/4", "1/2", "full", "1 1/2", "2"}},
        // A half-tone bend on string 2 beside a whole-tone bend on string 3.
        {"gp/bends.gp", 3, {"1/2", "full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " bar " + std::to_string(c.bar));
        const PaintedScore painted = paintCorpusScore(c.file);
        const BarPlace place = barPlace(*painted.page, c.bar);
        ASSERT_NE(place.row, nullptr);
        const double tabTop = place.row->tabTop;
        const QRectF above(place.left, tabTop - 80, place.right - place.left, 80 + 6 * painted.page->tabLineSpacing);
        std::vector<std::pair<QString, QRectF>> amounts;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Text && above.contains(record.bounds.topLeft()) &&
                std::find(c.amounts.begin(), c.amounts.end(), record.text.toStdString()) != c.amounts.end())
                amounts.emplace_back(record.text, textBox(record));
        std::sort(amounts.begin(), amounts.end(),
                  [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
        std::vector<std::string> texts;
        for (const auto& amount : amounts)
            texts.push_back(amount.first.toStdString());
        EXPECT_EQ(texts, c.amounts);
        std::vector<QRectF> arrows;
        for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, above))
            if (record.brush.style() != Qt::NoBrush && std::abs(record.bounds.height() - 4) < 0.1 &&
                record.bounds.bottom() < tabTop)
                arrows.push_back(record.bounds);
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const QRectF& box = amounts[i].second;
            const std::string text = amounts[i].first.toStdString();
            EXPECT_LT(box.bottom(), tabTop) << text << " falls into the tablature";
            for (std::size_t j = i + 1; j < amounts.size(); ++j)
                EXPECT_FALSE(box.intersects(amounts[j].second)) << text << " over " << amounts[j].first.toStdString();
            for (const QRectF& arrow : arrows)
                EXPECT_FALSE(box.intersects(arrow)) << text << " crossed by an arrow at x " << arrow.center().x();
        }
    }
}

TEST(CorpusBars, BendAmountsOfNeighbouringBeatsStandApart)
{
    // gp/faulty.gp in the multitrack view, bar 38 of its two lead guitars: a bend up a whole tone, then held over
    // a tied note and two more notes, a bend from there up to one and a half tones (on the first track held a
    // whole tone over the tied note after it), and a last bend up a whole tone. Each amount reads on its own:
    // beside its neighbour at least 1 mm apart, or above or below it.
    struct Case {
        int track;
        std::vector<std::string> read;  // the amounts left to right
    };
    const Case cases[] = {
        {0, {"full", "full", "full", "full", "1 1/2", "full", "full"}},
        {1, {"full", "full", "full", "full", "1 1/2", "full"}},
    };
    for (const auto& [track, read] : cases) {
        SCOPED_TRACE("track " + std::to_string(track + 1));
        PaintedScore painted = printCorpusScore("gp/faulty.gp", track, true);
        paintAllPages(painted);
        const BarPlace place = trackBarPlace(*painted.page, track, 38);
        ASSERT_NE(place.row, nullptr);
        const double tabTop = place.row->tabTop;
        const QRectF above(place.left, tabTop - 80, place.right - place.left, 80);
        std::vector<std::pair<std::string, QRectF>> amounts;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Text && above.contains(record.bounds.topLeft()) &&
                (record.text == "full" || record.text == "1 1/2"))
                amounts.emplace_back(record.text.toStdString(), textBox(record));
        std::sort(amounts.begin(), amounts.end(),
                  [](const auto& a, const auto& b) { return a.second.left() < b.second.left(); });
        std::vector<std::string> texts;
        for (const auto& amount : amounts)
            texts.push_back(amount.first);
        EXPECT_EQ(texts, read);
        for (std::size_t i = 0; i < amounts.size(); ++i)
            for (std::size_t j = i + 1; j < amounts.size(); ++j) {
                const QRectF& a = amounts[i].second;
                const QRectF& b = amounts[j].second;
                if (a.bottom() <= b.top() || b.bottom() <= a.top())
                    continue;
                EXPECT_GE(std::max(b.left() - a.right(), a.left() - b.right()), 3.7795275590551185)
                    << '"' << amounts[i].first << "\" at x " << a.left() << " beside \"" << amounts[j].first << '"';
            }
    }
}

TEST(CorpusBars, LabelsOverTheTablatureStandAboveTheBendsOfTheirBeat)
{
    // Artificial harmonics bent from their fret: a bend up, a pre-bend released, bends held under a vibrato. Each
    // "A.H." over the tablature stands clear of the bend's curve, its arrow and its amount.
    struct Case {
        const char* file;
        int track;
        int bar;
    };
    const Case cases[] = {
        {"gp5/canon.gp5", 0, 52},  {"gp5/canon.gp5", 0, 56},  {"gp5/canon.gp5", 0, 93},
        {"gp5/canon.gp5", 0, 118}, {"gp/faulty.gp", 1, 19},   {"gp/faulty.gp", 1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " bar " + std::to_string(c.bar));
        const PaintedScore painted = paintCorpusScore(c.file, c.track);
        const BarPlace place = barPlace(*painted.page, c.bar);
        ASSERT_NE(place.row, nullptr);
        const LayoutRow& row = *place.row;
        const QRectF overTab(place.left, row.staffTop, place.right - place.left, row.tabTop - row.staffTop);
        // Under the notation staff and its notes: the labels over the tablature, not those over a tuplet's bracket.
        const double underNotes = row.staffTop + 8 * painted.page->staffSpace;
        const auto isLabel = [&](const PaintRecord& record) {
            return record.kind == PaintRecord::Text && record.text.contains(QStringLiteral(".H.")) &&
                   textBox(record).intersects(overTab) && textBox(record).bottom() > underNotes;
        };
        int labels = 0;
        for (const PaintRecord& record : painted.records) {
            if (!isLabel(record))
                continue;
            ++labels;
            const QRectF label = textBox(record);
            for (const auto& [box, what] : inkWithin(painted.records, label, isLabel))
                ADD_FAILURE() << '"' << record.text.toStdString() << "\" at x " << int(label.x()) << " meets " << what;
        }
        EXPECT_GT(labels, 0) << "no harmonic label over the tablature";
    }
}

TEST(CorpusBars, AVibratoLineOverTwoVoicesClearsBoth)
{
    // The voice track's bar 86: the second voice holds a whole note with vibrato while the first voice rests a
    // quarter, then sings an eighth, a dotted quarter and two eighths. The wavy line over the held note runs over
    // the first voice's rest, stems, flag and beam, not through them.
    for (const char* file : {"gpx/full-song.gpx", "gp5/full-song.gp5"}) {
        SCOPED_TRACE(file);
        const PaintedScore painted = paintCorpusScore(file, 0);
        const ScorePage& page = *painted.page;
        const BarPlace place = barPlace(page, 86);
        ASSERT_NE(place.row, nullptr);
        const double s = page.staffSpace;
        const QRectF wave = engraving::musicOutline(musicFamily(), QStringLiteral("Z"), 24).boundingRect();
        const QRectF bar(place.left, place.row->staffTop - 12 * s, place.right - place.left, 16 * s);
        const auto isWavy = [&](const PaintRecord& record) {
            return record.kind == PaintRecord::Path && std::abs(record.bounds.height() - wave.height()) < 0.05 &&
                   record.bounds.width() >= wave.width() - 0.05;
        };
        int lines = 0;
        for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, bar)) {
            if (!isWavy(record))
                continue;
            ++lines;
            for (const auto& [box, what] : inkWithin(painted.records, record.bounds, isWavy))
                ADD_FAILURE() << "the vibrato line at x " << int(record.bounds.x()) << " meets " << what;
        }
        EXPECT_EQ(lines, 1);
    }
}

}
}
