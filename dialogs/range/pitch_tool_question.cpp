/*
 * Words the message box for moved notes that find no string, adds its buttons, and turns the click
 * back into an answer. preparePitchToolQuestion fills the box from pitchToolQuestionText and
 * returns the buttons it added. The caller then runs the box and hands the same box and buttons to
 * pitchToolAnswer, which compares the clicked button with them. Which sentences appear depends on
 * keepOffered and on which of the place lists hold anything.
 */
#include "dialogs/range/pitch_tool_question.h"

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
    // Tracks count from 0 in the data and from 1 on screen, so place.track 2 reads "track 3".
    const QString number = QStringLiteral("track %1").arg(place.track + 1);
    // Names often end in a space ("Guitare 6 "), which the quotes would show.
    const QString name = place.name.trimmed();
    if (name.isEmpty() || name.compare(number, Qt::CaseInsensitive) == 0)
        return number;
    // Both values go in with one arg call, so a "%1" or "%2" inside a track's name is left as it
    // stands. Track index 2 named "Bass " gives: track 3 ("Bass").
    return QStringLiteral("%1 (\"%2\")").arg(number, name);
}

QString placesText(const std::vector<UnplacedPlaces>& places)
{
    QStringList entries;
    for (std::size_t index = 0; index < places.size() && index < namedTracks; ++index)
        entries << QStringLiteral("%1 of %2").arg(barList(places[index].bars), trackLabel(places[index]));
    // With six places, the first four are named and the last entry reads "2 more tracks"; with
    // five it reads "1 more track".
    if (places.size() > namedTracks) {
        const std::size_t more = places.size() - namedTracks;
        entries << (more == 1 ? QStringLiteral("1 more track") : QStringLiteral("%1 more tracks").arg(more));
    }
    return entries.join(QStringLiteral("; "));
}

}

PitchTool transposeTool()
{
    return {QStringLiteral("Transpose"), QStringLiteral("UnplayableTransposeDialog"), QStringLiteral("transposition"),
            QStringLiteral("Transposing...")};
}

PitchTool modalShiftTool()
{
    return {QStringLiteral("Modal Shift"), QStringLiteral("ModalShiftUnplayable"), QStringLiteral("the modal shift"),
            QStringLiteral("Shifting notes...")};
}

QString pitchToolQuestionText(const PitchTool& tool, const std::vector<UnplacedPlaces>& places, bool keepOffered,
                              const OctaveShiftLosses& losses, const std::vector<UnplacedPlaces>& harmonics)
{
    // An empty list counts as one track, which keeps the wording in the singular.
    const bool oneTrack = places.size() <= 1;
    QString text =
        keepOffered
            ? QStringLiteral("Some notes cannot be played after %1 within the frets of %2.")
                  .arg(tool.change, oneTrack ? QStringLiteral("their track") : QStringLiteral("their tracks"))
            : QStringLiteral("Some notes cannot be played after %1 within %2 tuning, frets and MIDI note range "
                             "(0–127).")
                  .arg(tool.change, oneTrack ? QStringLiteral("their track's") : QStringLiteral("their tracks'"));
    if (!places.empty())
        text += QStringLiteral(" They lie in %1.").arg(placesText(places));
    // Where a later sentence would name the very places the first named, it speaks of "them" instead.
    const auto where = [&places](const std::vector<UnplacedPlaces>& named) {
        // The comparison covers track, name and bars of every entry in order, so a list that
        // differs in a single bar is spelled out in full. An equal list adds nothing, and the
        // sentence ends right after "them" or "one".
        return named == places ? QString() : QStringLiteral(", in %1").arg(placesText(named));
    };
    if (!harmonics.empty())
        text += QStringLiteral(" No string has a node that sounds the natural harmonics among them%1.")
                    .arg(where(harmonics));
    if (keepOffered)
        text += QStringLiteral(" Keeping them writes them beyond the last fret, where the neck cannot reach them.");
    // The losses are told whether or not keeping is offered, since the octave shift can be chosen
    // in both cases.
    if (!losses.merged.empty())
        text += QStringLiteral(" Shifting them by octaves would put notes on pitches their beats already hold, so that "
                               "two notes sound as one%1.")
                    .arg(where(losses.merged));
    if (!losses.removed.empty())
        text += QStringLiteral(" Shifting them by octaves would delete notes that find no string even so%1.")
                    .arg(where(losses.removed));
    return text;
}

PitchToolQuestionButtons preparePitchToolQuestion(QMessageBox& box, const PitchTool& tool,
                                                  const std::vector<UnplacedPlaces>& places, bool keepOffered,
                                                  const OctaveShiftLosses& losses,
                                                  const std::vector<UnplacedPlaces>& harmonics)
{
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tool.title);
    box.setText(pitchToolQuestionText(tool, places, keepOffered, losses, harmonics));
    box.setObjectName(tool.objectName);
    PitchToolQuestionButtons buttons;
    buttons.unplayable = addUnplayableNoteButtons(&box);
    // The tool words this answer itself; its meaning stays the same, as the answer is found by
    // button and not by text.
    buttons.unplayable.goBack->setText(tool.goBack);
    if (keepOffered) {
        // This button exists only in this branch. Otherwise keepBeyondNeck stays null, which the
        // default button below and pitchToolAnswer both check for.
        buttons.keepBeyondNeck = addUnplayableAnswer(&box, QStringLiteral("Keep Beyond the Neck"),
                                                     QMessageBox::AcceptRole, QStringLiteral("View_Fretboard.png"), 0);
        buttons.keepBeyondNeck->setObjectName(QStringLiteral("KeepBeyondTheNeck"));
    }
    // Return must not lose notes the user has only just been told of.
    if (!losses.empty())
        box.setDefaultButton(buttons.keepBeyondNeck != nullptr ? buttons.keepBeyondNeck : buttons.unplayable.goBack);
    return buttons;
}

PitchToolAnswer pitchToolAnswer(const QMessageBox& box, const PitchToolQuestionButtons& buttons)
{
    const QAbstractButton* clicked = box.clickedButton();
    // The null check matters: without a click and without a keep button both pointers are null,
    // and comparing them alone would read as KeepBeyondNeck.
    if (clicked != nullptr && clicked == buttons.keepBeyondNeck)
        return PitchToolAnswer::KeepBeyondNeck;
    switch (unplayableChoice(box, buttons.unplayable)) {
    case UnplayableChoice::OctaveShift:
        return PitchToolAnswer::OctaveShift;
    case UnplayableChoice::DeleteNotes:
        return PitchToolAnswer::DeleteNotes;
    case UnplayableChoice::GoBack:
        break;
    }
    // Reached through the break above, so GoBack is also the result for a choice that none of the
    // returning cases handles.
    return PitchToolAnswer::GoBack;
}

}
