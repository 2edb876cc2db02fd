/*
 * Checks the report made when a score decoded from GP5 differs from the one in the editor. The
 * tests build a small song, usually change a copy to stand for the decoded side, and hand both
 * with one JSON Patch operation to mismatchReport. The operation's path decides the place, the
 * property and the values shown; the report gives the place in words and as indices. pathIndex,
 * propertyLabel and valueExcerpt are also tested on their own.
 */
#include "formats/gp/mismatch_report.h"

#include "formats/gp/save_normalized_song.h"
#include "formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <string>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

// Track 1 "Lead" with four bars, track 2 without a name.
Json editorSong()
{
    SaveScoreBuilder builder;
    builder.song()["tracks"][0]["name"] = "Lead";
    builder.track("", testing::standardTuning).bars(4);
    // The pairs are string and fret, so the second note of these beats is fret 5 on string 2, the
    // value the doctored decode changes.
    for (int beat = 0; beat < 3; ++beat)
        builder.beat(0, 3, 0, {{1, 0}, {2, 5}});
    builder.beat(0, 3, 0, {{3, 0}});
    // For a note without a string the location falls back to its position, "note 1", and the
    // report's string is 0.
    builder.noteAt(0, 3, 0, 3, 0)["string"] = nullptr;
    for (int beat = 0; beat < 5; ++beat)
        builder.beat(1, 0, 1, {{2, beat}});
    return normalizedSong(builder.document());
}

// Returns the rest of the line that begins with the label. The newline in front keeps a label from
// matching inside a line, but also hides the message's first line. In "\nProperty: tempo\n" the
// label has 10 characters and the end is at 16, leaving 16 - 0 - 1 - 10 = 5.
std::string lineOf(const std::string& message, const std::string& label)
{
    const auto start = message.find("\n" + label);
    if (start == std::string::npos)
        return "(missing)";
    // On a last line without a newline, end is npos; the count stays huge and substr stops at the
    // end of the text.
    const auto end = message.find('\n', start + 1);
    return message.substr(start + 1 + label.size(), end - start - 1 - label.size());
}

struct ReportCase {
    const char* path;
    const char* location;
    const char* property;
    // Indices count from 0 where the location counts from 1, and -1 marks a level the path does
    // not give. The string is the note's own string number, not an index: notes/1 is on string 2.
    int track, bar, voice, beat, string;
};

TEST(MismatchReport, NamesLocationAndPropertyInTheEditorsWords)
{
    // Some paths lead nowhere: notes/5 is past the two notes of its beat and becomes "note 6"
    // without a string, tracks/9 gets a number but no name, and a ten-digit index counts as none.
    // For duration/value and type/value the words come from the segment before "value".
    const ReportCase cases[] = {
        {"/tracks/0/measures/3/voices/0/beats/2/notes/1/value", "Track 1 (Lead), bar 4, voice 1, beat 3, string 2",
         "fret / drum pitch", 0, 3, 0, 2, 2},
        {"/tempo", "Song settings", "tempo", -1, -1, -1, -1, -1},
        {"/tracks/1/measures/0/voices/1/beats/4/duration/isDotted", "Track 2, bar 1, voice 2, beat 5", "dotted rhythm", 1,
         0, 1, 4, -1},
        {"/tracks/0/measures/2/voices/0/beats", "Track 1 (Lead), bar 3, voice 1", "beats in voice", 0, 2, 0, -1, -1},
        {"/tracks/0/measures/2/voices/0/beats/7", "Track 1 (Lead), bar 3, voice 1, beat 8", "beats in voice", 0, 2, 0, 7,
         -1},
        {"/tracks/0/measures/3/voices/0/beats/0/notes/5/velocity", "Track 1 (Lead), bar 4, voice 1, beat 1, note 6",
         "note velocity", 0, 3, 0, 0, -1},
        {"/tracks/0/measures/3/voices/0/beats/3/notes/0/effect/slides", "Track 1 (Lead), bar 4, voice 1, beat 4, note 1",
         "slide effects", 0, 3, 0, 3, 0},
        {"/tracks/0/measures/3/voices/0/beats/1/duration/value", "Track 1 (Lead), bar 4, voice 1, beat 2",
         "written note duration", 0, 3, 0, 1, -1},
        {"/tracks/0/measures/3/voices/0/beats/1/status/value", "Track 1 (Lead), bar 4, voice 1, beat 2", "status", 0, 3, 0,
         1, -1},
        {"/tracks/0/measures/3/voices/0/beats/1/notes/0/type/value", "Track 1 (Lead), bar 4, voice 1, beat 2, string 1",
         "note or effect type", 0, 3, 0, 1, 1},
        {"/measureHeaders/2/tripletFeel", "bar 3", "triplet feel", -1, 2, -1, -1, -1},
        {"/measureHeaders/2/timeSignature/beams/1", "bar 3", "beams", -1, 2, -1, -1, -1},
        {"/tracks/1234567890/name", "Song settings", "name", -1, -1, -1, -1, -1},
        {"/tracks/9/measures/0", "Track 10, bar 1", "measures", 9, 0, -1, -1, -1},
        {"", "Song settings", "score data", -1, -1, -1, -1, -1},
    };
    const Json editor = editorSong();
    Json decoded = editor;
    decoded["tempo"] = 90;
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The empty path is passed as an operation with no path at all, which must still give a
        // report. The other operations need not match a real difference between the songs.
        const Json operation = std::string(c.path).empty() ? Json::object() : Json{{"op", "replace"}, {"path", c.path}, {"value", 1}};
        const SaveFailure report = mismatchReport(editor, decoded, operation);
        const std::string message = report.at("message");
        EXPECT_EQ(lineOf(message, "Location: "), c.location);
        EXPECT_EQ(lineOf(message, "Property: "), c.property);
        EXPECT_EQ(report.at("path"), c.path);
        EXPECT_EQ(report.at("track"), c.track);
        EXPECT_EQ(report.at("bar"), c.bar);
        EXPECT_EQ(report.at("voice"), c.voice);
        EXPECT_EQ(report.at("beat"), c.beat);
        EXPECT_EQ(report.at("string"), c.string);
        EXPECT_EQ(report.size(), 7u);
    }
}

