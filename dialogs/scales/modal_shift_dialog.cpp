/*
 * Builds the Modal Shift dialog and carries out its shift on a copy of the song. Changes to the
 * root, scales, bars or scope lead to countMatchingNotes(), which reads the widgets afresh and
 * rewrites the match label. detectScale() fills the root and current scale from a nested dialog.
 * accept() shifts the notes in scope, has them placed on strings and leaves the outcome in
 * `result`, which the caller reads after the dialog was accepted; until then `result` equals the
 * input song.
 */
#include "dialogs/scales/modal_shift_dialog.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/pitch_tool_placement.h"
#include "dialogs/range/range_box.h"
#include "dialogs/scales/scale_detection_dialog.h"
#include "dialogs/tone_icons.h"
#include "scales/note_spelling.h"
#include "scales/scale_picker.h"
#include "tools/modal_shift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace tesk::dialogs {

namespace {

const QString modalShiftGroup = QStringLiteral("ModalShift");

}

ModalShift::ModalShift(const Json& songIn, int track, int bar, QWidget* parent, QString settings,
                       std::vector<int> transpositionsIn, const scaleLibrary::Library& library)
    : QDialog(parent), PitchToolScope(modalShiftGroup, std::move(settings)), song(songIn),
      transpositions(std::move(transpositionsIn)), trackIndex(track), result(songIn), library_(library)
{
    setObjectName(QStringLiteral("ModalShiftDialog"));
    setWindowTitle(QStringLiteral("Modal Shift"));
    auto* layout = new QVBoxLayout(this);
    addApplyToBox(this, layout, song, bar, QStringLiteral("Apply to all tracks"));

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    rootBox = new QComboBox(this);
    rootBox->setObjectName(QStringLiteral("ModalRoot"));
    rootBox->addItems(spelling::rootNames());
    rootBox->setCurrentIndex(0);
    // Shared by the scale pickers, the root box and both bar boxes; the index or value they pass
    // is ignored because the count reads the widgets itself.
    const auto recount = [this](int) { countMatchingNotes(); };
    sourceScaleButton = scalePickerButton(this, "ModalSourceScale", 0, recount, library_);
    const int naturalMinor = scaleLibrary::indexOf(library_, QStringLiteral("Natural Minor"));
    targetScaleButton = scalePickerButton(this, "ModalTargetScale", naturalMinor, recount, library_);
    auto* detect = new QToolButton(this);
    detect->setObjectName(QStringLiteral("ModalDetectScale"));
    detect->setText(QStringLiteral("Detect"));
    detect->setIcon(toneIcon(QStringLiteral("Tools_IntelligentScaleDetection.png"), 0));
    detect->setIconSize(QSize(28, 28));
    detect->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    detect->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // As tall as the root and scale rows it spans plus the 6 pixel spacing set above: rows of 24
    // and 26 pixels give 56.
    detect->setMinimumSize(90, rootBox->sizeHint().height() + sourceScaleButton->sizeHint().height() + 6);
    grid->addWidget(new QLabel(QStringLiteral("Root"), this), 0, 0);
    grid->addWidget(rootBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Current scale"), this), 1, 0);
    grid->addWidget(sourceScaleButton, 1, 1);
    grid->addWidget(detect, 0, 2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Target scale"), this), 2, 0);
    grid->addWidget(targetScaleButton, 2, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    matchLabel = new QLabel(this);
    matchLabel->setObjectName(QStringLiteral("ModalMatchingNotes"));
    layout->addWidget(matchLabel);
    auto* note = new QLabel(
        QStringLiteral("Notes outside the current scale, or without an equivalent target degree, stay unchanged."), this);
    note->setWordWrap(true);
    note->setMaximumWidth(350);
    layout->addWidget(note);
    addButtonBox(this, layout);
    // The window follows its size hint and cannot be resized by hand, so it adapts when the match
    // label's text changes length.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Stored values are restored before the signals below are connected, so they cause no counts
    // of their own; the single call at the end covers them. The root is clamped to the twelve
    // names: a stored 15 becomes 11, and text that is no number becomes 0.
    if (!settingsPath.isEmpty()) {
        QSettings stored(settingsPath, QSettings::IniFormat);
        rootBox->setCurrentIndex(std::clamp(stored.value(modalShiftGroup + QStringLiteral("/Root"), 0).toInt(), 0, 11));
        readApplyToSettings(stored, bar);
    }

    connect(rootBox, &QComboBox::currentIndexChanged, this, recount);
    for (QRadioButton* button : {barRangeButton, selectionButton, wholeTrackButton})
        connect(button, &QRadioButton::toggled, this, [this] { countMatchingNotes(); });
    connect(allTracksBox, &QCheckBox::toggled, this, [this] { countMatchingNotes(); });
    connect(firstBar, &QSpinBox::valueChanged, this, recount);
    connect(lastBar, &QSpinBox::valueChanged, this, recount);
    // Exceptions must not pass through Qt's signal delivery, so a failed detection is reported in
    // the match label.
    connect(detect, &QToolButton::clicked, this, [this] {
        try {
            detectScale();
        } catch (const std::exception& error) {
            matchLabel->setText(QString::fromUtf8(error.what()));
        }
    });
    countMatchingNotes();
}

ModalShift::~ModalShift() = default;

// Bars in the result are 0-based; a negative first bar, such as -1, is raised to 0 while the last
// bar is left as resolved.
editing::PitchScope ModalShift::scope() const
{
    editing::PitchScope resolved = resolveApplyTo(trackIndex, songMemberCount(song, "measureHeaders"));
    resolved.firstBar = std::max(resolved.firstBar, 0);
    return resolved;
}

void ModalShift::setCurrentScale(int root, int scaleIndex)
{
    if (root < 0 || root >= rootBox->count() || scaleLibrary::entry(library_, scaleIndex) == nullptr)
        return;
    {
        // Without the block, the root's change signal would count once with the new root and the
        // old scale before the picker is updated.
        const QSignalBlocker block(rootBox);
        rootBox->setCurrentIndex(root);
    }
    setPickerScale(sourceScaleButton, scaleIndex, library_);
    countMatchingNotes();
}

// Stores the selection first, because the count that follows resolves its scope from it.
void ModalShift::setSelection(int first, int last, long long firstTick, long long lastTick, int voice, bool wholeBars)
{
    keepHandedSelection(HandedSelection{first, last, firstTick, lastTick, voice, wholeBars});
    countMatchingNotes();
}

void ModalShift::countMatchingNotes()
{
    // The pickers receive the recount callback before the label exists, so a call during
    // construction has nowhere to write and returns.
    if (matchLabel == nullptr)
        return;
    try {
        const scaleLibrary::ScaleDefinition* current = scaleLibrary::entry(library_, pickerScale(sourceScaleButton));
        // The song is read on the first count and reused afterwards. If reading throws, notes_
        // stays empty and the next count tries again.
        if (!notes_)
            notes_ = editing::scopeNotes(song);
        const editing::MatchCount count = editing::countMatchingNotes(
            *notes_, scope(), transpositions, rootBox->currentIndex(), current != nullptr ? &current->degrees : nullptr);
        matchLabel->setText(QStringLiteral("%1/%2 notes matching").arg(count.matching).arg(count.total));
    } catch (const std::exception& error) {
        // Called from the pickers, the root and the scope: a score it cannot read is told here, not thrown into Qt.
        matchLabel->setText(QString::fromUtf8(error.what()));
    }
}

// Copies this dialog's scope into a detection dialog, runs it modally and takes over the chosen
// scale through scaleChosen. The search is held to diatonic modes, with the checkbox locked.
void ModalShift::detectScale()
{
    IntelligentScaleDetection detection(song, trackIndex, firstBar->value() - 1, this, library_);
    detection.diatonicOnlyBox->setChecked(true);
    detection.diatonicOnlyBox->setEnabled(false);
    const Json& tracks = song.at("tracks");
    // Gives each track an entry, with 0 where this dialog has none: three tracks and
    // transpositions {2} become {2, 0, 0}.
    detection.transpositions.assign(tracks.size(), 0);
    for (std::size_t i = 0; i < tracks.size() && i < transpositions.size(); ++i)
        detection.transpositions[i] = transpositions[i];
    detection.detectScales();
    detection.allTracksBox->setChecked(allTracksBox->isChecked());
    detection.firstBar->setValue(firstBar->value());
    detection.lastBar->setValue(lastBar->value());
    // With "selection" active the bar range is checked for now; handSelection() below switches the
    // radio button once it has a selection to store.
    if (wholeTrackButton->isChecked())
        detection.wholeTrackButton->setChecked(true);
    else
        detection.barRangeButton->setChecked(true);
    detection.detectScales();
    if (selectionButton->isChecked() && selection.firstBar >= 0)
        detection.handSelection(selection);
    // The root arrives with the track's transposition already added, so it goes into the box as it
    // is. The box's signal is blocked to count once, after both values are set.
    detection.scaleChosen = [this](int root, int scaleIndex) {
        {
            const QSignalBlocker block(rootBox);
            rootBox->setCurrentIndex(root);
        }
        setPickerScale(sourceScaleButton, scaleIndex, library_);
        countMatchingNotes();
    };
    // Stands in when no runner was set; it is a named local so that it outlives the nested run.
    const ModalRunner plainRunner;
    (runner != nullptr ? *runner : plainRunner).run(detection);
}

// QDialog's accept() and reject() both end here, so the root and scope are remembered after a
// cancel too.
void ModalShift::done(int r)
{
    storeApplyTo(QStringLiteral("Root"), rootBox->currentIndex());
    QDialog::done(r);
}

// Shifts a copy, places the moved notes and closes only when a placed song comes back. With no
// placed song the dialog stays open and `result` is untouched, so the user can change the settings
// and try again.
void ModalShift::accept()
{
    guardedReaction(*this, [this] {
        const scaleLibrary::ScaleDefinition* current = scaleLibrary::entry(library_, pickerScale(sourceScaleButton));
        const scaleLibrary::ScaleDefinition* target = scaleLibrary::entry(library_, pickerScale(targetScaleButton));
        // Without both scales (an empty library) no note has a degree to move to: every note stays.
        const std::vector<int> none;
        // `song` must stay unshifted: the placement below receives it beside the shifted copy, and
        // another attempt starts from it.
        Json shifted = song;
        const std::vector<int> touched =
            editing::shiftScope(shifted, scope(), transpositions, rootBox->currentIndex(),
                                current != nullptr && target != nullptr ? current->degrees : none,
                                current != nullptr && target != nullptr ? target->degrees : none);
        // The same place for the moved notes, and the same question where some find none, as Transpose gives.
        std::optional<Json> placed = placeMovedNotes(*this, this, runner, modalShiftTool(), song, shifted, touched);
        if (!placed)
            return;
        result = std::move(*placed);
        QDialog::accept();
    });
}

}
