// The scales dialog on its own: what a root and a scale show on the note buttons and the keyboard, what Listen
// and the keys play, and that every way of closing stops playback.
#include "dialogs/scales/scale_keyboard.h"
#include "dialogs/scales/scales_dialog.h"
#include "scales/scale_library.h"
#include "tests/common/item_text.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace tesk;
using tesk::dialogs::ScaleKeyboard;
using tesk::dialogs::Scales;

namespace {

const scaleLibrary::Library& stockScales()
{
    // Parsed on the first call and kept until the program ends, so the reference returned stays
    // valid for every dialog built on it.
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    return library;
}

// What the dialog hands out, in order.
struct ScalesJournal {
    std::vector<QList<int>> played;
    int stops = 0;
    int changes = 0;

    // Replaces the dialog's three callbacks. They capture this, so the journal must stay where it
    // is once attached. Whatever the dialog did before the call is not recorded.
    void attach(Scales& dialog)
    {
        dialog.listen = [this](const QList<int>& notes) { played.push_back(notes); };
        dialog.stopListening = [this] { ++stops; };
        dialog.scaleChanged = [this] { ++changes; };
    }
};

// Reads the buttons in degree order and skips the hidden ones. isVisibleTo asks whether a button
// would show if the dialog did; isVisible would be false throughout in the tests that never show
// the dialog.
QStringList visibleDegreeTexts(Scales& dialog)
{
    QStringList texts;
    for (QToolButton* button : dialog.degreeButtons)
        if (button->isVisibleTo(&dialog))
            texts << button->text();
    return texts;
}

// The search has to be recursive because the scales sit below category rows. Gives null when no
// row has exactly this name, and the first one when several do.
QTreeWidgetItem* scaleItem(Scales& dialog, const QString& name)
{
    const auto found = dialog.scaleTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// Sends only the press, without a release, so the keyboard has to react to the press itself.
// sendEvent delivers it before returning, and the result can be checked right after the call.
void clickAt(QWidget& widget, QPointF point, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

}

TEST(ScalesDialog, DDorianShowsItsNotesOnButtonsAndKeys)
{
    Scales dialog(nullptr, stockScales());
    dialog.setScale(2, scaleLibrary::indexOf(stockScales(), QStringLiteral("Dorian Mode")));
    EXPECT_EQ(visibleDegreeTexts(dialog), (QStringList{"D", "E", "F", "G", "A", "B", "C"}));
    // The notes climb from the root at 60 + 2 without wrapping at the octave, so the C at the end
    // is 72 and not 60.
    const int expected[] = {62, 64, 65, 67, 69, 71, 72};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(dialog.degreeButtons[std::size_t(n)]->property("MidiNote").toInt(), expected[n]);
        EXPECT_EQ(dialog.degreeButtons[std::size_t(n)]->toolTip(),
                  QStringLiteral("Listen: %1").arg(dialog.degreeButtons[std::size_t(n)]->text()));
    }
    EXPECT_EQ(dialog.keyboard->root, 2);
    // Degrees are distances from the root, not pitch classes: F is 3 here because it lies three
    // semitones above D.
    EXPECT_EQ(dialog.keyboard->degrees, (std::vector<int>{0, 2, 3, 5, 7, 9, 10}));
    EXPECT_TRUE(dialog.listenButton->isEnabled());
    ASSERT_NE(dialog.scaleTree->currentItem(), nullptr);
    EXPECT_EQ(dialog.scaleTree->currentItem()->text(0), QStringLiteral("Dorian Mode"));
    EXPECT_TRUE(dialog.scaleTree->currentItem()->parent()->isExpanded());
    EXPECT_EQ(dialog.rootList->currentRow(), 2);

    // The keyboard draws its dots: red on D (filled, the root) and on E (a ring); none on C#.
    dialog.keyboard->resize(327, 49);
    QImage image(dialog.keyboard->size(), QImage::Format_ARGB32);
    dialog.keyboard->render(&image);
    // Gives the pixel in the middle of a key's width, 7 above its lower edge. Measuring from the
    // key's own height and not the widget's keeps the point on the key for the shorter black ones
    // too.
    const auto centre = [&](int note) {
        const QRectF key = ScaleKeyboard::keyRect(note, QSizeF(dialog.keyboard->size()));
        return QPoint(int(key.center().x()), int(key.height() - 7));
    };
    const auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    EXPECT_TRUE(reddish(image.pixelColor(centre(62))));
    // D an octave higher, 62 + 12: the root is marked in both octaves.
    EXPECT_TRUE(reddish(image.pixelColor(centre(74))));
    EXPECT_FALSE(reddish(image.pixelColor(centre(64)))) << "a ring is not filled";
    // Walks seven pixels straight down through the centre, which crosses the ring above or below
    // the middle. The test is looser than reddish because a thin line may be blended with the key:
    // (255, 128, 128) differs by 127 and counts here, while reddish would turn it down.
    const auto ringAround = [&](QPoint middle) {
        for (int dy = -3; dy <= 3; ++dy) {
            const QColor c = image.pixelColor(middle + QPoint(0, dy));
            if (c.red() - c.green() > 60)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(ringAround(centre(64))) << "the ring around E";
    EXPECT_FALSE(ringAround(centre(61))) << "no ring on C#";
    EXPECT_FALSE(reddish(image.pixelColor(centre(61))));
}

TEST(ScalesDialog, RootsByTheirUsualNamesAndScalesSpelledInTheirKey)
{
    Scales dialog(nullptr, stockScales());
    QStringList roots;
    for (int row = 0; row < dialog.rootList->count(); ++row)
        roots << dialog.rootList->item(row)->text();
    // The row number doubles as the root, C being 0 and B 11, so the order matters as much as the
    // names.
    EXPECT_EQ(roots, QString("C C#/Db D Eb E F F# G Ab A Bb B").split(u' '));
    const struct {
        int root;
        const char* scale;
        const char* notes; // written from the key signature by hand
    } cases[] = {
        {5, "Major Scale", "F G A Bb C D E"},
        {10, "Natural Minor", "Bb C Db Eb F Gb Ab"},
        {4, "Major Scale", "E F# G# A B C# D#"},
        {0, "Blues Major Scale", "C D Eb E G A"},
        // The blues scale on a flat root in flats, like its minor pentatonic; its flat fifth on a white key.
        {3, "Blues Minor Scale", "Eb Gb Ab A Bb Db"},
        {8, "Blues Minor Scale", "Ab B Db D Eb Gb"},
        {8, "Pentatonic Minor Scale", "Ab B Db Eb Gb"},
    };
    // One dialog serves all cases, and the later scales have fewer notes than the earlier ones.
    // Going from seven to six and then five, a button left visible from the scale before would
    // show up as an extra name.
    for (const auto& c : cases) {
        dialog.setScale(c.root, scaleLibrary::indexOf(stockScales(), QLatin1String(c.scale)));
        // On Ab the blues scale's steps 0, 3, 5, 6, 7 and 10 reach the pitch classes 8, 11, 1, 2,
        // 3 and 6. The 11 and the 2 are expected as B and D, not as Cb and Ebb.
        EXPECT_EQ(visibleDegreeTexts(dialog), QString::fromLatin1(c.notes).split(u' ')) << c.scale << " on " << c.root;
    }
}

TEST(ScalesDialog, EveryRootNameShowsWhole)
{
    Scales dialog(nullptr, stockScales());
    // The lists get their final geometry from the layout when the dialog is shown, so measuring
    // has to wait for this.
    dialog.show();
    for (int row = 0; row < dialog.rootList->count(); ++row) {
        QListWidgetItem* item = dialog.rootList->item(row);
        EXPECT_TRUE(tesk::testing::itemTextFits(*dialog.rootList, *item)) << item->text().toStdString();
    }
    const QRect roots = dialog.rootList->geometry();
    const QRect scales = dialog.scaleTree->geometry();
    EXPECT_LT(roots.right(), scales.left()) << "the scale list starts right of the roots";
    EXPECT_LE(scales.right(), dialog.width()) << "and stays inside the dialog";
}

TEST(ScalesDialog, ListenPlaysUpAndDownAndRestartsOnAChange)
{
    Scales dialog(nullptr, stockScales());
    ScalesJournal journal;
    journal.attach(dialog);
    dialog.setScale(0, 0);
    // Seven notes up, the octave once at the top and seven down make 15, with the root at both
    // ends.
    EXPECT_EQ(dialog.scaleNotes(), (QList<int>{60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60}));
    dialog.setScale(11, 0);
    const QList<int> bMajor = dialog.scaleNotes();
    ASSERT_EQ(bMajor.size(), 15);
    EXPECT_EQ(bMajor.front(), 71);
    // The turning point at index 7 is the octave, 71 + 12.
    EXPECT_EQ(bMajor[7], 83);
    EXPECT_EQ(bMajor.back(), 71);

    dialog.listenButton->click();
    ASSERT_EQ(journal.played.size(), 1u);
    EXPECT_EQ(journal.played.back(), bMajor);
    // Listen is still checked, so the new root is played without another click.
    dialog.rootList->setCurrentRow(2);
    ASSERT_EQ(journal.played.size(), 2u);
    EXPECT_EQ(journal.played.back().front(), 62);
    dialog.scaleTree->setCurrentItem(scaleItem(dialog, QStringLiteral("Lydian Mode")));
    ASSERT_EQ(journal.played.size(), 3u);
    // Index 3 is the fourth degree. Lydian raises it to 6 semitones above D, where the scale
    // before had 5, so 68 shows that the new scale is the one played.
    EXPECT_EQ(journal.played.back()[3], 62 + 6);

    // A degree button and a key play one note.
    dialog.degreeButtons[1]->click();
    // The second degree of D Lydian is E, 64, handed out as a list of one note.
    EXPECT_EQ(journal.played.back(), QList<int>{64});

    // Clear unchecks Listen, stops and shows no scale.
    const int stops = journal.stops;
    dialog.findChild<QPushButton*>(QStringLiteral("ScaleClear"))->click();
    EXPECT_FALSE(dialog.listenButton->isChecked());
    EXPECT_FALSE(dialog.listenButton->isEnabled());
    EXPECT_EQ(journal.stops, stops + 1);
    EXPECT_EQ(dialog.scaleIndex, -1);
    EXPECT_EQ(dialog.rootList->currentRow(), -1);
    EXPECT_TRUE(visibleDegreeTexts(dialog).isEmpty());
    EXPECT_TRUE(dialog.scaleNotes().isEmpty());
}

TEST(ScalesDialog, NoScaleShowsNothingAndARootAloneChangesNothing)
{
    Scales dialog(nullptr, stockScales());
    ScalesJournal journal;
    journal.attach(dialog);
    dialog.setScale(0, -1);
    // Without a scale the root passed in is not shown either: row -1, although setScale was given
    // 0.
    EXPECT_EQ(dialog.rootList->currentRow(), -1);
    EXPECT_EQ(dialog.scaleTree->currentItem(), nullptr);
    EXPECT_TRUE(visibleDegreeTexts(dialog).isEmpty());
    EXPECT_TRUE(dialog.keyboard->degrees.empty());
    EXPECT_FALSE(dialog.listenButton->isEnabled());
    // A starting value rather than zero, since what setScale itself reports is not the point here.
    const int changes = journal.changes;
    dialog.rootList->setCurrentRow(4);
    EXPECT_EQ(journal.changes, changes);
    // A category row is no scale.
    dialog.scaleTree->setCurrentItem(dialog.scaleTree->topLevelItem(1));
    EXPECT_EQ(dialog.scaleIndex, -1);
    EXPECT_EQ(journal.changes, changes);
}

TEST(ScalesDialog, ButtonsFollowTheNumberOfDegrees)
{
    // The text counts semitones from 1, so 12 is the note eleven above the root. The second scale
    // has 14 entries, the last three alike, which is more than an octave has notes.
    const scaleLibrary::Library library = scaleLibrary::parseScalesText(
        "[Scales]\n(a)=3\nChromatic Scale=1,2,3,4,5,6,7,8,9,10,11,12\nLong=1,2,3,4,5,6,7,8,9,10,11,12,12,12\n");
    Scales dialog(nullptr, library);
    dialog.setScale(0, 0);
    EXPECT_EQ(visibleDegreeTexts(dialog).size(), 12);
    dialog.setScale(0, 1);
    // The buttons end at twelve, while the playback below still takes all 14 degrees up, the
    // octave, and 14 down.
    EXPECT_EQ(visibleDegreeTexts(dialog).size(), 12);
    EXPECT_EQ(dialog.scaleNotes().size(), 14 + 1 + 14);
    // An index past the library is lowered to its last scale; a root outside 0..11 is clamped.
    dialog.setScale(40, 9);
    // Index 9 becomes 1, the last of the two scales, and root 40 becomes 11.
    EXPECT_EQ(dialog.scaleIndex, 1);
    EXPECT_EQ(dialog.rootList->currentRow(), 11);
}

TEST(ScalesDialog, AnEmptyLibraryShowsNoScale)
{
    const scaleLibrary::Library empty;
    Scales dialog(nullptr, empty);
    ScalesJournal journal;
    journal.attach(dialog);
    dialog.setScale(3, 0);
    // There is no last scale to fall back on, so index 0 ends as -1 instead of being lowered to a
    // valid one.
    EXPECT_EQ(dialog.scaleIndex, -1);
    EXPECT_FALSE(dialog.listenButton->isEnabled());
    EXPECT_TRUE(dialog.scaleNotes().isEmpty());
    // The category rows stand even when there is no scale to put under them.
    EXPECT_EQ(dialog.scaleTree->topLevelItemCount(), 8);
}

TEST(ScalesDialog, EveryWayOfClosingStopsPlayback)
{
    const std::function<void(Scales&)> closings[] = {
        [](Scales& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("ScaleClose"))->click(); },
        [](Scales& dialog) { dialog.reject(); },
        [](Scales& dialog) { dialog.close(); },
    };
    // Each closing gets a dialog and a journal of its own, as the one before has already been
    // closed.
    for (const auto& closing : closings) {
        Scales dialog(nullptr, stockScales());
        ScalesJournal journal;
        journal.attach(dialog);
        dialog.show();
        dialog.listenButton->click();
        // Counted after Listen is clicked, so only stops caused by the closing can satisfy the
        // check.
        const int stops = journal.stops;
        closing(dialog);
        EXPECT_GE(journal.stops, stops + 1);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(ScaleKeyboard, BlackKeysWinWhereTheyOverlapAndOnlyTheLeftButtonPlays)
{
    const QSizeF size(327, 49);
    struct Case {
        const char* name;
        QPointF point;
        int note;
    };
    // Two octaves have 14 white keys, so one is about 23.4 wide and the first C# straddles the
    // line at that x. Its left edge lies 0.31 of a white key before the line, near 16.1; half a
    // pixel further left is C again. The line at 13 * white lies between A5 and B5, which makes it
    // A#5.
    const double white = 327.0 / 14;
    const Case cases[] = {
        {"middle of the first white key", {white / 2, 40}, 60},
        {"C# over the line between C and D", {white, 10}, 61},
        {"below the black key it is D", {white + 2, 40}, 62},
        {"just left of the C# edge is C", {white - 0.31 * white - 0.5, 10}, 60},
        {"last key", {327 - 1, 40}, 83},
        {"A#5 near the right", {13 * white, 5}, 82},
        {"outside", {400, 10}, -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // keyAt needs only a point and a size, so the table runs without a widget. A point beyond
        // the keys gives -1.
        EXPECT_EQ(ScaleKeyboard::keyAt(test.point, size), test.note);
    }

    ScaleKeyboard keyboard;
    // The same size as in the table, so the points used there hit the same keys here.
    keyboard.resize(327, 49);
    std::vector<int> clicked;
    keyboard.noteClicked = [&clicked](int note) { clicked.push_back(note); };
    clickAt(keyboard, QPointF(white, 10));
    clickAt(keyboard, QPointF(white, 10), Qt::RightButton);
    clickAt(keyboard, QPointF(white * 1.5, 40));
    // Three presses but two notes: the right button on C# leaves no entry, and x = 1.5 * white is
    // the middle of D.
    EXPECT_EQ(clicked, (std::vector<int>{61, 62}));
}