TEST(MismatchReport, DoctoredDecodeNamesFirstDifferenceAndBothValues)
{
    const Json editor = editorSong();
    Json decoded = editor;
    decoded["tracks"][0]["measures"][3]["voices"][0]["beats"][2]["notes"][1]["value"] = 7;
    const Json patch = Json::diff(editor, decoded);
    ASSERT_FALSE(patch.empty());
    const SaveFailure report = mismatchReport(editor, decoded, patch[0]);
    EXPECT_EQ(report.at("message"),
              "Unable to save GP5 file. The saved data did not match the current score.\n\n"
              "Location: Track 1 (Lead), bar 4, voice 1, beat 3, string 2\n"
              "Property: fret / drum pitch\n"
              "In the editor: 5\n"
              "After GP5 encoding: 7\n\n"
              "The destination file was not changed. Your unsaved edits are still in the editor.");
}

// A JSON Patch append ends in "-", which names nothing: the report names the array and the element added
// instead, and shows that element on the side that has it.
TEST(MismatchReport, AnAppendedElementIsNamedWithItsArray)
{
    const Json editor = editorSong();
    Json decoded = editor;
    Json& chordHolder = decoded["tracks"][0]["measures"][3]["voices"][0]["beats"][1]["effect"];
    Json chord = editing::defaults().at("Chord");
    chord["fingerings"] = Json::array({1, 2});
    Json editorWithChord = editor;
    // The chord is copied here before the third fingering is added, so only the decoded side has
    // that element.
    editorWithChord["tracks"][0]["measures"][3]["voices"][0]["beats"][1]["effect"]["chord"] = chord;
    chord["fingerings"].push_back(-2);
    chordHolder["chord"] = chord;
    const Json patch = Json::diff(editorWithChord, decoded);
    ASSERT_FALSE(patch.empty());
    ASSERT_EQ(patch[0].at("path"), "/tracks/0/measures/3/voices/0/beats/1/effect/chord/fingerings/-");
    const SaveFailure report = mismatchReport(editorWithChord, decoded, patch[0]);
    const std::string message = report.at("message");
    EXPECT_EQ(lineOf(message, "Location: "), "Track 1 (Lead), bar 4, voice 1, beat 2");
    EXPECT_EQ(lineOf(message, "Property: "), "fingerings, element 3");
    EXPECT_EQ(lineOf(message, "In the editor: "), "(not present)");
    EXPECT_EQ(lineOf(message, "After GP5 encoding: "), "-2");
    EXPECT_EQ(report.at("beat"), 1);

    // A whole beat appended to a voice is the beat after the editor's last.
    Json moreBeats = editor;
    // The voice has beats 0 to 3, so the new one is index 4, spoken as beat 5.
    moreBeats["tracks"][0]["measures"][3]["voices"][0]["beats"].push_back(editing::defaults().at("Beat"));
    const SaveFailure beatReport = mismatchReport(editor, moreBeats, Json::diff(editor, moreBeats)[0]);
    EXPECT_EQ(lineOf(beatReport.at("message"), "Location: "), "Track 1 (Lead), bar 4, voice 1, beat 5");
    EXPECT_EQ(lineOf(beatReport.at("message"), "Property: "), "beats in voice");
    EXPECT_EQ(beatReport.at("beat"), 4);
}

