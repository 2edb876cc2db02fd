/*
 * Words the question about notes that fit nowhere, puts its buttons on a message box and
 * translates the click into a TransposeAnswer. prepareTransposeQuestion comes first, then the
 * caller runs the box, and transposeAnswer reads it with the same button set. The keepOffered flag
 * changes both the text and the buttons, so one call sets them together.
 */
#include "dialogs/range/transpose_question.h"

#include "model/bar_list.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace tesk::dialogs {

namespace {

// A few tracks are enough to find the places; all tracks of a large score would fill the screen.
constexpr std::size_t namedTracks = 4;

// A track's number, and its name where it says more than the number ("Track 3" on track 3 does not).
QString trackLabel(const UnplacedPlaces& place)
{
    const QString number = QStringLiteral("track %1").arg(place.track + 1);
    if (place.name.trimmed().isEmpty() || place.name.trimmed().compare(number, Qt::CaseInsensitive) == 0)
        return number;
    // Both values are filled in by one arg() call, so a track name that itself contains "%1" stays
    // as written. Track index 0 named "Bass" gives: track 1 ("Bass").
    return QStringLiteral("%1 (\"%2\")").arg(number, place.name);
}

QString placesText(const std::vector<UnplacedPlaces>& places)
{
    QStringList entries;
    for (std::size_t index = 0; index < places.size() && index < namedTracks; ++index)
        entries << QStringLiteral("%1 of %2").arg(barList(places[index].bars), trackLabel(places[index]));
    // Six places name four tracks and end with "2 more tracks"; five end with "1 more track".
    if (places.size() > namedTracks) {
        const std::size_t more = places.size() - namedTracks;
        entries << (more == 1 ? QStringLiteral("1 more track") : QStringLiteral("%1 more tracks").arg(more));
    }
    return entries.join(QStringLiteral("; "));
}

}

QString transposeQuestionText(const std::vector<UnplacedPlaces>& places, bool keepOffered)
{
    // Without places the sentence is left out. It carries its own leading space because it is
    // appended directly to the text before it.
    const QString where = places.empty() ? QString() : QStringLiteral(" They lie in %1.").arg(placesText(places));
    if (keepOffered)
        return QStringLiteral("Some notes cannot be played after transposition within the frets of their track.")
               + where
               + QStringLiteral(" Keeping them writes them beyond the last fret, where the neck cannot reach them.");
    return QStringLiteral("Some notes cannot be played after transposition within the tracks' tuning, frets and MIDI "
                          "note range (0–127).")
           + where;
}

TransposeQuestionButtons prepareTransposeQuestion(QMessageBox& box, const std::vector<UnplacedPlaces>& places,
                                                  bool keepOffered)
{
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Transpose"));
    box.setText(transposeQuestionText(places, keepOffered));
    box.setObjectName(QStringLiteral("UnplayableTransposeDialog"));
    TransposeQuestionButtons buttons;
    buttons.unplayable = addUnplayableNoteButtons(&box);
    // This extra button comes on top of the shared ones and has an accept role, but its meaning is
    // found by comparing pointers in transposeAnswer.
    if (keepOffered) {
        buttons.keepBeyondNeck = addUnplayableAnswer(&box, QStringLiteral("Keep Beyond the Neck"),
                                                     QMessageBox::AcceptRole, QStringLiteral("View_Fretboard.png"), 0);
        buttons.keepBeyondNeck->setObjectName(QStringLiteral("KeepBeyondTheNeck"));
    }
    return buttons;
}

TransposeAnswer transposeAnswer(const QMessageBox& box, const TransposeQuestionButtons& buttons)
{
    const QAbstractButton* clicked = box.clickedButton();
    // clickedButton() is null when the box closed without a click. The null test keeps that from
    // matching a keepBeyondNeck that is null because the button was not offered.
    if (clicked != nullptr && clicked == buttons.keepBeyondNeck)
        return TransposeAnswer::KeepBeyondNeck;
    switch (unplayableChoice(box, buttons.unplayable)) {
    case UnplayableChoice::OctaveShift:
        return TransposeAnswer::OctaveShift;
    case UnplayableChoice::DeleteNotes:
        return TransposeAnswer::DeleteNotes;
    case UnplayableChoice::GoBack:
        // Going back leaves the switch and shares the final return, which also serves as the
        // answer for any value not listed.
        break;
    }
    return TransposeAnswer::GoBack;
}

}
