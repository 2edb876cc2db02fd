// The scale detection dialog: the rows it lists, the choice it hands back, and what it says when there is
// nothing to rate or the score cannot be read.
#include "dialogs/scales/scale_detection_dialog.h"

#include "common/melody_song.h"
#include "scales/scale_library.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace tesk;
using tesk::dialogs::IntelligentScaleDetection;
namespace tunes = tesk::testing;

namespace {

const scaleLibrary::Library& detectionScales()
{
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    return library;
}

// A in the bass, then A B C E F and A again: A Aeolian.
Json aeolianSong()
{
    return tunes::melodySong({tunes::melodyTrack({{{45, 1}}, {{59, 4}, {60, 4}, {64, 4}, {65, 4}}, {{57, 2}}})});
}

}

TEST(ScaleDetectionDialog, ListsTheBestTwentyFiveAndHandsBackTheChoice)
{
    const Json song = aeolianSong();
    IntelligentScaleDetection dialog(song, 0, 0, nullptr, detectionScales());
    EXPECT_EQ(dialog.results->topLevelItemCount(), 25);
    ASSERT_NE(dialog.results->currentItem(), nullptr);
    EXPECT_EQ(dialog.results->currentItem()->text(0), QStringLiteral("A Aeolian Mode"));
    EXPECT_EQ(dialog.results->currentItem()->text(1), QStringLiteral("100%"));
    EXPECT_EQ(dialog.results->currentItem()->text(3), QStringLiteral("A, B, C, D, E, F, G"));
    EXPECT_TRUE(dialog.setScaleButton->isEnabled());

    // Without a callback Set Scale does nothing and the dialog stays open.
    dialog.show();
    dialog.setScaleButton->click();
    EXPECT_TRUE(dialog.isVisible());

    std::vector<std::pair<int, int>> chosen;
    dialog.scaleChosen = [&chosen](int root, int scaleIndex) { chosen.emplace_back(root, scaleIndex); };
    dialog.results->setCurrentItem(dialog.results->topLevelItem(1));
    const int secondRoot = dialog.results->topLevelItem(1)->data(0, Qt::UserRole).toInt();
    const int secondScale = dialog.results->topLevelItem(1)->data(0, Qt::UserRole + 1).toInt();
    dialog.setScaleButton->click();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], std::make_pair(secondRoot, secondScale));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ScaleDetectionDialog, FewerCandidatesThanRowsAreAllShown)
{
    const scaleLibrary::Library two = scaleLibrary::parseScalesText("[Scales]\n(a)=5\nIonian Mode=1,3,5,6,8,10,12\n");
    const Json song = aeolianSong();
    IntelligentScaleDetection dialog(song, 0, 0, nullptr, two);
    EXPECT_EQ(dialog.results->topLevelItemCount(), 12);
    dialog.diatonicOnlyBox->setChecked(false);
    EXPECT_EQ(dialog.results->topLevelItemCount(), 12);
}