TEST(MismatchReport, ExcerptsAreCutAndMissingValuesSaySo)
{
    const Json editor = editorSong();
    // Without a path the value shown is the whole song, cut to 177 characters and three dots.
    const SaveFailure whole = mismatchReport(editor, editor, Json::object());
    const std::string excerpt = lineOf(whole.at("message"), "In the editor: ");
    EXPECT_EQ(excerpt.size(), 180u);
    EXPECT_EQ(excerpt.substr(177), "...");
    EXPECT_EQ(excerpt.substr(0, 177), editor.dump().substr(0, 177));

    EXPECT_EQ(valueExcerpt("/title", Json{{"title", "x"}}), "\"x\"");
    EXPECT_EQ(valueExcerpt("/subtitle", Json{{"title", "x"}}), "(not present)");
    EXPECT_EQ(valueExcerpt("no slash", Json{{"title", "x"}}), "(not present)");
    // JSON Pointer allows no leading zero in an array index, and the next index is too large for
    // an integer; both count as absent instead of failing.
    EXPECT_EQ(valueExcerpt("/list/01", Json{{"list", {1, 2}}}), "(not present)");
    EXPECT_EQ(valueExcerpt("/list/99999999999999999999999", Json{{"list", {1, 2}}}), "(not present)");
    // A cut never splits a character, and invalid UTF-8 is replaced rather than failing.
    const std::string cut = std::string(1, '"').append(176, 'a').append("...");
    // With its quotes the string is 202 characters long; the cut keeps the opening quote and 176
    // letters.
    EXPECT_EQ(valueExcerpt("", Json(std::string(200, 'a'))), cut);
    EXPECT_EQ(valueExcerpt("", Json("\xC3\xA9\xFF")), "\"\xC3\xA9\xEF\xBF\xBD\"");
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9";
    const std::string accentExcerpt = valueExcerpt("", Json(accents));
    // The limit counts characters, not bytes: the 176 accents kept after the quote take 352 bytes.
    EXPECT_EQ(accentExcerpt, std::string(1, '"').append(accents.substr(0, 352)).append("..."));
}

TEST(MismatchReport, PathIndexAndPropertyLabel)
{
    // pathIndex reads the segment after the name. The -1 results cover a word, ten digits, a name
    // at the end and an absent name.
    const std::vector<std::string> segments{"tracks", "3", "measures", "x", "voices", "1234567890", "beats"};
    EXPECT_EQ(pathIndex(segments, "tracks"), 3);
    EXPECT_EQ(pathIndex(segments, "measures"), -1);
    EXPECT_EQ(pathIndex(segments, "voices"), -1);
    EXPECT_EQ(pathIndex(segments, "beats"), -1);
    EXPECT_EQ(pathIndex(segments, "notes"), -1);
    // Nine digits are read and leading zeros accepted. The ten digits above are refused although
    // 1234567890 fits a 32-bit int.
    EXPECT_EQ(pathIndex({"notes", "000000007"}, "notes"), 7);

    EXPECT_EQ(propertyLabel("durationPercent"), "played note duration");
    EXPECT_EQ(propertyLabel("tripletFeel"), "triplet feel");
    // Such names are split at their capitals and put in lower case; a capital at the start adds no
    // space.
    EXPECT_EQ(propertyLabel("isRepeatOpen"), "is repeat open");
    EXPECT_EQ(propertyLabel("Marker"), "marker");
    EXPECT_EQ(propertyLabel("slides"), "slide effects");
}

}
}
