/*
 * Checks the lists of song and page-setup field names against the default document, which must
 * hold a string under each listed key. It also pins the order of the lists, because header and
 * footer elements are chosen by bit position and labels are matched to fields by index.
 */
#include "model/song_fields.h"

#include "model/defaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tesk::editing::defaults;

std::vector<std::string> shownElements(int headerAndFooter)
{
    std::vector<std::string> shown;
    // Bit i stands for fields[i], so 0b101 picks entries 0 and 2, title and artist, and 511 has
    // the lowest nine bits set.
    for (std::size_t i = 0; i < tesk::pageSetup::fields.size(); ++i)
        if (headerAndFooter & (1 << i))
            shown.emplace_back(tesk::pageSetup::fields[i]);
    return shown;
}

TEST(SongFields, HeaderAndFooterMaskSelectsElementsByBit)
{
    EXPECT_EQ(shownElements(0b101), (std::vector<std::string>{"title", "artist"}));
    EXPECT_EQ(shownElements(511).size(), 9u);
    EXPECT_EQ(shownElements(1 << 8), (std::vector<std::string>{"pageNumber"}));
}

TEST(SongFields, EveryListedKeyExistsInTheDefaults)
{
    for (const auto field : tesk::pageSetup::fields)
        EXPECT_TRUE(defaults().at("PageSetup").at(std::string(field)).is_string()) << field;
    for (const auto field : tesk::information::fields)
        EXPECT_TRUE(defaults().at("Song").at(std::string(field)).is_string()) << field;
    for (const auto field : tesk::information::defaultFields)
        EXPECT_TRUE(defaults().at("Song").at(std::string(field)).is_string()) << field;
}

TEST(SongFields, InformationLabelsMatchTheirFields)
{
    for (std::size_t i = 0; i < tesk::information::fields.size(); ++i) {
        std::string label(tesk::information::fields[i]);
        // Raises the first letter by ASCII arithmetic, which needs each field name to begin with a
        // lowercase letter.
        label[0] = static_cast<char>(label[0] - 'a' + 'A');
        EXPECT_EQ(tesk::information::labels[i], label);
    }
    EXPECT_EQ(tesk::information::defaultFields.front(), "artist");
    EXPECT_EQ(tesk::information::defaultFields.back(), "instructions");
}

}
