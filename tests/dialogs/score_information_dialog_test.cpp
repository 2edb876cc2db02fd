// The score information dialog on a copy of the song: what OK hands back, what it leaves alone, and what it refuses.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "common/modal_script.h"
#include "dialogs/score_information_dialog.h"
#include "model/defaults.h"

namespace {

using tesk::Json;
using tesk::testing::widgetNamed;

// Runs the score information dialog without showing it, over a table of cases. Each case may alter
// a fresh three-track song, may work the dialog's widgets, and then checks what submit left in the
// result and on the status labels. Song and dialog are rebuilt per case, so edits cannot leak from
// one to the next; the factory song and the settings folder are shared. Widgets are reached by
// object name, so these names are part of what is tested. A separate test covers a song the
// constructor must refuse.
Json songWithTracks()
{
    Json song = tesk::editing::blankScore()["song"];
    // Copied before the array is replaced: a reference into song["tracks"] would dangle after the
    // next line.
    Json track = song["tracks"][0];
    song["tracks"] = Json::array();
    for (int i = 0; i < 3; ++i) {
        Json each = track;
        each["number"] = i + 1;
        each["name"] = "Guitar " + std::to_string(i + 1);
        song["tracks"].push_back(each);
    }
    // Zero-based index: this is the track named Guitar 3, while the other two keep numbers 1 and
    // 2.
    song["tracks"][2].erase("number");
    return song;
}

// A null prepare or act is skipped by the loop, but check is called unguarded and must be set.
struct InformationCase {
    const char* name;
    // Runs before the dialog is built, so it shapes what the constructor reads.
    std::function<void(Json& song)> prepare;
    std::function<void(ScoreInformationDialog& dialog)> act;
    // Receives the prepared song as before, so equality with it means the dialog changed nothing.
    std::function<void(ScoreInformationDialog& dialog, const Json& before)> check;
};

TEST(ScoreInformationDialog, SubmitCases)
{
    const std::vector<InformationCase> cases{
        {"UntouchedOkGivesTheSongBack", nullptr, nullptr,
         [](ScoreInformationDialog& d, const Json& before) {
             // The dialog's own member result, a song, hides QDialog::result(), so the exit code
             // is read through the base class.
             EXPECT_EQ(static_cast<QDialog&>(d).result(), QDialog::Accepted);
             EXPECT_EQ(d.result, before);
         }},
        {"FieldsNoticeAndLyricsAreEdited", nullptr,
         [](ScoreInformationDialog& d) {
             widgetNamed<QLineEdit>(d, "Info_title").setText("New title");
             widgetNamed<QPlainTextEdit>(d, "Info_notice").setPlainText("one\n\nthree");
             // Widget names count lyric lines from 1 and the JSON array from 0, so LyricsLine_2
             // ends up in lines[1].
             widgetNamed<QPlainTextEdit>(d, "LyricsLine_2").setPlainText("la la");
             // Must come back unclamped, so the spin box's range has to reach at least this far.
             widgetNamed<QSpinBox>(d, "LyricsStart_2").setValue(1000000);
             // The first track sits at index 1 of the list, so index 3 picks the third track.
             widgetNamed<QComboBox>(d, "LyricsTrack").setCurrentIndex(3);
         },
         [](ScoreInformationDialog& d, const Json&) {
             EXPECT_EQ(d.result["title"], "New title");
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(d.result["notice"], (Json{"one", "", "three"}));
             EXPECT_EQ(d.result["lyrics"]["lines"][1]["lyrics"], "la la");
             EXPECT_EQ(d.result["lyrics"]["lines"][1]["startingMeasure"], 1000000);
             // The third track has no number and is listed as number 3.
             EXPECT_EQ(d.result["lyrics"]["trackChoice"], 3);
         }},
        {"ClearedNoticeIsAnEmptyArray", [](Json& s) { s["notice"] = Json{"a", "b"}; },
         [](ScoreInformationDialog& d) { widgetNamed<QPlainTextEdit>(d, "Info_notice").clear(); },
         [](ScoreInformationDialog& d, const Json&) { EXPECT_EQ(d.result["notice"], Json::array()); }},
        {"UntouchedCrlfLyricKeepsItsLineEnds", [](Json& s) { s["lyrics"]["lines"][0]["lyrics"] = "a\r\nb"; }, nullptr,
         [](ScoreInformationDialog& d, const Json&) { EXPECT_EQ(d.result["lyrics"]["lines"][0]["lyrics"], "a\r\nb"); }},
        {"EditedCrlfLyricIsStoredWithLineFeeds", [](Json& s) { s["lyrics"]["lines"][0]["lyrics"] = "a\r\nb"; },
         [](ScoreInformationDialog& d) { widgetNamed<QPlainTextEdit>(d, "LyricsLine_1").setPlainText("a\nbc"); },
         [](ScoreInformationDialog& d, const Json&) { EXPECT_EQ(d.result["lyrics"]["lines"][0]["lyrics"], "a\nbc"); }},
        {"UnavailableLyricsTrackSurvives", [](Json& s) { s["lyrics"]["trackChoice"] = 9; }, nullptr,
         [](ScoreInformationDialog& d, const Json&) {
             EXPECT_EQ(widgetNamed<QComboBox>(d, "LyricsTrack").currentText(), "Track 9 (unavailable)");
             EXPECT_EQ(d.result["lyrics"]["trackChoice"], 9);
         }},
        {"BadMarginsRefuseOkOnThePageSetupTab", nullptr,
         [](ScoreInformationDialog& d) { widgetNamed<QSpinBox>(d, "Margin_left").setValue(500); },
         [](ScoreInformationDialog& d, const Json&) {
             EXPECT_NE(static_cast<QDialog&>(d).result(), QDialog::Accepted);
             EXPECT_EQ(d.tabs()->currentWidget(), static_cast<QWidget*>(d.pageSetupTab()));
             EXPECT_EQ(widgetNamed<QLabel>(d, "PageSetupStatus").text(), "Margins leave too little room for the score.");
         }},
        {"TextOutsideTheCodePageIsRefusedNamingTheField", nullptr,
         [](ScoreInformationDialog& d) {
             // Leaves the first tab, so that finding index 0 afterwards shows the refusal switched
             // back to it.
             d.tabs()->setCurrentIndex(1);
             widgetNamed<QLineEdit>(d, "Info_artist").setText(QStringLiteral("Антон"));
         },
         [](ScoreInformationDialog& d, const Json& before) {
             EXPECT_NE(static_cast<QDialog&>(d).result(), QDialog::Accepted);
             EXPECT_EQ(d.tabs()->currentIndex(), 0);
             EXPECT_TRUE(widgetNamed<QLabel>(d, "InformationStatus").text().startsWith("Artist: "));
             // A refused OK leaves the result equal to the song the dialog was opened with.
             EXPECT_EQ(d.result, before);
         }},
        {"OverlongFieldIsRefused", nullptr,
         [](ScoreInformationDialog& d) { widgetNamed<QLineEdit>(d, "Info_album").setText(QString(256, 'x')); },
         [](ScoreInformationDialog& d, const Json&) {
             EXPECT_NE(static_cast<QDialog&>(d).result(), QDialog::Accepted);
             EXPECT_TRUE(widgetNamed<QLabel>(d, "InformationStatus").text().startsWith("Album: "));
         }},
        {"MistypedLyricsAndTracksTakeDefaults",
         [](Json& s) {
             // A string stands where an object belongs, and below a number stands for a name;
             // neither may stop OK.
             s["lyrics"] = "none";
             s["tracks"][0]["name"] = 5;
         },
         nullptr,
         [](ScoreInformationDialog& d, const Json&) {
             EXPECT_EQ(static_cast<QDialog&>(d).result(), QDialog::Accepted);
             EXPECT_EQ(d.result["lyrics"]["trackChoice"], 0);
             EXPECT_EQ(d.result["lyrics"]["lines"].size(), 5u);
             // The name 5 is dropped, so the entry is the number 1 and the dash with nothing after
             // it.
             EXPECT_EQ(widgetNamed<QComboBox>(d, "LyricsTrack").itemText(1), QStringLiteral("1 — "));
         }},
    };
    QTemporaryDir folder;
    const Json factory = tesk::editing::blankScore()["song"];
    for (const InformationCase& c : cases) {
        Json song = songWithTracks();
        if (c.prepare)
            c.prepare(song);
        ScoreInformationDialog dialog(song, factory, folder.filePath("settings.ini"));
        if (c.act)
            c.act(dialog);
        dialog.submit();
        c.check(dialog, song);
        // HasFailure covers the whole test, so the loop stops at the first failing case; going on
        // would blame later cases too.
        if (HasFailure()) {
            ADD_FAILURE() << c.name;
            return;
        }
    }
}

TEST(ScoreInformationDialog, SongWithoutNoticeIsNotShown)
{
    Json song = songWithTracks();
    song.erase("notice");
    QTemporaryDir folder;
    // The same song serves as the factory argument, so there is no notice to fall back on either.
    EXPECT_ANY_THROW(ScoreInformationDialog(song, song, folder.filePath("settings.ini")));
}

}
