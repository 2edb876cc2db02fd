// The drum pads: their built-in sounds, what the settings file may hold, the pad editor driven by a script, which
// pads light for a set of notes, and how a lit or pressed pad is painted in a light and a dark window.
#include "panels/percussion_pads.h"

#include "panels/percussion_pad_settings.h"
#include "tests/common/modal_script.h"
#include "view/beep.h"

#include <QComboBox>
#include <QImage>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using tesk::panels::PercussionPads;

// Gives each test a settings file of its own in a temporary folder. It must outlive the panels it
// makes, since their editor callback refers back to it; the tests declare it first for that
// reason.
struct PadsFixture {
    QTemporaryDir folder;
    // Built from the folder's path, so the folder has to be declared before it.
    QString settingsPath = folder.filePath(QStringLiteral("TeskRivare.ini"));
    // Answers the pad editor as a user would; a dialog it leaves open counts as cancelled.
    std::function<void(QDialog&)> script;

    std::unique_ptr<PercussionPads> make()
    {
        // The script is looked up when the editor opens and not when the panel is made, so a test
        // may set it afterwards. A dialog nobody has finished has the result 0, which is Rejected.
        return std::make_unique<PercussionPads>(settingsPath, [this](QDialog& dialog) {
            if (script)
                script(dialog);
            return dialog.result();
        });
    }
    void store(const QString& key, const QVariant& value)
    {
        // The local object writes its changes out when it is destroyed, so the value is in the
        // file before a panel is made.
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    // Gives an invalid QVariant for a key that was never written, which is how the cancel test
    // tells that nothing was saved.
    QVariant stored(const QString& key) const
    {
        const QSettings settings(settingsPath, QSettings::IniFormat);
        return settings.value(key);
    }
};

struct DefaultPad {
    int note;
    const char* name;
    int string;
};

// The General MIDI names written out here, not taken from the program, so a wrong name table shows.
constexpr std::array<DefaultPad, 16> defaultPads{{
    {41, "Low Floor Tom", 4},  {43, "High Floor Tom", 4}, {45, "Low Tom", 4},         {47, "Low-Mid Tom", 4},
    {48, "Hi-Mid Tom", 4},     {50, "High Tom", 4},       {51, "Ride Cymbal 1", 2},   {53, "Ride Bell", 2},
    {36, "Bass Drum 1", 6},    {38, "Acoustic Snare", 5}, {42, "Closed Hi-Hat", 3},   {46, "Open Hi-Hat", 3},
    {49, "Crash Cymbal 1", 1}, {57, "Crash Cymbal 2", 1}, {52, "Chinese Cymbal", 1},  {55, "Splash Cymbal", 1},
}};

TEST(PercussionPads, FreshSettingsGiveTheSixteenBuiltInPadsInTwoRowsOfEight)
{
    PadsFixture fixture;
    const auto pads = fixture.make();
    // Shown so that the layout has run; the positions compared below are not settled before.
    pads->show();
    EXPECT_EQ(pads->objectName(), QStringLiteral("PercussionPads"));
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("pad " + std::to_string(i));
        const DefaultPad& expected = defaultPads[static_cast<std::size_t>(i)];
        const tesk::panels::PercussionPad* pad = pads->pad(i);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->objectName(), QStringLiteral("PercussionPad_%1").arg(i));
        EXPECT_EQ(pad->assignment().note, expected.note);
        EXPECT_EQ(pad->assignment().string, expected.string);
        EXPECT_EQ(pad->text(), QLatin1String(expected.name));
        EXPECT_EQ(pad->size(), QSize(76, 52));
        // A pad that took the focus would draw the keyboard away from the widget the user was
        // working in.
        EXPECT_EQ(pad->focusPolicy(), Qt::NoFocus);
        // Row i / 8, column i % 8.
        EXPECT_EQ(pad->geometry().left(), pads->pad(i % 8)->geometry().left());
        // 8 * (i / 8) is the first pad of the row: pad 11 must share its top edge with pad 8 and
        // its left edge with pad 3.
        EXPECT_EQ(pad->geometry().top(), pads->pad(8 * (i / 8))->geometry().top());
        if (i % 8 > 0) {
            // QRect::right() is the last pixel inside, so 1 leads to the first one outside and 4
            // is the gap; the pads start 76 + 4 = 80 pixels apart.
            EXPECT_EQ(pad->geometry().left(), pads->pad(i - 1)->geometry().right() + 1 + 4);
        }
    }
    EXPECT_GT(pads->pad(8)->geometry().top(), pads->pad(0)->geometry().bottom());
    EXPECT_EQ(pads->pad(8)->toolTip(), QStringLiteral("Bass Drum 1 (MIDI 36)\nPreferred string: 6"));
    // An index outside 0 to 15 gives a null pointer on either side.
    EXPECT_EQ(pads->pad(16), nullptr);
    EXPECT_EQ(pads->pad(-1), nullptr);
    // The panel keeps the size its pads and the edit toggle need.
    EXPECT_EQ(pads->minimumSize(), pads->maximumSize());
    // Eight pads and seven gaps make 636 pixels; this is only a lower bound because the edit
    // toggle needs room as well.
    EXPECT_GE(pads->width(), 8 * 76 + 7 * 4);
    EXPECT_EQ(pads->height(), 2 * 52 + 4);
}

