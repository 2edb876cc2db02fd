#include <gtest/gtest.h>

#include "model/note_pitch.h"

namespace {

// A natural harmonic sounds the overtone whose node the finger touches; a tapped one the overtone of the stopped
// string at the tapped distance. The pitches are the overtone series over open E (64) and over fret 5 (69).
TEST(NotePitch, AHarmonicSoundsTheOvertoneOfTheNodeTouched)
{
    tesk::Track guitar;
    guitar.tuning = {64, 59, 55, 50, 45, 40};
    guitar.stringCount = 6;
    const struct {
        const char* name;
        int type;
        std::int64_t fret;
        int tappedFret;
        std::int64_t pitch;
    } cases[] = {
        {"natural at fret 12: the octave", 1, 12, 0, 76},
        {"natural at fret 7: the twelfth", 1, 7, 0, 83},
        {"natural at fret 19: the twelfth again", 1, 19, 0, 83},
        {"natural at fret 5: two octaves", 1, 5, 0, 88},
        {"natural at fret 24: two octaves again", 1, 24, 0, 88},
        {"natural at fret 4: two octaves and a third", 1, 4, 0, 92},
        {"natural at fret 9: the same third", 1, 9, 0, 92},
        {"tapped 12 frets above fret 5", 3, 5, 17, 81},
        {"tapped 24 frets above fret 0", 3, 0, 24, 88},
    };
    for (const auto& c : cases) {
        tesk::Note note;
        note.string = 1;
        note.fret = c.fret;
        note.harmonicType = c.type;
        note.harmonicFret = c.tappedFret;
        EXPECT_EQ(tesk::notePitch(guitar, note), c.pitch) << c.name;
    }
}

}
