// The shared dialog pieces (effect dialog base, value combo, colour combo, "Apply To" extent) and the bar, tempo
// and loop dialogs on their own: what they open with and what they hand back.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/bar/bar_dialog_frame.h"
#include "dialogs/bar/key_signature_dialog.h"
#include "dialogs/bar/loop_options.h"
#include "dialogs/bar/repeat_dialogs.h"
#include "dialogs/bar/tempo_dialog.h"
#include "dialogs/bar/time_signature_dialog.h"
#include "dialogs/bar/triplet_feel_dialog.h"
#include "dialogs/effects/effect_dialog_base.h"
#include "dialogs/track/color_combo.h"
#include "model/defaults.h"
#include "tests/common/modal_script.h"

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Tests each dialog without running it modally: a test builds it from a default header or song
// with a few fields changed, works its widgets through public members or object names, calls
// accept() and compares the result member. Most tests walk a table of named cases, with
// SCOPED_TRACE telling which one failed. Since the dialogs are never shown here, messages are
// checked with isVisibleTo(), which ignores the hidden window.
Json plainHeader()
{
    return tesk::editing::defaults().at("MeasureHeader");
}

// Makes one header per feel, each a copy of the default with only the feel's value replaced, so
// bars differ in nothing else. {0, 1} gives two headers that an extent search on "tripletFeel"
// tells apart.
Json headersWithFeels(std::initializer_list<int> feels)
{
    Json headers = Json::array();
    for (int feel : feels) {
        Json header = plainHeader();
        header["tripletFeel"]["value"] = feel;
        headers.push_back(header);
    }
    return headers;
}

// The result is the zero-based index of the last bar reached, inclusive. Mode 0 keeps to the bar,
// mode 1 runs on while the value equals that of the starting bar, and mode 2 goes to the last
// header. For feels {1, 0, 0, 0, 1} from bar 1 in mode 1, bars 2 and 3 match and bar 4 differs,
// giving 3. Without headers the answer is -1, below any valid index.
TEST(ApplyToExtent, ReachesTheBarTheRunOrTheEnd)
{
    const struct {
        const char* name;
        Json headers;
        int bar;
        int mode;
        int expected;
    } cases[] = {
        {"one bar", headersWithFeels({0, 0, 0}), 0, 0, 0},
        {"until next change covers the run", headersWithFeels({1, 0, 0, 0, 1}), 1, 1, 3},
        {"the run stops at the first difference, not at a later equal", headersWithFeels({0, 0, 1, 0}), 0, 1, 1},
        {"at the last bar only the bar", headersWithFeels({0, 0}), 1, 1, 1},
        {"next bar differs", headersWithFeels({0, 1, 1}), 0, 1, 0},
        {"until the end passes other values", headersWithFeels({0, 1, 2}), 0, 2, 2},
        {"no headers", Json(), 0, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tesk::barDialogs::applyToExtent(c.headers, c.bar, c.mode, "tripletFeel"), c.expected);
    }
}

// An effect of one integer "amount", shown in a spin box.
class AmountDialog : public EffectDialogBase {
public:
    explicit AmountDialog(const Json& effect)
        : EffectDialogBase(effect, QStringLiteral("AmountDialog"), QStringLiteral("Amount"), nullptr)
    {
        amount = new QSpinBox(this);
        // The value is set before the signal is connected; the other way round, construction
        // itself would mark the dialog edited, and an untouched effect would come back rebuilt
        // instead of as stored. The spin box shows 3 whatever effect is passed in, so a 9 in a
        // result can only come from the stored effect.
        amount->setValue(3);
        content->addWidget(amount);
        connect(amount, &QSpinBox::valueChanged, this, [this] { markEdited(); });
    }
    // The "built" member marks an effect made from the widgets, which lets the tests tell it from
    // a stored one handed back.
    Json effect() const override { return Json{{"amount", amount->value()}, {"built", true}}; }
    QSpinBox* amount = nullptr;
};