TEST(ScaleDetectionDialog, SaysWhenThereIsNothingToRate)
{
    struct Case {
        const char* name;
        Json song;
        std::function<void(IntelligentScaleDetection&)> setUp;
        QString tip;
    };
    Json unreadable = aeolianSong();
    unreadable["tracks"][0]["measures"] = 7;
    const Case cases[] = {
        {"percussion only", tunes::melodySong({tunes::melodyTrack({{{45, 1}}}, 0, true)}), {},
         QStringLiteral("No pitched notes in this range.")},
        {"the other track alone", tunes::melodySong({tunes::melodyTrack({{{45, 1}}}, 0, true), tunes::melodyTrack({{{45, 1}}})}),
         [](IntelligentScaleDetection& dialog) { dialog.allTracksBox->setChecked(false); },
         QStringLiteral("No pitched notes in this range.")},
        {"a selection never handed in", aeolianSong(),
         [](IntelligentScaleDetection& dialog) {
             dialog.selectionButton->setEnabled(true);
             dialog.selectionButton->setChecked(true);
         },
         QStringLiteral("No pitched notes in this range.")},
        {"a score that cannot be read", unreadable, {}, QString()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        IntelligentScaleDetection dialog(test.song, 0, 0, nullptr, detectionScales());
        if (test.setUp)
            test.setUp(dialog);
        EXPECT_EQ(dialog.results->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.setScaleButton->isEnabled());
        if (test.tip.isEmpty())
            EXPECT_FALSE(dialog.results->toolTip().isEmpty()) << "the reason is told";
        else
            EXPECT_EQ(dialog.results->toolTip(), test.tip);
    }
}

TEST(ScaleDetectionDialog, BarRangeFollowsItsSpinBoxes)
{
    // Bar 1 in A minor, bar 2 in E major (E F# G# B).
    const Json song = tunes::melodySong(
        {tunes::melodyTrack({{{45, 2}, {59, 8}, {60, 8}, {64, 8}, {65, 8}}, {{40, 2}, {54, 8}, {56, 8}, {59, 8}, {63, 8}}})});
    IntelligentScaleDetection dialog(song, 0, 1, nullptr, detectionScales());
    EXPECT_EQ(dialog.firstBar->value(), 2);
    EXPECT_FALSE(dialog.firstBar->isEnabled());
    dialog.barRangeButton->setChecked(true);
    EXPECT_TRUE(dialog.firstBar->isEnabled());
    EXPECT_EQ(dialog.results->currentItem()->text(0), QStringLiteral("E Ionian Mode"));
    dialog.firstBar->setValue(1);
    dialog.lastBar->setValue(1);
    EXPECT_EQ(dialog.results->currentItem()->text(0), QStringLiteral("A Aeolian Mode"));
}

TEST(ScaleDetectionDialog, ATypedBarIsAnalysedOnceCommittedAndNeverOnTheWay)
{
    // Bar 1 in A minor, bar 2 in E major (E F# G# B).
    const Json song = tunes::melodySong(
        {tunes::melodyTrack({{{45, 2}, {59, 8}, {60, 8}, {64, 8}, {65, 8}}, {{40, 2}, {54, 8}, {56, 8}, {59, 8}, {63, 8}}})});
    IntelligentScaleDetection dialog(song, 0, 1, nullptr, detectionScales());
    dialog.barRangeButton->setChecked(true);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto best = [&dialog] { return dialog.results->currentItem()->text(0); };
    ASSERT_EQ(best(), QStringLiteral("E Ionian Mode"));

    // "1" typed over the first bar is not analysed until Enter commits it, and moves no other box.
    dialog.firstBar->setFocus();
    dialog.firstBar->selectAll();
    QTest::keyClick(dialog.firstBar, Qt::Key_1);
    EXPECT_EQ(dialog.firstBar->text(), QStringLiteral("1"));
    EXPECT_EQ(best(), QStringLiteral("E Ionian Mode"));
    QTest::keyClick(dialog.firstBar, Qt::Key_Return);
    EXPECT_EQ(dialog.firstBar->value(), 1);
    EXPECT_EQ(dialog.lastBar->value(), 2);
    const QString bothBars = best();

    // The same for the last bar: bar 1 alone, A minor, once committed.
    dialog.lastBar->setFocus();
    dialog.lastBar->selectAll();
    QTest::keyClick(dialog.lastBar, Qt::Key_1);
    EXPECT_EQ(best(), bothBars);
    QTest::keyClick(dialog.lastBar, Qt::Key_Return);
    EXPECT_EQ(dialog.firstBar->value(), 1);
    EXPECT_EQ(dialog.lastBar->value(), 1);
    EXPECT_EQ(best(), QStringLiteral("A Aeolian Mode"));

    // A first bar typed past the last one keeps its number when it is committed by leaving the box, and takes
    // the last bar along: bar 2 alone, E major.
    dialog.firstBar->setFocus();
    dialog.firstBar->selectAll();
    QTest::keyClick(dialog.firstBar, Qt::Key_2);
    dialog.lastBar->setFocus();
    EXPECT_EQ(dialog.firstBar->value(), 2);
    EXPECT_EQ(dialog.lastBar->value(), 2);
    EXPECT_EQ(best(), QStringLiteral("E Ionian Mode"));
}

TEST(ScaleDetectionDialog, ReadsEveryPartAtItsSoundAndHandsTheRootBackInTheCursorTracksFrame)
{
    // D E F G A B C over a low D (D3) on two tracks; the second is a guitar tuned a whole step down, shown two
    // semitones above its sound. A scale is a set of sounding pitches: D Dorian whichever tracks are read, and the
    // root chosen goes back as the cursor's track shows it (E on the second track, D on the first).
    const tunes::Melody dorian{{{50, 1}}, {{62, 4}, {64, 4}, {65, 4}, {67, 4}}, {{69, 4}, {71, 4}, {72, 4}, {62, 4}}};
    const Json song = tunes::melodySong({tunes::melodyTrack(dorian), tunes::melodyTrack(dorian)});
    const int dorianIndex = scaleLibrary::indexOf(detectionScales(), QStringLiteral("Dorian Mode"));
    ASSERT_GE(dorianIndex, 0);
    struct Case {
        const char* name;
        int track;
        bool allTracks;
        std::vector<int> transpositions;
        int handedRoot;
    };
    const Case cases[] = {
        {"frames that differ", 0, true, {0, 2}, 2},
        {"a frame both share", 1, true, {2, 2}, 4},
        {"the transposed track alone", 1, false, {0, 2}, 4},
        {"the track at its sound alone", 0, false, {0, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntelligentScaleDetection dialog(song, c.track, 0, nullptr, detectionScales());
        dialog.transpositions = c.transpositions;
        dialog.diatonicOnlyBox->setChecked(true);
        dialog.allTracksBox->setChecked(c.allTracks);
        dialog.detectScales();
        ASSERT_NE(dialog.results->currentItem(), nullptr);
        EXPECT_EQ(dialog.results->currentItem()->text(0), QStringLiteral("D Dorian Mode"));
        std::vector<std::pair<int, int>> chosen;
        dialog.scaleChosen = [&chosen](int root, int scaleIndex) { chosen.emplace_back(root, scaleIndex); };
        dialog.applySelectedScale();
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].first, c.handedRoot);
    }
}
