// The status panel that keeps the open score's notes readable: how it counts the notes of its opening and of its
// last save, and the title of the box that lists them.
#include <gtest/gtest.h>

#include "window/status/import_notices.h"

namespace {

TEST(ImportNoticesPanel, CountsTheNotesOfOpeningAndSaving)
{
    const struct {
        qsizetype opening;
        qsizetype saving;
        const char* panel;
        const char* title;
    } cases[] = {
        {1, 0, "1 note on opening", "Notes on opening"},
        {3, 0, "3 notes on opening", "Notes on opening"},
        {0, 1, "1 note on saving", "Notes on saving"},
        {0, 12, "12 notes on saving", "Notes on saving"},
        {1, 1, "1 note on opening, 1 on saving", "Notes on opening and saving"},
        {2, 12, "2 notes on opening, 12 on saving", "Notes on opening and saving"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tesk::importNotices::panelText(c.opening, c.saving), QString::fromUtf8(c.panel)) << c.panel;
        EXPECT_EQ(tesk::importNotices::listTitle(c.opening, c.saving), QString::fromUtf8(c.title)) << c.panel;
    }
}

}
