// Real corpus parts read off the printed page as a musician reads them: every note head on the staff place of the
// pitch its part is written at (a piano, a voice or a violin at its sound, a guitar an octave above it, an
// instrument in another key in that key), with the accidentals a reader needs and the part's key signature.
#include "painted_score.h"

#include "view/accidental_signs.h"
#include "view/bar_signs.h"
#include "view/music_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

constexpr int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;
constexpr int none = 9;  // no accidental drawn before the head

int step(int octave, int letter) { return 7 * octave + letter; }

// A head as read off the page: its staff step (E4, the bottom line of the treble staff, is step 30) and the
// accidental drawn before it (-2 double flat, -1 flat, 0 natural, 1 sharp, or none).
struct Read {
    int step;
    int sign;
    bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read)
{
    return out << "{step " << read.step << ", sign " << read.sign << "}";
}

bool sameSize(const QRectF& a, const QRectF& b)
{
    return std::abs(a.width() - b.width()) < 0.05 && std::abs(a.height() - b.height()) < 0.05;
}

// The heads painted in bar `bar` (1-based) of the shown track, left to right and top to bottom, each with the sign
// drawn just before it.
std::vector<Read> readBar(PaintedScore& painted, int bar)
{
    ScorePage& page = *painted.page;
    const BarPlace place = barPlace(page, bar);
    EXPECT_NE(place.row, nullptr) << "bar " << bar << " is not laid out";
    if (place.row == nullptr)
        return {};
    const double s = page.staffSpace;
    const double top = place.row->staffTop;
    std::vector<QRectF> headShapes;
    for (const int code : {'B', 'A', '='})
        headShapes.push_back(page.noteheadGlyph(code, false, code == 'B' ? 4 : code == 'A' ? 2 : 1).box);
    const QRectF area(place.left, top - 8 * s, place.right - place.left, 20 * s);
    // A head's shape is drawn with its origin on its note's staff place.
    struct Head {
        QRectF box;
        double y;  // the staff place's height below the top line
    };
    std::vector<Head> found;
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, area))
        for (const QRectF& shape : headShapes)
            if (sameSize(record.bounds, shape) && area.contains(record.bounds.center())) {
                found.push_back({record.bounds, record.bounds.top() - shape.top() - top});
                break;
            }
    std::stable_sort(found.begin(), found.end(), [](const Head& a, const Head& b) {
        return std::abs(a.box.left() - b.box.left()) > 1 ? a.box.left() < b.box.left() : a.y < b.y;
    });
    struct Sign {
        int alteration;
        QRectF shape;
    };
    std::vector<Sign> signs;
    for (const int alteration : {-2, -1, 0, 1, 2})
        signs.push_back({alteration, engraving::accidentalOutline(page.musicFontFamily, alteration,
                                                                  engraving::noteAccidentalSize).boundingRect()});
    std::vector<Read> read;
    for (const Head& head : found) {
        int sign = none;
        for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, area)) {
            const bool before = record.bounds.right() < head.box.left() && record.bounds.right() > head.box.left() - 12;
            const double centre = top + head.y;
            if (!before || centre < record.bounds.top() || centre > record.bounds.bottom())
                continue;
            for (const Sign& candidate : signs)
                if (sameSize(record.bounds, candidate.shape))
                    sign = candidate.alteration;
        }
        read.push_back({int(std::lround(38 - 2 * head.y / s)), sign});
    }
    return read;
}

// Whether the first line opens with the key signature of `key` fifths (nothing drawn for C major).
bool opensWithKeySignature(PaintedScore& painted, int key)
{
    ScorePage& page = *painted.page;
    const BarPlace first = barPlace(page, 1);
    if (first.row == nullptr)
        return false;
    const double s = page.staffSpace;
    const QRectF area(first.left, first.row->staffTop - 4 * s, 40, 12 * s);
    const QRectF wanted = engraving::keySignaturePath(page.musicFontFamily, 0, key, false).boundingRect();
    for (const int other : {-7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7}) {
        const QRectF shape = engraving::keySignaturePath(page.musicFontFamily, 0, other, false).boundingRect();
        for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, area))
            if (sameSize(record.bounds, shape) && other != key)
                return false;
    }
    if (key == 0)
        return true;
    for (const PaintRecord& record : recordsWithin(painted.records, PaintRecord::Path, area))
        if (sameSize(record.bounds, wanted))
            return true;
    return false;
}

