// Real pages where the marks of one kind along a row zig-zagged though they could stand on one line, where a mark stood
// so close beside another text that the two read as one, where a text that could not stand beside the one before it
// lifted its whole line or read as one with it, where the words of a lyric line typed as beat texts stood over their
// line though a word space or more after the word before them, and where a long-named tempo change on the Horizontal
// Screen line ran into the section marker of the bar after it.
#include "page_ink.h"
#include "painted_score.h"

#include "formats/gp/gp5_encoder.h"
#include "model/score.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tesk::testing {
namespace {

struct View {
    std::shared_ptr<const Score> score;
    std::unique_ptr<ScorePage> page;
};

View laidOut(std::shared_ptr<const Score> score, int track, bool hideNotation, bool hideTab,
             ScreenLayout layout = ScreenLayout::Page)
{
    View view{std::move(score), nullptr};
    view.page = windowPage(view.score, track, hideNotation, hideTab, layout);
    return view;
}

View corpusView(const char* file, int track, bool hideNotation, bool hideTab, bool multitrack = false)
{
    View view{std::make_shared<const Score>(gp::readFile(corpusFolder() + "/" + file)), nullptr};
    view.page = windowPage(view.score, track, hideNotation, hideTab, ScreenLayout::Page, multitrack);
    return view;
}

std::vector<PaintRecord> painted(ScorePage& page, const QRectF& area)
{
    RecordingPaintDevice device(4000, 4000);
    {
        QPainter painter(&device);
        page.paintScore(painter, area);
    }
    return std::move(device.records());
}

// The texts drawn over the top staff of bars [first, last] (1-based), their spaces simplified, with their boxes and
// baselines.
struct BandText {
    QString text;
    QRectF box;
    double baseline = 0;
};

std::vector<BandText> bandTexts(ScorePage& page, int first, int last)
{
    const BarPlace from = barPlace(page, first);
    const BarPlace to = barPlace(page, last);
    EXPECT_NE(from.row, nullptr);
    EXPECT_EQ(from.row, to.row) << "bars " << first << " to " << last << " stand on one row";
    if (from.row == nullptr || from.row != to.row)
        return {};
    const LayoutRow& row = *from.row;
    // The marks of a row's last bar may reach past its end.
    const double right = barPlace(page, last + 1).row == &row ? to.right : std::numeric_limits<double>::infinity();
    std::vector<BandText> texts;
    for (const PaintRecord& record : painted(page, page.pages.at(page.pagedLayout ? row.page : 0)))
        if (record.kind == PaintRecord::Text && !record.text.trimmed().isEmpty() &&
            record.font.family() != page.musicFontFamily && record.bounds.y() > row.top &&
            record.bounds.y() < row.staffTop && record.bounds.x() >= from.left - 20 && record.bounds.x() < right)
            texts.push_back({record.text.simplified(), tightTextBox(record), record.bounds.y()});
    return texts;
}

// Whether two texts stand on one line (sharing some height) closer than a word space: then they read as one.
bool readAsOne(const QRectF& a, const QRectF& b, double& apart)
{
    const bool oneLine = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > 0;
    apart = std::max(a.left() - b.right(), b.left() - a.right());
    return oneLine && apart < 8;
}

// The heights the given texts stand at, wherever they stand, each height once, rounded to a tenth.
std::vector<double> baselinesOf(const std::vector<BandText>& texts, const std::vector<QString>& wanted)
{
    std::vector<double> baselines;
    for (const QString& text : wanted) {
        int found = 0;
        for (const BandText& t : texts)
            if (t.text == text) {
                ++found;
                baselines.push_back(std::round(t.baseline * 10) / 10);
            }
        EXPECT_GT(found, 0) << "no " << text.toStdString();
    }
    std::sort(baselines.begin(), baselines.end());
    baselines.erase(std::unique(baselines.begin(), baselines.end()), baselines.end());
    return baselines;
}

TEST(MarkLinesPages, MarksOfOneKindAlongARowStandOnOneLineWhereTheirInkLetsThem)
{
    struct Case {
        const char* name;
        const char* file;
        int track;
        bool hideNotation;
        bool hideTab;
        int first, last;                 // the bars
        std::vector<QString> level;      // texts standing on one line
    };
    const Case cases[] = {
        // Over bars 141 to 147 the staff carries nothing above its lines: the five tempo marks there stood at two
        // heights, the last with the marks over the high chords of bars 148 to 150, which hold those up together,
        // and whose last stood apart.
        {"canon.gp5, third track: the tempo marks over the empty bars", "gp5/canon.gp5", 2, false, false, 141, 147,
         {"= 100", "= 99", "= 98", "= 101"}},
        {"canon.gp5, third track: the tempo marks over the high chords", "gp5/canon.gp5", 2, false, false, 148, 151,
         {"= 102", "= 200"}},
        // The lyrics written as beat texts over bars 42 to 44 stepped by 4 to 5 units from bar to bar.
        {"fade-to-black.gp4, notation hidden: the words over bars 42 to 44", "gp4/fade-to-black.gp4", 0, true, false,
         42, 44, {"Life it seems will fade", "away", "Drifting further every"}},
        // Marks less than 60 apart read as one line whatever stands under them. The "= 120" at the end of bar 2
        // stands over bar number 3, beside it; the marks close beside it stood 7 lower.
        {"beat-tempo-change.gp: the tempo marks of bars 2 and 3", "gp/beat-tempo-change.gp", 0, false, false, 2, 3,
         {"= 100", "= 120", "= 121"}},
        // Of "♩ = 85 ♩ = 90" in bar 222 the second dropped 18 to the height of the note heads beside it.
        {"canon.gp5, first track: the tempo marks of bar 222", "gp5/canon.gp5", 0, false, false, 222, 222,
         {"= 85", "= 90"}},
        // The pair over bar 53 was split with the notation hidden, "= 200" 16 lower among the mix-table icons.
        {"canon.gp5, second track, notation hidden: the pair over bar 53", "gp5/canon.gp5", 1, true, false, 53, 54,
         {"= 215", "= 200"}},
        // "= 94" stands over bar number 220, beside it: "= 100" beside it stood 27.5 lower.
        {"canon.gp5, fourth track: the tempo marks of bar 220", "gp5/canon.gp5", 3, false, false, 220, 220,
         {"= 94", "= 100"}},
        {"canon.gp5, seventh track: the tempo changes of bars 220 to 224", "gp5/canon.gp5", 6, false, false, 220, 224,
         {"= 94", "= 100", "= 76", "= 90", "= 120", "= 85"}},
        // Chord diagrams and direction signs are marks of a kind as well.
        {"chords-duplicates.gp: the C diagrams of bars 1 and 2", "gp/chords-duplicates.gp", 0, false, false, 1, 2,
         {"C"}},
        {"directions-symbols.gp: the jumps and Fine of bars 7 to 10", "gp/directions-symbols.gp", 0, false, false, 7,
         10, {"D.C.", "D.S. al Fine", "Fine"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view = corpusView(c.file, c.track, c.hideNotation, c.hideTab);
        const std::vector<double> baselines = baselinesOf(bandTexts(*view.page, c.first, c.last), c.level);
        ASSERT_FALSE(baselines.empty());
        EXPECT_LE(baselines.back() - baselines.front(), 1.0)
            << "from " << baselines.front() << " to " << baselines.back();
    }
}

TEST(MarkLinesPages, AMarkStandsClearOfATextBesideItOnItsLine)
{
    // A mark and a text that stood a word space or less apart on one line, reading as one: they now share no
    // height or stand at least 8 apart.
    struct Case {
        const char* name;
        const char* file;
        bool hideNotation;
        bool hideTab;
        int first, last;
        QString mark;
        QString other;
    };
    const Case cases[] = {
        {"bends.gp, notation hidden: the opening tempo and the first bend amount (\"120 1/4\")", "gp/bends.gp", true,
         false, 1, 1, "= 120", "1/4"},
        {"grand-staff.gp: the opening tempo and the number of bar 2 (\"67 2\")", "gp/grand-staff.gp", false, false, 1,
         2, "= 67", "2"},
        {"effects.gp, notation hidden: the section marker beside the palm mute of bar 18", "gp/effects.gp", true,
         false, 18, 18, "Others", "P.M."},
        {"slash.gp: the section marker beside the beat text of bar 2", "gp/slash.gp", false, false, 2, 2, "Intro",
         "Text"},
        {"string-variations.gp: the section marker beside the first beat's tempo", "gp/string-variations.gp", false,
         false, 1, 1, "Intro", "= 110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view = corpusView(c.file, 0, c.hideNotation, c.hideTab);
        const std::vector<BandText> texts = bandTexts(*view.page, c.first, c.last);
        const auto mark = std::find_if(texts.begin(), texts.end(), [&](const BandText& t) { return t.text == c.mark; });
        ASSERT_TRUE(mark != texts.end());
        int others = 0;
        for (const BandText& other : texts) {
            if (other.text != c.other)
                continue;
            ++others;
            double apart = 0;
            EXPECT_FALSE(readAsOne(other.box, mark->box, apart)) << c.other.toStdString() << " stands " << apart
                                                                 << " beside";
        }
        EXPECT_GT(others, 0);
    }
}

TEST(MarkLinesPages, TheWordsOfALineTypedAsBeatTextsStandOnItAWordSpaceApartOrMore)
{
    // Lyric lines typed as beat texts: their words stand 4 to 8 apart, more than a space of their font (about 2.6),
    // as the words of a sentence do, and read in order on one line. Each of these words stood over the line, read
    // as one with the word before it: "I" 7.3 after "Now", "what" 4.1 after "know", "in-" 7.4 after "lieve", "I"
    // 5.1 after "what" in "do what I want" and 6.9 in "what I be-", and "Invert to down" 4.1 after "Break
    // Secondary".
    struct Case {
        const char* name;
        const char* file;
        bool hideNotation;
        bool multitrack;
        int first, last;
        std::vector<QString> level;
    };
    const Case cases[] = {
        {"page-layout.gp, notation hidden: \"live Now I\" over bar 3", "gp/page-layout.gp", true, false, 3, 3,
         {"live", "Now", "I"}},
        {"page-layout.gp, notation hidden: \"know what\" and \"lieve in- side\" over bars 4 and 5",
         "gp/page-layout.gp", true, false, 4, 5, {"know", "what", "be-", "lieve", "in-", "side"}},
        // With the notation shown, "what" stands 2.85 after "know": a word space and more, though closer than the
        // 3 units a mark keeps from other ink.
        {"page-layout.gp: \"know what\" and \"lieve in- side\" over bars 4 and 5", "gp/page-layout.gp", false,
         false, 4, 5, {"know", "what", "be-", "lieve", "in-", "side"}},
        {"page-layout.gp, multitrack: \"do what I want\" over bar 8", "gp/page-layout.gp", false, true, 8, 8,
         {"do", "what", "I", "want"}},
        {"page-layout-5to8.gp, multitrack: \"what I be-\" over bar 4", "gp/page-layout-5to8.gp", false, true, 4, 4,
         {"what", "I", "be-"}},
        {"beaming-mode.gp: \"Break Secondary Invert to down\" over bars 4 and 5", "gp/beaming-mode.gp", false,
         false, 4, 6, {"Break Secondary", "Invert to down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view = corpusView(c.file, 0, c.hideNotation, false, c.multitrack);
        const std::vector<double> baselines = baselinesOf(bandTexts(*view.page, c.first, c.last), c.level);
        ASSERT_FALSE(baselines.empty());
        EXPECT_LE(baselines.back() - baselines.front(), 1.0)
            << "from " << baselines.front() << " to " << baselines.back();
    }
}

TEST(MarkLinesPages, AMarkThatWouldReadAsOneWithTheMarkBeforeItStandsOverTheLineAlone)
{
    // Two texts of one kind that would meet on their line, or stand less than a word space apart, would read as
    // one: the later stands over the line, as close over the earlier as its ink lets it, and the line and the other
    // texts stay where they are. The whole line rose to the later one, leaving the text after it under the line, or
    // the earlier rose onto the later one's line and read as one with it.
    struct Case {
        const char* name;
        const char* file;
        bool hideNotation;
        int first, last;
        std::vector<QString> level;  // the texts of the line, on it
        QString before;              // a text on the line
        QString over;                // the text after it, over the line
    };
    const Case cases[] = {
        // "I" stands 2.2 after "what".
        {"page-layout.gp, notation hidden: \"know what I be-\" over bar 4", "gp/page-layout.gp", true, 4, 4,
         {"know", "what", "be-"}, "what", "I"},
        // "Invert to up" would run into "Invert to down".
        {"beaming-mode.gp: \"Invert to down\" and \"Invert to up\" over bars 5 and 6", "gp/beaming-mode.gp", false,
         4, 6, {"Break Secondary", "Invert to down"}, "Invert to down", "Invert to up"},
        {"rasgueado.gp: \"mii (triplet)\" and \"mii (anapaest)\" over bar 1", "gp/rasgueado.gp", false, 1, 1,
         {"ii", "mi", "mii (triplet)"}, "mii (triplet)", "mii (anapaest)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view = corpusView(c.file, 0, c.hideNotation, false);
        const std::vector<BandText> texts = bandTexts(*view.page, c.first, c.last);
        const std::vector<double> baselines = baselinesOf(texts, c.level);
        ASSERT_FALSE(baselines.empty());
        EXPECT_LE(baselines.back() - baselines.front(), 1.0)
            << "from " << baselines.front() << " to " << baselines.back();
        const auto find = [&](const QString& text) {
            return std::find_if(texts.begin(), texts.end(), [&](const BandText& t) { return t.text == text; });
        };
        const auto before = find(c.before);
        const auto over = find(c.over);
        ASSERT_TRUE(before != texts.end() && over != texts.end());
        // Over the line, sharing no height with the texts on it, and no higher than its line needs to stand the
        // gap clear over the text it would have read as one with: 3 under its font's descent, about 2.
        EXPECT_LT(over->box.bottom(), before->box.top()) << c.over.toStdString() << " over the line";
        EXPECT_GT(over->box.bottom(), before->box.top() - 6) << c.over.toStdString() << " close over the line";
        for (const BandText& text : texts) {
            double apart = 0;
            if (&text != &*over) {
                EXPECT_FALSE(readAsOne(text.box, over->box, apart))
                    << text.text.toStdString() << " stands " << apart << " beside " << c.over.toStdString();
            }
        }
    }
}

// canon.gp5's first track with a tempo change to 150 named `name` on the first beat of bar 15 and a section
// marker "Verse" on bar 16.
Json namedTempoBeforeAMarker(const std::string& name)
{
    Json document = gp::readFile(corpusFolder() + "/gp5/canon.gp5");
    Json& song = document["song"];
    Json& beat = song["tracks"][0]["measures"][14]["voices"][0]["beats"][0];
    Json change = tempoChange(150);
    change["tempoName"] = name;
    beat["effect"]["mixTableChange"] = change;
    Json marker = kind("Marker");
    marker["title"] = "Verse";
    song["measureHeaders"][15]["marker"] = marker;
    return document;
}

TEST(MarkLinesPages, ALongNamedTempoChangeStandsClearOfTheMarkerAfterItOnTheHorizontalLine)
{
    // On the line without end the marks are placed a stretch at a time; the tempo mark's name reaches over bar 16,
    // whose marker stood on it when a stretch ended there. Whatever the name, and after a save and a reopening,
    // the mark and "Verse" neither meet nor stand on one line less than 8 apart.
    for (const std::string name : {"Allegro con brio, molto vivace e con fuoco assai", "Allegro con brio, molto vivace e con fuoco",
                                   "Allegro"}) {
        SCOPED_TRACE(name);
        const Json document = namedTempoBeforeAMarker(name);
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(reopened ? "reopened" : "as edited");
            Json shown = reopened ? gp::decode(gp::encode(document)) : document;
            View view = laidOut(std::make_shared<const Score>(std::move(shown)), 0, false, false,
                                ScreenLayout::Horizontal);
            // The screen first shows the bars after the marker, then scrolls back to the tempo change.
            const BarPlace marker = barPlace(*view.page, 16);
            ASSERT_NE(marker.row, nullptr);
            const double height = view.page->pages.front().height();
            painted(*view.page, QRectF(marker.left + 800, 0, 1366, height));
            const BarPlace tempo = barPlace(*view.page, 15);
            std::vector<BandText> texts;
            for (const PaintRecord& record : painted(*view.page, QRectF(tempo.left - 300, 0, 1366, height)))
                if (record.kind == PaintRecord::Text && record.bounds.y() < marker.row->staffTop &&
                    (record.text == QLatin1String("= 150") || record.text == QString::fromStdString(name) ||
                     record.text == QLatin1String("Verse")))
                    texts.push_back({record.text, tightTextBox(record), record.bounds.y()});
            const auto verse = std::find_if(texts.begin(), texts.end(), [](const BandText& t) { return t.text == "Verse"; });
            ASSERT_TRUE(verse != texts.end());
            int tempoTexts = 0;
            for (const BandText& text : texts) {
                if (text.text == "Verse")
                    continue;
                ++tempoTexts;
                double apart = 0;
                EXPECT_FALSE(readAsOne(text.box, verse->box, apart))
                    << text.text.toStdString() << " stands " << apart << " beside Verse";
            }
            EXPECT_EQ(tempoTexts, 2) << "the name and the number";
        }
    }
}

}
}
