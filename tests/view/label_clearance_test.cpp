// Real corpus pages read where a player looks for the marks over the music: section markers, tempo marks, beat
// texts, direction signs and repeat counts stand clear of the staff lines, the clef, the bar numbers and each
// other, however closely they follow one another; mix-table icons stand apart, each in a band of its own.
#include "page_ink.h"
#include "painted_score.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tesk::testing {
namespace {

struct ClearanceCase {
    const char* name;
    const char* file;
    int track;
    bool multitrack;
};

// A mark a reader must be able to read on its own: its box, and what it is for the failure message.
struct Mark {
    QRectF box;
    std::string what;
    bool barNumber = false;
    bool repeatCount = false;  // "4x": must not read as one word with a bar number beside it or sit on a line
};

bool isBarNumber(const QString& text)
{
    bool number = false;
    text.toInt(&number);
    return number;
}

// The written texts over the music (not the time signatures' digits in the music font, nor the track names left
// of the staves), and the circles of coda signs with their cross.
std::vector<Mark> marksOf(const PaintedScore& painted)
{
    std::vector<Mark> marks;
    for (const PaintRecord& record : painted.records) {
        if (record.kind == PaintRecord::Text && !record.text.trimmed().isEmpty() &&
            record.font.family() != musicFamily() && record.bounds.x() >= painted.page->leftMargin)
            marks.push_back({tightTextBox(record).adjusted(0.5, 0.5, -0.5, -0.5), '"' + record.text.toStdString() + '"',
                             isBarNumber(record.text),
                             record.text.endsWith(u'x') && isBarNumber(record.text.chopped(1))});
        if (record.kind == PaintRecord::Ellipse && std::abs(record.bounds.width() - 11) < 0.5)
            marks.push_back({record.bounds.adjusted(-2.5, -2.5, 2.5, 2.5), "a coda sign"});
    }
    return marks;
}

std::string where(const QRectF& box)
{
    return " at (" + std::to_string(int(box.x())) + ", " + std::to_string(int(box.y())) + ")";
}

TEST(LabelClearance, MarksOverTheMusicStandClearOfStavesClefsNumbersAndEachOther)
{
    const ClearanceCase cases[] = {
        {"full song, track 4: Chorus at a line start, tempo marks over bar numbers", "gpx/full-song.gpx", 3, false},
        {"directions: coda and segno signs, jumps and Fine", "gp5/Directions.gp5", 0, false},
        {"repeats: repeat counts at the closing bar lines", "gp/repeats.gp", 0, false},
        {"markers over the first bars of lines", "gp/markers.gp", 0, false},
        {"key signatures named by markers", "gpx/key-signatures.gpx", 0, false},
        {"beat texts on every beat", "gp/rasgueado.gp", 0, false},
        {"beat texts over beams", "gp/beaming-mode.gp", 0, false},
        {"beat texts on first beats of lines", "gp/custom-beaming.gp", 0, false},
        {"alternate endings", "gp5/alternate-endings-section-error.gp5", 0, false},
        {"markers and tempo marks over a multitrack score", "gp4/fade-to-black.gp4", 0, true},
        {"full song in multitrack", "gpx/full-song.gpx", 0, true},
    };
    for (const ClearanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted = printCorpusScore(c.file, c.track, c.multitrack);
        paintAllPages(painted);
        const std::vector<Mark> marks = marksOf(painted);
        ASSERT_GT(marks.size(), 10u);
        // Staff lines and every other long line: brackets, dashes of let ring and tempo changes.
        std::vector<QRectF> lines;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Line && std::abs(record.line.dy()) < 0.01 && std::abs(record.line.dx()) > 40)
                lines.push_back(record.bounds.adjusted(0, -0.3, 0, 0.3));
        // The clef that opens each line: a glyph taller than the staff at its start.
        std::vector<QRectF> clefs;
        const double left = painted.page->leftMargin;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Path && record.bounds.left() >= left && record.bounds.left() <= left + 12 &&
                record.bounds.height() > 4 * painted.page->staffSpace)
                clefs.push_back(record.bounds);
        int counts = 0;
        // Every glyph, beam and tie: the ink of the music.
        std::vector<QRectF> ink;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Path)
                ink.push_back(record.bounds);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const Mark& mark = marks[i];
            for (const QRectF& glyph : ink)
                if (!mark.barNumber && mark.box.intersects(glyph))
                    ADD_FAILURE() << mark.what << " over the music" << where(mark.box) << ", meeting ink"
                                  << where(glyph);
            for (const QRectF& line : lines)
                if (mark.box.intersects(line))
                    ADD_FAILURE() << mark.what << " crosses a line" << where(mark.box);
            if (mark.repeatCount) {
                ++counts;
                const QRectF reach = mark.box.adjusted(-6, 0, 6, 4);
                for (const QRectF& line : lines)
                    if (reach.intersects(line))
                        ADD_FAILURE() << mark.what << " sits on a line" << where(mark.box);
                for (const Mark& number : marks)
                    if (number.barNumber && reach.intersects(number.box))
                        ADD_FAILURE() << mark.what << " runs into bar number " << number.what << where(mark.box);
            }
            for (const QRectF& clef : clefs)
                if (mark.box.intersects(clef))
                    ADD_FAILURE() << mark.what << " over a clef" << where(mark.box);
            for (std::size_t j = i + 1; j < marks.size(); ++j)
                if (mark.box.intersects(marks[j].box))
                    ADD_FAILURE() << mark.what << " and " << marks[j].what << " overlap" << where(mark.box);
        }
        // The mix-table icons: each must be seen, and clicked, on its own.
        std::vector<QRectF> icons;
        for (const PaintRecord& record : painted.records)
            if (record.kind == PaintRecord::Pixmap)
                icons.push_back(record.bounds.adjusted(0.5, 0.5, -0.5, -0.5));
        for (std::size_t i = 0; i < icons.size(); ++i)
            for (std::size_t j = i + 1; j < icons.size(); ++j)
                if (icons[i].intersects(icons[j]))
                    ADD_FAILURE() << "two mix-table icons overlap" << where(icons[i]);
        if (std::string(c.file) == "gp/repeats.gp") {
            EXPECT_GT(counts, 0) << "the repeat counts were looked at";
        }
    }
}

