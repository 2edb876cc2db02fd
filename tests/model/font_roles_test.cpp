/*
 * Checks the factory font set against the table of role descriptions, and checks that customized
 * answers true for a role whose entry in the active set was changed and false for the others. The
 * tests write to the global active set and customized reads it, so the fixture puts the factory
 * set back after each test.
 */
#include "model/font_roles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tesk::fonts::FontSet;
using tesk::fonts::Role;

// Puts a changed set in place for one test and the factory set back afterwards.
class FontRoles : public ::testing::Test {
protected:
    void TearDown() override { tesk::fonts::active = tesk::fonts::factoryFontSet(); }
};

TEST_F(FontRoles, FactorySetFollowsTheDescriptions)
{
    const FontSet factory = tesk::fonts::factoryFontSet();
    for (int i = 0; i < tesk::fonts::roleCount; ++i) {
        SCOPED_TRACE(tesk::fonts::descriptions[i].key);
        const auto& choice = factory[static_cast<Role>(i)];
        EXPECT_TRUE(choice.family.isEmpty());
        EXPECT_EQ(choice.size, 0);
        EXPECT_FALSE(choice.color.isValid());
        EXPECT_EQ(choice.bold, tesk::fonts::descriptions[i].bold);
        EXPECT_EQ(choice.italic, tesk::fonts::descriptions[i].italic);
    }
    // Fixed values beside the loop: it only compares the set with the table, so a wrong number
    // present in both would pass it.
    EXPECT_EQ(factory[Role::Markers].bold, 1);
    EXPECT_EQ(factory[Role::ScoreText].bold, -1);
    EXPECT_EQ(factory[Role::ScoreText].italic, -1);
    EXPECT_EQ(tesk::fonts::descriptions[2].label, "Artist and album");
    EXPECT_EQ(tesk::fonts::descriptions[5].key, "BeatText");
    EXPECT_EQ(tesk::fonts::descriptions[7].label, "Other Score Text");
}

TEST_F(FontRoles, FactoryValuesAreNotCustomized)
{
    // The bound is inclusive: the value one past the last described role is asked about too, and
    // must answer false like the others.
    for (int i = 0; i <= tesk::fonts::roleCount; ++i)
        EXPECT_FALSE(tesk::fonts::customized(static_cast<Role>(i))) << "role " << i;
}

TEST_F(FontRoles, AnyChangedMemberCustomizesOnlyItsRole)
{
    const struct {
        const char* name;
        Role role;
        std::function<void(tesk::fonts::FontChoice&)> change;
    } cases[] = {
        {"markers no longer bold", Role::Markers, [](auto& c) { c.bold = 0; }},
        {"lyrics colour", Role::Lyrics, [](auto& c) { c.color = QColor(10, 20, 30); }},
        {"title family", Role::Title, [](auto& c) { c.family = QStringLiteral("Liberation Sans"); }},
        {"credits size", Role::Credits, [](auto& c) { c.size = 12; }},
        {"score text italic", Role::ScoreText, [](auto& c) { c.italic = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown runs only after the whole test, so each case starts over here. Otherwise
        // Markers, changed by the first case, would still count as customized in the Lyrics case.
        tesk::fonts::active = tesk::fonts::factoryFontSet();
        c.change(tesk::fonts::active[c.role]);
        for (int i = 0; i <= tesk::fonts::roleCount; ++i)
            EXPECT_EQ(tesk::fonts::customized(static_cast<Role>(i)), static_cast<Role>(i) == c.role) << "role " << i;
    }
}

TEST_F(FontRoles, FamilyIsComparedAsAnExactString)
{
    tesk::fonts::active[Role::Title].family = QStringLiteral("times new roman");
    EXPECT_TRUE(tesk::fonts::customized(Role::Title));
}

}