struct Part {
    const char* name;
    const char* file;
    int track;
    int key;  // the written key signature, in fifths
    int bar;  // 1-based
    std::vector<Read> heads;
};

class WrittenPitchPages : public ::testing::TestWithParam<Part> {};

TEST_P(WrittenPitchPages, NotesStandWhereThePartIsWritten)
{
    const Part& part = GetParam();
    PaintedScore painted = paintCorpusScore(part.file, part.track);
    EXPECT_TRUE(opensWithKeySignature(painted, part.key)) << "key signature of " << part.key;
    EXPECT_EQ(readBar(painted, part.bar), part.heads);
}

const Part parts[] = {
    // Für Elise, on an electric piano written at its sound: E5 in the top space, D sharp on the top line but one.
    {"FurEliseOpening", "gp/grand-staff.gp", 0, 0, 1, {{step(5, E), none}, {step(5, D), 1}}},
    {"FurEliseSecondBar", "gp/grand-staff.gp", 0, 0, 2,
     {{step(5, E), none}, {step(5, D), 1}, {step(5, E), none}, {step(4, B), none}, {step(5, D), 0}, {step(5, C), none}}},
    // A voice at its sound: F sharp 4 in the bottom space, then G4 on the second line.
    {"VoiceAtItsSound", "gp/page-layout.gp", 0, 0, 1, {{step(4, F), 1}, {step(4, G), none}}},
    // A violin at its sound: D sharp 4 three times, hanging under the bottom line, the sharp written once.
    {"ViolinAtItsSound", "gp/dead-slap.gp", 1, 0, 1, {{step(4, D), 1}, {step(4, D), none}, {step(4, D), none}}},
    // A guitar an octave above its sound, as before, and in drop C (five strings a whole step down) read as in
    // standard tuning: the power chord D3 over G2, fret 7 on the two lowest strings, is written E4 over A3.
    {"GuitarAnOctaveAboveItsSound", "gp/page-layout.gp", 3, 0, 1,
     {{step(4, E), none}, {step(3, A), none}, {step(4, E), none}, {step(3, A), none}}},
    // An instrument in E, whose sound lies a major third above its written notes: concert C4 C#4 D4 D#4 in
    // C major are written A-flat3 A3 B-flat3 B3 in A-flat major, four flats, with naturals on A and B.
    {"InstrumentInEWrittenAThirdLower", "gp/e.gp", 0, -4, 1,
     {{step(3, A), none}, {step(3, A), 0}, {step(3, B), none}, {step(3, B), 0}}},
    // An instrument in D, a major second above its written notes: in B-flat major (two flats) it reads A-flat
    // major (four flats), and concert C4 D-flat4 D4 E-flat4 are written B-flat3 C-flat4 C4 D-flat4.
    {"InstrumentInDWrittenASecondLower", "gp/transposition-tonality-bb.gp", 2, -4, 1,
     {{step(3, B), none}, {step(4, C), -1}, {step(4, C), 0}, {step(4, D), none}}},
    // A version 6 band score in F major (one flat). The singer opens at her sound after a rest: G4 G4 D4, then E
    // flat 4 with its flat, which the key does not give.
    {"Version6VoiceAtItsSound", "gpx/full-song.gpx", 0, -1, 6,
     {{step(4, G), none}, {step(4, G), none}, {step(4, D), none}, {step(4, E), -1}}},
    // Its soprano saxophone in B flat is written a major second above its sound, in G major (one sharp): concert
    // E flat 4, D4, B flat 3, G3 are written F natural 4 (against the key's F sharp), E4, C4, A3.
    {"Version6SopranoSaxInBFlat", "gpx/full-song.gpx", 1, 1, 5,
     {{step(4, F), 0}, {step(4, E), none}, {step(4, C), none}, {step(3, A), none}}},
    // Its piano at its sound, under an 8va line: C6, E flat 5, G5 and C5 sound, so C5, E flat 4 with its flat, G4
    // and C4 are written.
    {"Version6PianoAtItsSoundUnderAnOctaveLine", "gpx/full-song.gpx", 5, -1, 38,
     {{step(5, C), none}, {step(4, E), -1}, {step(4, G), none}, {step(4, C), none}}},
};

INSTANTIATE_TEST_SUITE_P(Corpus, WrittenPitchPages, ::testing::ValuesIn(parts),
                         [](const ::testing::TestParamInfo<Part>& info) { return std::string(info.param.name); });

}
}