// Notes are held within 0 to 127 and strings within 1 to 16. Text that is no number reads as 0,
// which is a valid note but is raised to 1 as a string.
TEST(PercussionPads, StoredValuesAreClampedWhenRead)
{
    struct Case {
        const char* name;
        // A QVariant, so a case can store text where a number belongs.
        QVariant note;
        QVariant string;
        int expectedNote;
        int expectedString;
    };
    const std::vector<Case> cases = {
        {"InRange", 39, 2, 39, 2},
        {"StringZeroReadsAsOne", 38, 0, 38, 1},
        {"StringTwentyReadsAsSixteen", 38, 20, 38, 16},
        {"NoteTwoHundredReadsAs127", 200, 5, 127, 5},
        {"NegativeNoteReadsAsZero", -4, 5, 0, 5},
        {"TextReadsAsZeroThenClamped", QStringLiteral("snare"), QStringLiteral("low"), 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PadsFixture fixture;
        // Both values are stored before the panel is made, because it reads its assignments then.
        fixture.store(QStringLiteral("Percussion/Pad5/Note"), test.note);
        fixture.store(QStringLiteral("Percussion/Pad5/String"), test.string);
        const auto pads = fixture.make();
        EXPECT_EQ(pads->assignment(5).note, test.expectedNote);
        EXPECT_EQ(pads->assignment(5).string, test.expectedString);
        // The neighbours keep their built-in assignment.
        EXPECT_EQ(pads->assignment(4).note, 48);
        EXPECT_EQ(pads->assignment(6).note, 51);
    }
}

// Takes one reassignment through the whole round: editor, pad, settings file, a second panel that
// reads it back, and the click that plays it.
TEST(PercussionPads, EditorReassignsAPadAndTheSettingsFileKeepsIt)
{
    PadsFixture fixture;
    const auto pads = fixture.make();
    std::vector<std::pair<int, int>> played;
    pads->padClicked = [&](int note, int string) { played.emplace_back(note, string); };
    QStringList seen;
    // The checks inside run while the editor is open; the names collected in seen prove afterwards
    // that it did open.
    fixture.script = ([&](QDialog& dialog) {
        seen << dialog.objectName() << dialog.windowTitle();
        auto& sound = tesk::testing::widgetNamed<QComboBox>(dialog, QStringLiteral("PercussionPadSound"));
        auto& string = tesk::testing::widgetNamed<QSpinBox>(dialog, QStringLiteral("PercussionPadString"));
        // The editor opens on what the pad holds.
        EXPECT_EQ(sound.currentData().toInt(), 47);
        // One entry for each MIDI note, in order, so the index in the list is the note number,
        // also for notes without a drum name.
        EXPECT_EQ(sound.count(), 128);
        EXPECT_EQ(sound.itemText(39), QStringLiteral("39 - Hand Clap"));
        EXPECT_EQ(sound.itemText(0), QStringLiteral("0 - MIDI note 0"));
        EXPECT_EQ(string.value(), 4);
        EXPECT_EQ(string.minimum(), 1);
        EXPECT_EQ(string.maximum(), 16);
        tesk::testing::choose(dialog, QStringLiteral("PercussionPadSound"), QStringLiteral("39 - Hand Clap"));
        string.setValue(2);
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });

    // Goes through the button the user has, not through setEditMode, so the toggle's connection is
    // covered too.
    tesk::testing::widgetNamed<QAbstractButton>(*pads, QStringLiteral("PercussionEditMode")).click();
    ASSERT_TRUE(pads->editMode());
    pads->pad(3)->click();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("PercussionPadEditor"), QStringLiteral("Edit Drum Pad")}));
    EXPECT_TRUE(played.empty()) << "a click in edit mode enters nothing";
    EXPECT_EQ(fixture.stored(QStringLiteral("Percussion/Pad3/Note")).toInt(), 39);
    EXPECT_EQ(fixture.stored(QStringLiteral("Percussion/Pad3/String")).toInt(), 2);
    EXPECT_EQ(pads->pad(3)->text(), QStringLiteral("Hand Clap"));
    EXPECT_EQ(pads->pad(3)->toolTip(), QStringLiteral("Hand Clap (MIDI 39)\nPreferred string: 2"));
    // Finishing the editor does not leave edit mode; further pads can be edited without pressing
    // the toggle again.
    EXPECT_TRUE(pads->pad(3)->editMode());

    // A new panel reads the reassignment back; the edit toggle starts off.
    const auto reopened = fixture.make();
    EXPECT_EQ(reopened->assignment(3).note, 39);
    EXPECT_EQ(reopened->assignment(3).string, 2);
    // Edit mode belongs to the open panel and is not restored from the settings.
    EXPECT_FALSE(reopened->editMode());

    // With the toggle off again a click plays the reassigned pad.
    tesk::testing::widgetNamed<QAbstractButton>(*pads, QStringLiteral("PercussionEditMode")).click();
    pads->pad(3)->click();
    EXPECT_EQ(played, (std::vector<std::pair<int, int>>{{39, 2}}));
    // Each opening of the editor adds two strings, so a size of still 2 shows that the last click
    // did not open it.
    EXPECT_EQ(seen.size(), 2);
}