// With the notation hidden the section markers and beat texts stand in their band over all that the bars set over
// the tablature: the effect labels and lines ("tr", the vibrato waves, "N.H.", the bends and their amounts, the
// accents, "P.M." and "let ring"), the mix-table icons. effects.gp names each effect with a marker over its bars, so
// that every marker stands over the effect it names; fade-to-black sets its lyrics as beat texts over "let ring".
TEST(LabelClearance, WithoutTheNotationMarkersAndTextsStandOverTheMarksOverTheTablature)
{
    const ClearanceCase cases[] = {
        {"effects, version 7", "gp/effects.gp", 0, false},
        {"effects, version 4", "gp4/effects.gp4", 0, false},
        {"effects, version 6", "gpx/effects.gpx", 0, false},
        {"lyrics as beat texts over let ring", "gp4/fade-to-black.gp4", 0, false},
    };
    for (const ClearanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = corpusFolder() + "/" + c.file;
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString();
        PaintedScore painted;
        painted.score = std::make_shared<const Score>(gp::readFile(path));
        painted.page = std::make_unique<ScorePage>();
        painted.page->musicFontFamily = musicFamily();
        painted.page->printLayout = true;
        painted.page->zoom = 1.0;
        painted.page->hideNotation = true;
        painted.page->setScore(painted.score);
        painted.page->currentTrack = c.track;
        painted.page->relayout(false);
        ASSERT_EQ(painted.page->layoutError, "");
        paintAllPages(painted, true);
        // The titles of the markers and the beat texts of the shown track.
        std::set<QString> band;
        for (const Measure& bar : painted.score->tracks[static_cast<std::size_t>(c.track)].measures) {
            if (!bar.markerTitle.empty())
                band.insert(QString::fromStdString(bar.markerTitle).trimmed());
            for (const Beat& beat : bar.beats)
                if (!beat.text.empty())
                    band.insert(QString::fromStdString(beat.text).trimmed());
        }
        int seen = 0;
        for (const PaintRecord& record : painted.records) {
            if (record.kind != PaintRecord::Text || !band.count(record.text.trimmed()))
                continue;
            ++seen;
            const QRectF box = tightTextBox(record).adjusted(0.5, 0.5, -0.5, -0.5);
            for (const auto& [ink, what] :
                 inkWithin(painted.records, box, [&](const PaintRecord& other) { return &other == &record; }))
                ADD_FAILURE() << '"' << record.text.toStdString() << '"' << where(box) << " meets " << what
                              << where(ink);
        }
        EXPECT_GT(seen, 10) << "the markers and texts were looked at";
    }
}

TEST(LabelClearance, MixTableIconsStandClearOfEveryOtherMark)
{
    // Rows that show icons beside "let ring" lines, labels over the tablature and fret numbers on its top line.
    const ClearanceCase cases[] = {
        {"full song, track 4: icons over frets on the top string", "gpx/full-song.gpx", 3, false},
        {"full song, track 5: icons beside let ring and palm mute", "gpx/full-song.gpx", 4, false},
        {"the band score in multitrack, let ring under the piano", "gp5/nightwish.gp5", 0, true},
    };
    for (const ClearanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedScore painted = printCorpusScore(c.file, c.track, c.multitrack);
        paintAllPages(painted);
        const auto isIcon = [](const PaintRecord& record) { return record.kind == PaintRecord::Pixmap; };
        std::vector<QRectF> icons;
        for (const PaintRecord& record : painted.records)
            if (isIcon(record))
                icons.push_back(record.bounds);
        ASSERT_GT(icons.size(), 3u);
        for (const QRectF& icon : icons)
            for (const auto& [box, what] : inkWithin(painted.records, icon, isIcon))
                ADD_FAILURE() << "a mix-table icon" << where(icon) << " meets " << what << where(box);
    }
}

}
}
