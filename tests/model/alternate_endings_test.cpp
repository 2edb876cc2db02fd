// The bars an alternate-ending bracket covers, and the ending a bar inserted among them joins.
#include "model/alternate_endings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tesk::RepeatMarks;

RepeatMarks plain()
{
    return {};
}

// The fields are the opening flag, the closing repeat, where -1 means none, and the ending mask,
// where 0 means no ending.
RepeatMarks opens()
{
    return {true, -1, 0};
}

// The mask has one bit per pass: 1 is the first ending, 2 the second, and 3 is played on both.
RepeatMarks ending(int mask, int close = -1)
{
    return {false, close, mask};
}

RepeatMarks closes()
{
    return {false, 1, 0};
}

// endingMasks returns one mask per bar and gives bars without a tick of their own the mask of the
// bracket reaching over them.
TEST(AlternateEndings, BracketsReachTheClosingRepeat)
{
    struct Case {
        const char* name;
        std::vector<RepeatMarks> bars;
        std::vector<int> masks;
    };
    const Case cases[] = {
        {"an ending spans plain bars up to the closing repeat", {plain(), ending(1), plain(), closes(), plain()},
         {0, 1, 1, 1, 0}},
        {"a bar opening a repeat stops the span", {plain(), ending(1), opens(), closes(), plain()}, {0, 1, 0, 0, 0}},
        {"the next ending stops the span", {plain(), ending(1), ending(2), plain(), plain()}, {0, 1, 2, 0, 0}},
        {"an ending with its own closing repeat covers its bar", {plain(), ending(3, 2), closes(), plain(), plain()},
         {0, 3, 0, 0, 0}},
        {"without a closing repeat the span is the bar alone", {plain(), plain(), plain(), ending(4), plain()},
         {0, 0, 0, 4, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::endingMasks(c.bars), c.masks) << c.name;
}

// A repeat opening on bar 5, a first ending over bars 8 and 9 (each ticked "1."), the repeat closing on bar 9 and
// a second ending on bar 10, as a guitarist writes a verse with two endings; positions are 0-based bar indices.
std::vector<RepeatMarks> verseWithTwoEndings()
{
    return {plain(), plain(), plain(), plain(), opens(),  plain(),
            plain(), ending(1), ending(1, 1), ending(2), plain()};
}

// The position is the index the new bar will take, so 8 puts it between bars 7 and 8, and 11
// appends it. It joins an ending only when the bars on both sides belong to the same one.
TEST(AlternateEndings, ABarInsertedInsideAnEndingJoinsIt)
{
    struct Case {
        const char* name;
        std::vector<RepeatMarks> bars;
        int position;
        int ending;
    };
    std::vector<RepeatMarks> firstBarOnly = verseWithTwoEndings();
    // Removes the tick from the closing bar, so only the bracket's reach from bar 7 still puts
    // that bar in the first ending.
    firstBarOnly[8] = closes();
    std::vector<RepeatMarks> bothEndings = verseWithTwoEndings();
    bothEndings[7] = ending(3);
    bothEndings[8] = ending(3, 1);
    std::vector<RepeatMarks> longLastEnding = verseWithTwoEndings();
    // No closing repeat follows here, so the equal ticks on bars 9 and 10 are what hold the ending
    // together.
    longLastEnding[10] = ending(2);
    std::vector<RepeatMarks> adjacent = verseWithTwoEndings();
    // Both neighbours of position 8 are in an ending, but with masks 1 and 2, so the new bar gets
    // 0.
    adjacent[8] = ending(2);
    std::vector<RepeatMarks> reopened = verseWithTwoEndings();
    // Bar 8 keeps mask 1, the same as bar 7; the opening repeat alone keeps the inserted bar out.
    reopened[8] = {true, 1, 1};
    const Case cases[] = {
        {"between the two bars of the first ending", verseWithTwoEndings(), 8, 1},
        {"before the first ending's first bar", verseWithTwoEndings(), 7, 0},
        {"after the bar that closes the repeat", verseWithTwoEndings(), 9, 0},
        {"after the second ending, which has no closing repeat", verseWithTwoEndings(), 10, 0},
        {"inside the repeated section", verseWithTwoEndings(), 6, 0},
        {"at the start of the score", verseWithTwoEndings(), 0, 0},
        {"at the end of the score", verseWithTwoEndings(), 11, 0},
        {"an ending ticked on its first bar only", firstBarOnly, 8, 1},
        {"an ending played on passes 1 and 2", bothEndings, 8, 3},
        {"inside a last ending ticked on two bars", longLastEnding, 10, 2},
        {"between two endings that follow each other", adjacent, 8, 0},
        {"before a bar that opens a repeat", reopened, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::insertedBarEnding(c.bars, c.position), c.ending) << c.name;
}

}