TEST(PercussionPads, CancelledEditorChangesNothing)
{
    PadsFixture fixture;
    const auto pads = fixture.make();
    // A sound is really chosen before Cancel, so the test would notice a choice applied while the
    // dialog is open.
    fixture.script = ([&](QDialog& dialog) {
        tesk::testing::choose(dialog, QStringLiteral("PercussionPadSound"), QStringLiteral("39 - Hand Clap"));
        tesk::testing::press(dialog, QDialogButtonBox::Cancel);
    });
    pads->setEditMode(true);
    pads->pad(9)->click();
    EXPECT_EQ(pads->assignment(9).note, 38);
    EXPECT_EQ(pads->pad(9)->text(), QStringLiteral("Acoustic Snare"));
    // The key must be absent altogether; writing the unchanged built-in note would count as a
    // change as well.
    EXPECT_FALSE(fixture.stored(QStringLiteral("Percussion/Pad9/Note")).isValid());
}

TEST(PercussionPads, EditorThatFailsBeepsInsteadOfLeavingTheClick)
{
    PadsFixture fixture;
    const auto pads = fixture.make();
    // The exception travels from the editor callback up into the pad's click handler, which has to
    // stop it there: Qt does not support exceptions thrown through its signal and event code.
    fixture.script = ([](QDialog&) { throw std::runtime_error("no editor"); });
    pads->setEditMode(true);
    // The counter runs on for the whole program, so only its difference is compared.
    const int beeps = tesk::beepCount();
    EXPECT_NO_THROW(pads->pad(2)->click());
    EXPECT_EQ(tesk::beepCount(), beeps + 1);
    EXPECT_EQ(pads->assignment(2).note, 45);
}