// accept() decides between three outcomes: a null start or an edit builds the effect from the
// widgets, an untouched stored effect returns with its unknown members intact, and an enable box
// switched off or Clear gives null.
TEST(EffectDialogBase, HandsBackTheBuiltTheUntouchedOrNoEffect)
{
    const struct {
        const char* name;
        Json initial;
        std::function<void(AmountDialog&)> act;
        Json expected;
    } cases[] = {
        {"opened on null builds from the widgets", Json(), [](AmountDialog& d) { d.accept(); },
         Json{{"amount", 3}, {"built", true}}},
        {"untouched comes back as stored", Json{{"amount", 9}, {"extra", "kept"}}, [](AmountDialog& d) { d.accept(); },
         Json{{"amount", 9}, {"extra", "kept"}}},
        {"an edit rebuilds", Json{{"amount", 9}},
         [](AmountDialog& d) {
             d.amount->setValue(5);
             d.accept();
         },
         Json{{"amount", 5}, {"built", true}}},
        {"enable box off gives null", Json{{"amount", 9}},
         [](AmountDialog& d) {
             d.addEnableCheckBox();
             // The box starts on for this stored effect, so one click turns it off.
             d.enableBox->click();
             d.accept();
         },
         Json()},
        {"clear gives null whatever the enable box says", Json{{"amount", 9}},
         [](AmountDialog& d) {
             d.addPreviewButtons();
             // The edit comes first to show that Clear wins over it. Clear also closes the dialog
             // as accepted, which is why this case makes no accept() call.
             d.amount->setValue(1);
             widgetNamed<QPushButton>(d, "EffectClear").click();
         },
         Json()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AmountDialog dialog(c.initial);
        c.act(dialog);
        // The result member hides QDialog::result(), so the dialog code has to be asked for with
        // the qualified name.
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
        EXPECT_EQ(dialog.result, c.expected);
    }
}

TEST(EffectDialogBase, PreviewReceivesTheEffectThenNull)
{
    // Braces are needed here: with parentheses, the line would declare a function taking a
    // function that returns Json.
    AmountDialog dialog{Json()};
    dialog.addPreviewButtons();
    std::vector<Json> seen;
    // The callback is assigned after the buttons are added, so it has to be looked up at the
    // click. The first click sends the effect built from the widgets, the second sends null.
    dialog.preview = [&seen](const Json& effect) { seen.push_back(effect); };
    auto& button = widgetNamed<QToolButton>(dialog, "EffectPreview");
    button.click();
    button.click();
    EXPECT_EQ(seen, (std::vector<Json>{Json{{"amount", 3}, {"built", true}}, Json()}));
}

TEST(ValueCombo, KeepsAStoredValueOutsideTheList)
{
    // The stored 7 matches none of 16, 32 and 64, so a fourth item carrying it is added and
    // selected. Otherwise, merely opening a dialog would replace the value with a listed one. The
    // combo has no parent, hence the unique_ptr.
    std::unique_ptr<QComboBox> combo(tesk::dialogs::makeValueCombo(
        QStringLiteral("Values"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {16, 32, 64}, 7));
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Imported value (7)"));
    EXPECT_EQ(combo->currentData().toInt(), 7);
    // A listed value adds no item: 32 selects index 1 of the two.
    std::unique_ptr<QComboBox> listed(tesk::dialogs::makeValueCombo(
        QStringLiteral("Values"), {QStringLiteral("a"), QStringLiteral("b")}, {16, 32}, 32));
    EXPECT_EQ(listed->count(), 2);
    EXPECT_EQ(listed->currentIndex(), 1);
}

// Eight swatches come first and the custom entry is last, at index 8. Its item data holds a colour
// only when the initial one is valid and matches no swatch; an invalid initial colour also selects
// Custom, but with no colour behind it.
TEST(ColorComboBox, SelectsASwatchOrTheCustomColourAndFallsBackOnCancel)
{
    const struct {
        const char* name;
        QColor initial;
        QString current;
        QColor custom;
    } cases[] = {
        {"a swatch", QColor(255, 153, 51), QStringLiteral("Orange"), QColor()},
        {"another colour", QColor(10, 20, 30), QStringLiteral("Custom"), QColor(10, 20, 30)},
        {"no colour", QColor(), QStringLiteral("Custom"), QColor()},
    };
    QWidget parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent widget owns the combos, so the raw pointers need no delete.
        QComboBox* combo = tesk::colorComboBox(&parent, c.initial, QStringLiteral("TrackColor"));
        EXPECT_EQ(combo->count(), 9);
        EXPECT_EQ(combo->currentText(), c.current);
        EXPECT_EQ(combo->itemData(8).value<QColor>(), c.custom);
    }

    QColor offered;
    QColor answer;
    // The injected chooser replaces the modal colour dialog. It captures by reference, so each
    // step sets its reply in answer beforehand and reads the starting colour from offered
    // afterwards.
    QComboBox* combo = tesk::colorComboBox(&parent, QColor(0, 0, 255), QStringLiteral("MarkerColor"),
                                           [&](const QColor& start, QWidget*, const QString& title) {
                                               offered = start;
                                               EXPECT_EQ(title, QStringLiteral("Custom color"));
                                               return answer;
                                           });
    answer = QColor(1, 2, 3);
    combo->setCurrentIndex(8);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the test
    // emits it by hand.
    emit combo->activated(8);
    EXPECT_EQ(combo->currentData().value<QColor>(), QColor(1, 2, 3));
    // An invalid colour is the chooser's cancel. Swatch 2 is activated first so that the combo has
    // an item to return to; the custom colour chosen earlier must survive the cancel.
    answer = QColor();
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    combo->setCurrentIndex(8);
    emit combo->activated(8);
    EXPECT_EQ(offered, QColor(1, 2, 3)) << "the chooser starts on the earlier custom colour";
    EXPECT_EQ(combo->currentIndex(), 2) << "a cancelled choice returns to the item chosen before";
    EXPECT_EQ(combo->itemData(8).value<QColor>(), QColor(1, 2, 3));
}

// The total is the bar's length in eighths, numerator * 8 / denominator: 7/4 gives 14, filled as
// 2, 2, 2 and the remaining 8. 6/8 and 12/8 are grouped in threes. 3/16 comes to 1.5, which whole
// groups cannot express, so they are zeroed and disabled while OK stays available. An empty
// numerator counts as 0 and blocks OK.
TEST(TimeSignatureDialog, ResetsBeamGroupsForTheSignature)
{
    const struct {
        const char* numerator;
        const char* denominator;
        std::array<int, 4> groups;
        bool enabled;
        QString total;
        bool ok;
    } cases[] = {
        {"7", "4", {2, 2, 2, 8}, true, "14", true},  {"3", "4", {2, 2, 2, 0}, true, "6", true},
        {"5", "4", {2, 2, 2, 4}, true, "10", true},  {"7", "8", {2, 2, 2, 1}, true, "7", true},
        {"6", "8", {3, 3, 0, 0}, true, "6", true},   {"12", "8", {3, 3, 3, 3}, true, "12", true},
        {"3", "16", {0, 0, 0, 0}, false, "1.5", true}, {"", "4", {0, 0, 0, 0}, true, "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.numerator) + "/" + c.denominator);
        tesk::TimeSignatureDialog dialog(plainHeader(), nullptr);
        dialog.numeratorBox->setEditText(QString::fromLatin1(c.numerator));
        tesk::testing::choose(dialog, QStringLiteral("Denominator"), QString::fromLatin1(c.denominator));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(dialog.beamGroup[i]->value(), c.groups[i]) << "group " << i + 1;
            EXPECT_EQ(dialog.beamGroup[i]->isEnabled(), c.enabled);
        }
        EXPECT_EQ(dialog.total->text(), c.total);
        EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled(), c.ok);
        EXPECT_EQ(dialog.message->isVisibleTo(&dialog), !c.ok);
    }
}

