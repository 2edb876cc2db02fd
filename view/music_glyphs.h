#pragma once
// The code points of the music font "Tesk.ttf": which character plays which role, and the size it is drawn at.
#include <array>
#include <string_view>

namespace tesk::engraving {

// Sizes in layout units per em.
inline constexpr double headSize = 30.236221313476563;
inline constexpr double restSize = 27.21259880065918;
inline constexpr double timeSignatureSize = 23.622047424316406;
inline constexpr double tabLabelSize = 11.149606704711914;
inline constexpr double accentSize = 40.0;
inline constexpr double clefSize = 24.377952575683594;
inline constexpr double tabClefFullSize = 15.118110656738281;
inline constexpr double noteAccidentalSize = 22.5;
inline constexpr double graceAccidentalSize = 16.0;
inline constexpr double keySignatureSize = 24.56692886352539;
inline constexpr double flagSize = 24.56692886352539;
inline constexpr double graceFlagSize = 13.511810874938966;
inline constexpr double tremoloSize = 32.0;
inline constexpr double pickStrokeSize = 40.0;
inline constexpr double wahSize = 16.0;
inline constexpr double lineSignSize = 24.0;
inline constexpr double wideVibratoSize = 40.0;
inline constexpr double stringNumberSize = 45.35433006286621;
inline constexpr double tempoNoteSize = 15.118110656738281;

// Spare code points holding the angle brackets of natural harmonics in tablature labels.
inline constexpr char16_t tabHarmonicOpen = 0x5B;
inline constexpr char16_t tabHarmonicClose = 0x5D;

struct GlyphRole {
    char16_t first;  // first code point of the role
    char16_t last;   // last code point, equal to first for a single glyph
    double size;
    std::string_view label;
};

// Every role the score view draws, in the order of the font's table.
inline constexpr std::array<GlyphRole, 41> glyphRoles{{
    {0x3D, 0x3D, headSize, "whole head"},
    {0x41, 0x41, headSize, "half head"},
    {0x42, 0x42, headSize, "filled head"},
    {0x43, 0x43, headSize, "dead head"},
    {0x5E, 0x5E, headSize, "drum cross"},
    {0x61, 0x61, headSize, "open hi-hat"},
    {0x55, 0x55, headSize, "crash"},
    {0x56, 0x56, headSize, "ride"},
    {0x60, 0x60, headSize, "China"},
    {0x50, 0x54, restSize, "rests 4-64"},
    {0x30, 0x39, timeSignatureSize, "time digits"},
    {0x21, 0x2A, tabLabelSize, "tab digits"},
    {0x2B, 0x2B, tabLabelSize, "tab x"},
    {0x2C, 0x2D, tabLabelSize, "tab ( )"},
    {tabHarmonicOpen, tabHarmonicOpen, tabLabelSize, "tab <"},
    {tabHarmonicClose, tabHarmonicClose, tabLabelSize, "tab >"},
    {0x3E, 0x3E, accentSize, "accent"},
    {0x7F, 0x7F, accentSize, "heavy accent"},
    {0x3A, 0x3A, clefSize, "treble clef"},
    {0x3B, 0x3B, clefSize, "bass clef"},
    {0x63, 0x63, tabClefFullSize, "TAB clef"},
    {0x44, 0x46, keySignatureSize, "sharp flat natural"},
    {0x48, 0x4B, flagSize, "flags up"},
    {0x4C, 0x4F, flagSize, "flags down"},
    {0x59, 0x59, tremoloSize, "tremolo 1"},
    {0x57, 0x58, tremoloSize, "tremolo 3 2"},
    {0x3C, 0x3C, pickStrokeSize, "pick up"},
    {0x7C, 0x7C, pickStrokeSize, "pick down"},
    {0x2F, 0x2F, wahSize, "wah open"},
    {0x64, 0x65, lineSignSize, "triplet feel"},
    {0x66, 0x67, lineSignSize, "triplet feel off"},
    {0x5A, 0x5A, lineSignSize, "wavy line"},
    {0x5C, 0x5C, lineSignSize, "trill"},
    {0x75, 0x75, lineSignSize, "8va"},
    {0x77, 0x77, lineSignSize, "15ma"},
    {0x76, 0x76, lineSignSize, "8vb"},
    {0x78, 0x78, lineSignSize, "15mb"},
    {0x3F, 0x3F, lineSignSize, "bend up"},
    {0x40, 0x40, lineSignSize, "bend down"},
    {0x6E, 0x74, stringNumberSize, "strings 1-7"},
    {0x68, 0x68, tempoNoteSize, "tempo note"},
}};

}