TEST(PercussionPads, ExactlyThePadsOfTheSoundingNotesLight)
{
    PadsFixture fixture;
    // Pad 0 gets the snare that pad 9 has built in, but with string 3 instead of 5, so one note
    // belongs to two pads.
    fixture.store(QStringLiteral("Percussion/Pad0/Note"), 38);
    fixture.store(QStringLiteral("Percussion/Pad0/String"), 3);
    const auto pads = fixture.make();
    // No pad holds 99, so it must light nothing; 36 and 38 light pads 0, 8 and 9.
    pads->setLitNotes({36, 38, 99});
    for (int i = 0; i < 16; ++i) {
        const int note = pads->assignment(i).note;
        EXPECT_EQ(pads->pad(i)->highlighted(), note == 36 || note == 38) << "pad " << i;
    }
    // Two pads share the snare; both light, and the first in index order gives the string.
    EXPECT_TRUE(pads->pad(0)->highlighted());
    EXPECT_TRUE(pads->pad(9)->highlighted());
    // Pad 0 comes before pad 9, so its string 3 wins over 5.
    EXPECT_EQ(pads->preferredString(38), 3);
    EXPECT_EQ(pads->preferredString(36), 6);
    EXPECT_EQ(pads->preferredString(99), std::nullopt);
    // Each call replaces the lit set and does not add to it, so an empty set turns all pads off.
    pads->setLitNotes({});
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(pads->pad(i)->highlighted()) << "pad " << i;
    EXPECT_TRUE(pads->pad(4)->setHighlighted(true));
    EXPECT_FALSE(pads->pad(4)->setHighlighted(true)) << "an unchanged flag reports no change";
}

// The colour in the middle of the pad's face, left of its text.
QColor faceColour(tesk::panels::PercussionPad& pad)
{
    QImage image(pad.size(), QImage::Format_ARGB32);
    // Starts transparent, so the pixel read below has a colour only if the pad painted it.
    image.fill(Qt::transparent);
    pad.render(&image);
    return image.pixelColor(8, 22);
}

// Sums the differences of the three channels, from 0 for equal colours to 765 for black against
// white. The light button and the highlight are 185 + 115 + 15 = 315 apart, far beyond the limits
// of 40 and 60 used below.
int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Both windows have the same highlight in their palette, yet only the light one shows it: in the
// dark window the face must come near the red (185, 48, 48), which is 369 away from that
// highlight.
TEST(PercussionPads, LitAndPressedPadsTakeTheHighlightColoursOfTheirWindow)
{
    struct Case {
        const char* name;
        QColor window;
        QColor button;
        QColor highlight;
        QColor lit;  // the colour the face of a lit pad is near
    };
    const std::vector<Case> cases = {
        {"Light", QColor(240, 240, 240), QColor(225, 225, 225), QColor(40, 110, 210), QColor(40, 110, 210)},
        {"Dark", QColor(45, 45, 45), QColor(60, 60, 60), QColor(40, 110, 210), QColor(185, 48, 48)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tesk::panels::PercussionPad pad;
        QPalette palette;
        palette.setColor(QPalette::Window, test.window);
        palette.setColor(QPalette::Button, test.button);
        palette.setColor(QPalette::Highlight, test.highlight);
        pad.setPalette(palette);
        pad.setText(QStringLiteral("Acoustic Snare"));

        // The plain face is measured first, so a pad that is painted in the lit colour from the
        // start fails here.
        const QColor plain = faceColour(pad);
        EXPECT_LT(colourDistance(plain, test.button), 40) << plain.name().toStdString();
        pad.setHighlighted(true);
        const QColor lit = faceColour(pad);
        EXPECT_LT(colourDistance(lit, test.lit), 60) << lit.name().toStdString();
        // Cleared before the pad is pressed, so the colour measured next comes from the pressed
        // state alone.
        pad.setHighlighted(false);
        // Sets the pressed look without a click, so no handler runs.
        pad.setDown(true);
        const QColor pressed = faceColour(pad);
        EXPECT_LT(colourDistance(pressed, test.lit), 60) << pressed.name().toStdString();
    }
}

}