// A bad numerator must be reported as such, even where the beam groups might be complained of too.
// Empty and non-numeric text read as below 1, and 128 is one past the upper limit. The last case
// is the control: a good numerator leaves the message empty and hidden, with OK enabled.
TEST(TimeSignatureDialog, SaysWhatIsWrongWithTheNumeratorBeforeTheBeamGroups)
{
    const struct {
        const char* name;
        int stored;         // numerator of the header the dialog opens on
        const char* typed;  // typed over it; nullptr to keep it
        QString message;
    } cases[] = {
        {"zero", 4, "0", QStringLiteral("The numerator must be at least 1.")},
        {"nothing typed", 4, "", QStringLiteral("The numerator must be at least 1.")},
        {"not a number", 4, "x", QStringLiteral("The numerator must be at least 1.")},
        {"more than a file keeps", 128, nullptr, QStringLiteral("The numerator must be at most 127.")},
        {"seven", 4, "7", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json header = plainHeader();
        header["timeSignature"]["numerator"] = c.stored;
        tesk::TimeSignatureDialog dialog(header, nullptr);
        if (c.typed != nullptr)
            dialog.numeratorBox->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.message->text(), c.message);
        EXPECT_EQ(dialog.message->isVisibleTo(&dialog), !c.message.isEmpty());
        EXPECT_EQ(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled(), c.message.isEmpty());
    }
}

