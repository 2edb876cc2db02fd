/*
 * Checks how credit texts are built and where they are placed on a page. Small song records go
 * through template expansion and the header-and-footer mask to become element texts, and those
 * texts become measured blocks stacked as a title block or spread over a footer. Positions are
 * compared with sums of the heights, gaps and widths of the neighbouring blocks, so a changed
 * spacing shows up where it is applied. Fonts and text layouts need a running GUI application,
 * which the fixture provides before each test.
 */
#include "view/credits_text.h"

#include "gui_test_main.h"
#include "model/defaults.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

using tesk::Json;
using namespace tesk::pageSetup;

namespace {

// Starts from the song of a blank score, so that the page setup with its templates and mask is
// present. The title is emptied first, so a field the caller doesn't name can't put a blank
// score's own title into an expected text.
Json song(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    Json result = tesk::editing::blankScore()["song"];
    result["title"] = "";
    for (const auto& [key, value] : fields)
        result[key] = value;
    return result;
}

class CreditsText : public ::testing::Test {
protected:
    // Runs before each test body, since Qt needs the application object before fonts are measured.
    void SetUp() override { tesk::testing::guiApplication(); }
};

TEST_F(CreditsText, TemplateExpansion)
{
    struct Case {
        const char* name;
        Json song;
        const char* text;
        int page;
        int pages;
        QString expected;
    };
    // A text vanishes when all the fields it names are empty, not when one of them is: "%title%
    // %subtitle%" with only a title gives "T", its trailing space trimmed. Page numbers count as
    // filled, and a text without placeholders is only trimmed. For the combined credit, "Ann" and
    // " ann " are one person, compared without case or outer blanks, and the first spelling is
    // shown.
    const Case cases[] = {
        {"field in text", song({{"title", "Song"}}), "%title% (live)", 1, 1, "Song (live)"},
        {"empty field makes the whole text vanish", song({}), "%title% (live)", 1, 1, ""},
        {"words by nobody", song({}), "Words by %words%", 1, 1, ""},
        {"placeholders in any case", song({{"artist", "Band"}}), "by %Artist%", 1, 1, "by Band"},
        {"page number and count", song({}), "Page %N%/%P%", 2, 3, "Page 2/3"},
        {"lower-case page number", song({}), "Page %n% of %p%", 2, 3, "Page 2 of 3"},
        {"combined credit of two people", song({{"words", "A"}, {"music", "B"}}), "By %WORDSMUSIC%", 1, 1, "By A / B"},
        {"combined credit with music only", song({{"music", "B"}}), "By %WORDSANDMUSIC%", 1, 1, "By B"},
        {"same person once", song({{"words", "Ann"}, {"music", " ann "}}), "By %wordsMusic%", 1, 1, "By Ann"},
        {"one of two fields empty keeps the text", song({{"title", "T"}}), "%title% %subtitle%", 1, 1, "T"},
        {"no placeholders: trimmed only", song({}), "  Hello  ", 1, 1, "Hello"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandTemplate(c.song, c.text, c.page, c.pages), c.expected) << c.name;
}

TEST_F(CreditsText, ElementTextsFollowTheMaskAndTheCombinedCredit)
{
    const Json sameSong = song({{"title", "T"}, {"artist", "R"}, {"words", "Ann"}, {"music", " ann "}});
    Json sameWithoutCombined = sameSong;
    // An element's number is its bit in the mask. 511 has the nine bits 0 to 8 set, so this
    // switches off the combined credit alone and must bring the separate credits back. Element 9
    // in the table below has no bit.
    sameWithoutCombined["pageSetup"]["headerAndFooter"] = 511 & ~(1 << WordsAndMusic);
    Json twoPeople = song({{"words", "A"}, {"music", "B"}});
    Json titleAndArtist = sameSong;
    titleAndArtist["pageSetup"]["headerAndFooter"] = 0b101;
    Json noMask = twoPeople;
    noMask["pageSetup"].erase("headerAndFooter");
    struct Case {
        const char* name;
        // A reference, so the records above must outlive the table; a temporary song would not do
        // here.
        const Json& song;
        int element;
        QString expected;
    };
    const Case cases[] = {
        {"same person: combined credit", sameSong, WordsAndMusic, "Words & Music by Ann"},
        {"same person: no separate words", sameSong, Words, ""},
        {"same person: no separate music", sameSong, Music, ""},
        {"combined credit switched off", sameWithoutCombined, WordsAndMusic, ""},
        {"combined credit switched off: words stand alone", sameWithoutCombined, Words, "Words by Ann"},
        {"two people: no combined credit", twoPeople, WordsAndMusic, ""},
        {"two people: words", twoPeople, Words, "Words by A"},
        {"two people: music", twoPeople, Music, "Music by B"},
        {"mask 0b101 shows the title", titleAndArtist, Title, "T"},
        {"mask 0b101 shows the artist", titleAndArtist, Artist, "R"},
        {"mask 0b101 hides the combined credit", titleAndArtist, WordsAndMusic, ""},
        {"no mask shows everything", noMask, Music, "Music by B"},
        {"element out of range", twoPeople, 9, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(elementText(c.song, c.element, 1, 1), c.expected) << c.name;
    EXPECT_EQ(elementText(twoPeople, PageNumber, 2, 5), "Page 2/5");
    EXPECT_TRUE(sameWordsAndMusic(sameSong));
    // Two blank names are equal after trimming but name nobody, so they don't count as the same
    // person.
    EXPECT_FALSE(sameWordsAndMusic(song({{"words", " "}, {"music", " "}})));
}

TEST_F(CreditsText, LineBreaksMakeLinesExceptInTheTitle)
{
    QFont font = tesk::fonts::roleFont(tesk::fonts::Role::Subtitle, false, false, subtitleSize);
    QString one = "Live";
    // A named string rather than a literal, because makeTextBlock empties the string it is given.
    // The block keeps the text with its "\r\n", which breaks one line and not two.
    QString two = "Live\r\nat home";
    const TextBlock single = makeTextBlock(Subtitle, one, font, Qt::AlignHCenter, 0, 0, 500, subtitleSize);
    const TextBlock twoLines = makeTextBlock(Subtitle, two, font, Qt::AlignHCenter, 0, 0, 500, subtitleSize);
    EXPECT_EQ(single.layout->lineCount(), 1);
    EXPECT_EQ(twoLines.layout->lineCount(), 2);
    EXPECT_DOUBLE_EQ(single.height, 1.1 * subtitleSize);
    EXPECT_DOUBLE_EQ(twoLines.height, 2 * single.height);
    EXPECT_EQ(twoLines.text, "Live\r\nat home");
    EXPECT_TRUE(two.isEmpty());

    QFont titleFont = tesk::fonts::roleFont(tesk::fonts::Role::Title, false, false, titleSize);
    // A title stays on one line, so its line break turns into a space. The width of 2000 leaves
    // room enough that no squeezing comes into it.
    QString title = "Two\nwords";
    const TextBlock titleBlock = makeTextBlock(Title, title, titleFont, Qt::AlignHCenter, 0, 0, 2000, titleSize);
    EXPECT_EQ(titleBlock.text, "Two words");
    EXPECT_EQ(titleBlock.layout->lineCount(), 1);

    QFont creditFont = tesk::fonts::roleFont(tesk::fonts::Role::Credits, false, false, creditsSize);
    QString credit = "Words by A";
    // Credit lines are set 1.06 times as high as the 1.1 times font size used for headings.
    EXPECT_DOUBLE_EQ(makeTextBlock(Words, credit, creditFont, Qt::AlignLeft, 0, 0, 300, creditsSize).height,
                     1.06 * 1.1 * creditsSize);
}

TEST_F(CreditsText, WideTitleIsSqueezedBeforeItShrinks)
{
    const QString text = "A rather long title for a song";
    const QFont base = tesk::fonts::roleFont(tesk::fonts::Role::Title, false, false, titleSize);
    const QSizeF measured = tesk::nativeText::measure(text, base.family(), false, false, titleSize, 100000);
    // The wider of the two measurements, the second with 2 units to spare, is what the title is
    // taken to need. The widths in the table are fractions of it, so the expected scales hold
    // whatever font is installed.
    const double natural = std::max(measured.width(), QFontMetricsF(base).horizontalAdvance(text) + 2);
    struct Case {
        const char* name;
        double width;
        double scale;
        int pixelSize;
    };
    // Squeezing stops at 0.8, and only then does the font shrink by what is left. At half the
    // natural width the scale is 0.8 and the size is multiplied by 0.5 / 0.8 = 0.625, rounded down
    // to whole pixels. At a width of 0.01 that would round to 0, so the size is held at 1.
    const Case cases[] = {
        {"fits", natural + 10, 1.0, base.pixelSize()},
        {"10 % too wide: squeezed only", natural * 0.9, 0.9, base.pixelSize()},
        {"twice too wide: squeezed to 0.8 and shrunk", natural * 0.5, 0.8, int(std::floor(titleSize * 0.5 / 0.8))},
        {"never below one pixel", 0.01, 0.8, 1},
    };
    for (const auto& c : cases) {
        // Fresh copies for each case, since makeTextBlock takes the text out of its argument and
        // may change the font.
        QString copy = text;
        QFont font = base;
        const TextBlock block = makeTextBlock(Title, copy, font, Qt::AlignHCenter, 0, 0, c.width, titleSize);
        EXPECT_NEAR(block.horizontalScale, c.scale, 1e-9) << c.name;
        EXPECT_EQ(block.font.pixelSize(), c.pixelSize) << c.name;
        EXPECT_EQ(block.layout->lineCount(), 1) << c.name;
    }
}

TEST_F(CreditsText, TitleBlockStacksHeadingsThenCredits)
{
    const Json full = song({{"title", "T"}, {"subtitle", "S"}, {"artist", "R"}, {"album", "L"}, {"words", "A"}, {"music", "B"}});
    const TitleBlock block = layoutTitleBlock(full, 40, 100, 700);
    ASSERT_EQ(block.blocks.size(), 6u);
    const TextBlock& title = block.blocks[0];
    const TextBlock& subtitle = block.blocks[1];
    const TextBlock& artist = block.blocks[2];
    const TextBlock& album = block.blocks[3];
    EXPECT_EQ(title.y, 100);
    EXPECT_DOUBLE_EQ(title.height, 1.1 * titleSize);
    EXPECT_DOUBLE_EQ(subtitle.y, title.y + title.height);
    // The subtitle follows the title directly; the artist and the album each stand a millimetre
    // below the heading before them.
    EXPECT_DOUBLE_EQ(artist.y, subtitle.y + subtitle.height + oneMillimetre);
    EXPECT_DOUBLE_EQ(album.y, artist.y + artist.height + oneMillimetre);
    for (const TextBlock* centred : {&title, &subtitle, &artist, &album}) {
        EXPECT_EQ(centred->alignment, int(Qt::AlignHCenter));
        EXPECT_EQ(centred->x, 40);
        EXPECT_EQ(centred->width, 700);
    }
    const TextBlock& words = block.blocks[4];
    const TextBlock& music = block.blocks[5];
    const double y0 = album.y + album.height + twoMillimetres;
    EXPECT_DOUBLE_EQ(words.y, y0);
    EXPECT_EQ(words.alignment, int(Qt::AlignLeft));
    // Words and music share one line in two equal columns 18 apart: (700 - 18) / 2 = 341 each,
    // words from 40 to 381 and music from 399 to 740. Both start at y0, so only one credit height
    // goes into the bottom.
    EXPECT_EQ(words.width, (700 - 18) / 2.0);
    EXPECT_EQ(music.alignment, int(Qt::AlignRight));
    EXPECT_EQ(music.x, 40 + 700 - (700 - 18) / 2.0);
    EXPECT_DOUBLE_EQ(block.bottom, y0 + words.height + threeMillimetres);

    // One person for both gives a single credit over the full width, set right as the music would
    // be.
    const TitleBlock combined = layoutTitleBlock(song({{"title", "T"}, {"words", "Ann"}, {"music", "ann"}}), 0, 0, 500);
    ASSERT_EQ(combined.blocks.size(), 2u);
    EXPECT_EQ(combined.blocks[1].element, WordsAndMusic);
    EXPECT_EQ(combined.blocks[1].alignment, int(Qt::AlignRight));
    EXPECT_EQ(combined.blocks[1].width, 500);

    const TitleBlock musicOnly = layoutTitleBlock(song({{"music", "B"}}), 0, 0, 500);
    ASSERT_EQ(musicOnly.blocks.size(), 1u);
    EXPECT_EQ(musicOnly.blocks[0].x, 0);
    EXPECT_EQ(musicOnly.blocks[0].width, 500);

    // The gaps before and after the credits belong to the credits: without any, the block ends
    // right under the title, and an empty song ends where it began, at 10.
    const TitleBlock noCredits = layoutTitleBlock(song({{"title", "T"}}), 0, 10, 500);
    EXPECT_DOUBLE_EQ(noCredits.bottom, 10 + 1.1 * titleSize);
    EXPECT_EQ(layoutTitleBlock(song({}), 0, 10, 500).bottom, 10);
}

TEST_F(CreditsText, FooterHoldsThePageNumberAndTheFirstPageCopyright)
{
    const Json withCopyright = song({{"copyright", "Me"}});
    const std::vector<TextBlock> first = layoutFooter(withCopyright, 0, 3, 30, 700, 1000);
    ASSERT_EQ(first.size(), 2u);
    const TextBlock& number = first[0];
    EXPECT_EQ(number.text, "Page 1/3");
    EXPECT_EQ(number.alignment, int(Qt::AlignRight));
    // The page number takes a fifth of the width at the right edge: 700 / 5 = 140, so it starts at
    // 590. The page index passed in counts from 0, the printed number from 1.
    EXPECT_DOUBLE_EQ(number.width, 140);
    EXPECT_DOUBLE_EQ(number.x, 30 + 700 - 140);
    EXPECT_EQ(number.y, 1000);
    const TextBlock& copyright = first[1];
    EXPECT_EQ(copyright.element, Copyright);
    EXPECT_EQ(copyright.layout->lineCount(), 2); // the template holds a line break
    EXPECT_DOUBLE_EQ(copyright.width, 700 - 280 - 12);
    EXPECT_DOUBLE_EQ(copyright.x, 30 + (700 - copyright.width) / 2);

    const std::vector<TextBlock> second = layoutFooter(withCopyright, 1, 3, 30, 700, 1000);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, "Page 2/3");

    Json noNumber = withCopyright;
    noNumber["pageSetup"]["headerAndFooter"] = 1 << Copyright;
    const std::vector<TextBlock> alone = layoutFooter(noNumber, 0, 1, 0, 300, 0);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_DOUBLE_EQ(alone[0].width, 288);
    EXPECT_TRUE(layoutFooter(song({}), 0, 1, 0, 300, 0).size() == 1u); // page number only: no copyright holder
}

}
