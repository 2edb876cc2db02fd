/*
 * Checks the order in which expandRepeats() plays the bars of a song. Small helpers each return
 * the signs of one bar, a case strings such bars together, and barsOf() copies them into measures.
 * The result is a list of zero-based bar indices, compared as a whole, so a bar too many, too few
 * or misplaced fails the case. A second test uses long songs with at most one closing sign to find
 * where the expansion refuses to go on.
 */
#include "model/repeat_expansion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One bar's repeat and direction signs; every other field of the compiled record is irrelevant here.
struct Signs {
    bool open = false;
    // Counts the returns, not the passes: 1 plays the section twice and 2 three times. -1 means
    // the bar has no closing sign.
    int close = -1;
    // A bit mask of the passes that play this ending, with the lowest bit for the first pass: 3 is
    // passes one and two, 4 is the third alone. 0 marks no ending.
    int alternative = 0;
    // The name that makes this bar a place to jump to or stop at, such as "Segno", "Coda" or
    // "Fine".
    std::string direction;
    // The instruction that leaves from this bar, such as "Da Capo al Coda". It is separate from
    // direction because one bar may hold both.
    std::string fromDirection;
};

std::vector<tesk::Measure> barsOf(const std::vector<Signs>& signs)
{
    std::vector<tesk::Measure> measures(signs.size());
    for (std::size_t i = 0; i < signs.size(); ++i) {
        measures[i].isRepeatOpen = signs[i].open;
        measures[i].repeatClose = signs[i].close;
        measures[i].repeatAlternative = signs[i].alternative;
        measures[i].direction = signs[i].direction;
        measures[i].fromDirection = signs[i].fromDirection;
    }
    return measures;
}

Signs plain()
{
    return {};
}

Signs opens()
{
    Signs signs;
    signs.open = true;
    return signs;
}

// The second argument is an ending mask, for an ending that itself turns back.
Signs closes(int repeats, int alternative = 0)
{
    Signs signs;
    signs.close = repeats;
    signs.alternative = alternative;
    return signs;
}

Signs ending(int mask)
{
    Signs signs;
    signs.alternative = mask;
    return signs;
}

Signs target(const char* name)
{
    Signs signs;
    signs.direction = name;
    return signs;
}

Signs jump(const char* instruction)
{
    Signs signs;
    signs.fromDirection = instruction;
    return signs;
}

struct ExpansionCase {
    const char* name;
    std::vector<Signs> bars;
    std::vector<int> order;
};