TEST(TimeSignatureDialog, KeepsStoredBeamsAndAnImportedDenominator)
{
    Json header = plainHeader();
    header["timeSignature"]["beams"] = Json::array({3, 3, 2, 0});
    tesk::TimeSignatureDialog dialog(header, nullptr);
    EXPECT_EQ(dialog.beamGroups(), Json::array({3, 3, 2, 0}));
    // The stored groups add up to 8; raising the first from 3 to 4 makes 9, which no longer fits
    // the total.
    dialog.beamGroup[0]->setValue(4);
    EXPECT_FALSE(dialog.buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.message->text(), QStringLiteral("Beam groups must add up to the total."));

    // The header keeps its stored beams while the denominator becomes 64. That value stays
    // selected, and the unchanged groups must not block OK.
    header["timeSignature"]["denominator"]["value"] = 64;
    tesk::TimeSignatureDialog imported(header, nullptr);
    EXPECT_EQ(imported.denominator(), 64);
    EXPECT_EQ(imported.denominatorBox->count(), 7);
    EXPECT_TRUE(imported.buttons->button(QDialogButtonBox::Ok)->isEnabled());

    header["timeSignature"]["numerator"] = 128;
    tesk::TimeSignatureDialog tooLong(header, nullptr);
    EXPECT_FALSE(tooLong.buttons->button(QDialogButtonBox::Ok)->isEnabled()) << "a .gp5 file keeps 1..127";
}