TEST(RepeatExpansion, PlayedOrderFollowsRepeatsEndingsAndJumps)
{
    Signs openAndClose = opens();
    openAndClose.close = 1;
    // The first 1 is one return, the second the mask of the first pass.
    Signs firstEndingClose = closes(1, 1);
    Signs segnoWithJump = target("Segno");
    // This bar is its own jump target. The expected order 0, 0, 1 shows the jump firing once and
    // the second pass going on to the Fine.
    segnoWithJump.fromDirection = "Da Segno al Fine";
    // In the case with masks 0b0101 and 0b1010, three returns make four passes. Passes one and
    // three play bar 3, which turns back before bar 4; passes two and four skip bar 3 and play
    // bars 4 and 5. In the last case the mask 255 covers eight passes, so the ninth skips bar 1
    // and goes on to bar 2.
    const ExpansionCase cases[] = {
        {"no bars", {}, {}},
        {"no signs", {plain(), plain(), plain(), plain()}, {0, 1, 2, 3}},
        {"simple repeat", {plain(), opens(), closes(1), plain()}, {0, 1, 2, 1, 2, 3}},
        {"close without open repeats from the start", {plain(), closes(2), plain()}, {0, 1, 0, 1, 0, 1, 2}},
        {"second close without open repeats from after the first", {plain(), closes(1), plain(), closes(1)},
            {0, 1, 0, 1, 2, 3, 2, 3}},
        {"one bar opens and closes", {plain(), openAndClose, plain()}, {0, 1, 1, 2}},
        {"nested repeats", {opens(), opens(), closes(1), closes(1)}, {0, 1, 2, 1, 2, 3, 0, 1, 2, 1, 2, 3}},
        {"first and second endings", {opens(), firstEndingClose, ending(2)}, {0, 1, 0, 2}},
        {"first ending of two bars, only the first marked", {opens(), ending(1), closes(1), ending(2)},
            {0, 1, 2, 0, 3}},
        {"three passes with a shared ending", {opens(), closes(2, 3), ending(4)}, {0, 1, 0, 1, 0, 2}},
        {"da segno al fine", {plain(), target("Segno"), target("Fine"), jump("Da Segno al Fine")},
            {0, 1, 2, 3, 1, 2}},
        {"fine without a jump before it is passed", {plain(), target("Fine"), plain()}, {0, 1, 2}},
        {"da capo al coda skips to the coda on the second time",
            {plain(), jump("Da Coda"), jump("Da Capo al Coda"), target("Coda"), plain()}, {0, 1, 2, 0, 1, 3, 4}},
        {"da capo al double coda",
            {jump("Da Double Coda"), jump("Da Capo al Double Coda"), target("Coda"), target("Double Coda")},
            {0, 1, 0, 3}},
        {"da coda after a jump to another coda does not fire",
            {jump("Da Double Coda"), jump("Da Capo al Coda"), target("Double Coda")}, {0, 1, 0, 1, 2}},
        {"da capo after endings plays the last pass's ending", {opens(), firstEndingClose, ending(2), jump("Da Capo")},
            {0, 1, 0, 2, 3, 0, 2, 3}},
        {"da segno without a segno does not jump", {plain(), jump("Da Segno"), plain()}, {0, 1, 2}},
        {"da segno segno goes to the segno segno",
            {target("Segno"), target("Segno Segno"), jump("Da Segno Segno")}, {0, 1, 2, 1, 2}},
        {"the last bar with a target name counts", {target("Segno"), target("Segno"), jump("Da Segno")},
            {0, 1, 2, 1, 2}},
        {"da capo on the last bar plays the song twice", {plain(), plain(), jump("Da Capo")}, {0, 1, 2, 0, 1, 2}},
        {"a jump from its own target fires once", {segnoWithJump, target("Fine")}, {0, 0, 1}},
        {"unknown instruction is ignored", {plain(), jump("Da Nowhere"), plain()}, {0, 1, 2}},
        {"endings with a bar between them: each bar once per pass that reaches it",
            {opens(), plain(), plain(), closes(3, 0b0101), plain(), closes(3, 0b1010)},
            {0, 1, 2, 3, 0, 1, 2, 4, 5, 0, 1, 2, 3, 0, 1, 2, 4, 5}},
        {"first and second endings both repeat, the third goes on", {opens(), closes(2, 1), closes(2, 2), ending(4)},
            {0, 1, 0, 2, 0, 3}},
        {"ninth pass matches no ending", {opens(), closes(8, 255), plain()}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::expandRepeats(barsOf(c.bars)), c.order) << c.name;
}

TEST(RepeatExpansion, PlaybackLengthIsBounded)
{
    struct Case {
        const char* name;
        std::size_t bars;
        int repeats;
        bool refused;
    };
    // The check runs at the start of each step, so an order may reach 100,000 bars when the walk ends there.
    const Case cases[] = {
        {"99,840 played bars", 390, 255, false},
        {"1,000 bars repeated 255 times", 1000, 255, true},
        {"100,000 bars once", 100000, -1, false},
        {"100,001 bars once", 100001, -1, true},
    };
    for (const auto& c : cases) {
        std::vector<tesk::Measure> measures(c.bars);
        // With no opening sign, a close on the last bar repeats the whole song, so 255 returns
        // play it 256 times: 390 * 256 = 99,840 stays within the limit, and 1000 * 256 = 256,000
        // doesn't. back() needs at least one bar.
        measures.back().repeatClose = c.repeats;
        if (c.refused) {
            try {
                tesk::expandRepeats(measures);
                // Reached only when the call returns normally, since a throw goes straight to the
                // handler.
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Repeat expansion exceeds the supported playback length.") << c.name;
            }
        } else {
            // A close of -1 gives 0 here and falls back to one pass, so 100,000 unrepeated bars
            // are expected once.
            EXPECT_EQ(tesk::expandRepeats(measures).size(), c.bars * static_cast<std::size_t>(c.repeats + 1 > 0 ? c.repeats + 1 : 1)) << c.name;
        }
    }
}

}