// The value is a pair of key and mode: sharps count up, flats down, and mode 0 is major, 1 minor.
// Switching mode keeps the tonic's name where such a key exists: E major has 4 sharps, E minor 1.
// C flat minor would need 10 flats, beyond the limit of 7, so the key -7 stays and its tonic
// becomes A flat. A key of 9 is limited to 7, an unknown mode is kept, and a value that is no pair
// opens as C major.
TEST(KeySignatureDialog, OpensOnTheStoredKeyAndSwitchesModeByTonicName)
{
    const struct {
        const char* name;
        Json value;
        QString tonic;
        int mode;
        std::function<void(tesk::KeySignatureDialog&)> act;
        Json stored;
    } cases[] = {
        {"B minor", Json::array({2, 1}), QStringLiteral("B"), 1, {}, Json::array({2, 1})},
        {"a key of 9 stores 7", Json::array({9, 0}), QStringLiteral("C\u266F"), 0, {}, Json::array({7, 0})},
        {"an imported mode stays", Json::array({0, 3}), QStringLiteral("C"), 3, {}, Json::array({0, 3})},
        {"E major to minor keeps E", Json::array({4, 0}), QStringLiteral("E"), 0,
         [](tesk::KeySignatureDialog& d) { widgetNamed<QRadioButton>(d, "KeyMinor").click(); }, Json::array({1, 1})},
        {"C flat major to minor keeps the key", Json::array({-7, 0}), QStringLiteral("C\u266D"), 0,
         [](tesk::KeySignatureDialog& d) {
             widgetNamed<QRadioButton>(d, "KeyMinor").click();
             EXPECT_EQ(d.tonic->currentText(), QStringLiteral("A\u266D"));
         },
         Json::array({-7, 1})},
        {"missing key", Json("mistyped"), QStringLiteral("C"), 0, {}, Json::array({0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json header = plainHeader();
        header["keySignature"]["value"] = c.value;
        tesk::KeySignatureDialog dialog(header, nullptr, QString(), false);
        EXPECT_EQ(dialog.tonic->currentText(), c.tonic);
        EXPECT_EQ(dialog.mode->checkedId(), c.mode);
        // Cases without an action hold an empty std::function, and calling one would throw.
        if (c.act)
            c.act(dialog);
        // The preview has to follow the tonic after the action as well, including a change of
        // mode.
        EXPECT_EQ(dialog.preview->key, dialog.tonic->currentData().toInt());
        dialog.accept();
        EXPECT_EQ(dialog.result["keySignature"]["value"], c.stored);
    }
}

TEST(TripletFeelDialog, ShowsTheFeelAndMarksOnlyRealChanges)
{
    Json header = plainHeader();
    // A header without the member opens on feel 0, just as if 0 were stored.
    header.erase("tripletFeel");
    TripletFeelDialog none(header, nullptr);
    EXPECT_TRUE(widgetNamed<QRadioButton>(none, "TripletFeel0").isChecked());
    widgetNamed<QRadioButton>(none, "TripletFeel0").click();
    EXPECT_FALSE(none.edited) << "clicking the button that is on is no change";

    header["tripletFeel"] = nullptr;
    TripletFeelDialog fromNull(header, nullptr);
    // There is no stored object to update here, so the dialog has to write the complete one,
    // including its "$enum" tag.
    widgetNamed<QRadioButton>(fromNull, "TripletFeel2").click();
    fromNull.accept();
    EXPECT_EQ(fromNull.result["tripletFeel"], Json({{"$enum", "TripletFeel"}, {"value", 2}}));

    // No button stands for feel 4, so none is checked, rather than a wrong one being shown.
    // Choosing a feel then replaces the value alone and keeps the unknown "extra" member.
    header["tripletFeel"] = Json{{"$enum", "TripletFeel"}, {"value", 4}, {"extra", 1}};
    TripletFeelDialog imported(header, nullptr);
    for (const char* name : {"TripletFeel0", "TripletFeel1", "TripletFeel2"})
        EXPECT_FALSE(widgetNamed<QRadioButton>(imported, name).isChecked()) << name;
    widgetNamed<QRadioButton>(imported, "TripletFeel1").click();
    imported.accept();
    EXPECT_EQ(imported.result["tripletFeel"], Json({{"$enum", "TripletFeel"}, {"value", 1}, {"extra", 1}}));
}

// The stored repeatClose is one less than the count shown: 120 opens as 121, and accepting 2
// writes 1. A stored -1 opens on the minimum of 2.
TEST(RepeatDialogs, OpenOnTheStoredValuesAndWriteIntegers)
{
    Json header = plainHeader();
    header["repeatClose"] = 120;
    // Alternate endings are a bit mask with the first ending in the lowest bit: 5 is bits 0 and 2,
    // so boxes 1 and 3 are checked. 512 is bit 9, which has no box and therefore drops out of the
    // result.
    header["repeatAlternative"] = 5 | 512;
    tesk::RepeatCloseDialog close(header, nullptr);
    EXPECT_EQ(close.count->minimum(), 2);
    EXPECT_EQ(close.count->maximum(), 121);
    EXPECT_EQ(close.count->value(), 121);
    header["repeatClose"] = -1;
    tesk::RepeatCloseDialog fresh(header, nullptr);
    EXPECT_EQ(fresh.count->value(), 2);
    fresh.accept();
    EXPECT_EQ(fresh.result["repeatClose"], 1);

    tesk::AlternateEndingsDialog endings(header, nullptr);
    QStringList on;
    for (QCheckBox* box : endings.boxes)
        if (box->isChecked())
            on << box->text();
    EXPECT_EQ(on, QStringList({"1.", "3."}));
    endings.accept();
    EXPECT_EQ(endings.result["repeatAlternative"], 5) << "bits above the eighth are lost";
}

// A stored tempo above the usual maximum of 400 raises the spin box's limit to itself; otherwise
// the box would clamp 500 to 400 and accepting would change the song.
TEST(TempoDialog, WidensItsRangeAndRefusesATextTheSaveCannotHold)
{
    Json song = tesk::editing::defaults().at("Song");
    song["tempo"] = 500;
    song["tempoName"] = "";
    song["hideTempo"] = false;
    tesk::TempoDialog dialog(song, nullptr, QString());
    EXPECT_EQ(dialog.bpm->minimum(), 1);
    EXPECT_EQ(dialog.bpm->maximum(), 500);
    EXPECT_EQ(dialog.name->maxLength(), 64);
    dialog.name->setText(QStringLiteral("Fast \u4E00"));
    // accept() checks the name before closing. The Chinese character is refused, so the dialog
    // stays open with its message showing, and the same dialog can be accepted once the name is
    // cleared.
    dialog.accept();
    EXPECT_NE(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.message->isVisibleTo(&dialog));
    dialog.name->clear();
    dialog.accept();
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(dialog.result, Json({{"tempo", 500}, {"tempoName", ""}, {"hideTempo", false}}));

    song["tempo"] = 120;
    tesk::TempoDialog usual(song, nullptr, QString());
    EXPECT_EQ(usual.bpm->maximum(), 400);
    // The link signal is emitted directly in place of a mouse click. The dialog ends as Rejected,
    // like a cancel, and only mixTableRequested tells the two apart.
    emit widgetNamed<QLabel>(usual, "TempoMixTableHelp").linkActivated(QStringLiteral("mix-table"));
    EXPECT_TRUE(usual.mixTableRequested);
    EXPECT_EQ(usual.QDialog::result(), QDialog::Rejected);
}

TEST(LoopOptions, KeepsFirstBeforeLastAndOffersOnlyWhatExists)
{
    Json song;
    song["measureHeaders"] = Json::array({plainHeader()});
    // Range mode 2 asks for the selection, but the -1, -1 bounds say there is none, so the dialog
    // falls back to the whole song. With a single bar, both boxes are limited to 1.
    tesk::dialogs::LoopOptions single(song, 0, nullptr, false, 50, 100, 10, 2, -1, -1, false);
    EXPECT_EQ(single.firstBar->maximum(), 1);
    EXPECT_EQ(single.lastBar->maximum(), 1);
    EXPECT_TRUE(single.wholeSong->isChecked()) << "a stored selection mode without a selection";
    EXPECT_FALSE(single.selection->isEnabled());
    EXPECT_FALSE(widgetNamed<QWidget>(single, "SpeedTrainerParameters").isEnabled());

    for (int i = 0; i < 9; ++i)
        song["measureHeaders"].push_back(plainHeader());
    // The song now has ten bars. The bar index 4 is zero-based while the boxes count from 1, so
    // both open on 5, and mode 1 selects the bar range.
    tesk::dialogs::LoopOptions dialog(song, 4, nullptr, false, 50, 100, 10, 1, -1, -1, false);
    EXPECT_EQ(dialog.firstBar->value(), 5);
    EXPECT_EQ(dialog.lastBar->value(), 5);
    // The range is put in order when the user commits a number (bar_range_order_test); a value set by the
    // program moves no other box.
    dialog.firstBar->setValue(8);
    EXPECT_EQ(dialog.lastBar->value(), 5);
    dialog.speedTrainer->click();
    EXPECT_TRUE(widgetNamed<QWidget>(dialog, "SpeedTrainerParameters").isEnabled());
    // Switching on the speed trainer enables its parameters but leaves the chosen range mode as it
    // was.
    EXPECT_EQ(dialog.rangeMode(), 1);
}

}
