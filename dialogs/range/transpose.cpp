/*
 * Adds a semitone box to the shared "apply to" choices of PitchToolScope. accept() resolves those
 * choices to a scope, shifts the notes in a copy of the song, and lets placeMovedNotes find
 * positions for them before the copy becomes result. Settings are read at the end of the
 * constructor and stored in done().
 */
#include "dialogs/range/transpose.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/range/pitch_tool_placement.h"
#include "dialogs/range/range_box.h"
#include "tools/pitch_scope.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tesk::dialogs {

namespace {

const QString transposeGroup = QStringLiteral("Transpose");

}

Transpose::Transpose(const Json& songIn, int track, int bar, QWidget* parent, QString settings)
    : QDialog(parent), PitchToolScope(transposeGroup, std::move(settings)), song(songIn), trackIndex(track),
      result(songIn)
{
    setObjectName(QStringLiteral("TransposeDialog"));
    setWindowTitle(QStringLiteral("Transpose"));
    auto* layout = new QVBoxLayout(this);
    addApplyToBox(this, layout, song, bar, QStringLiteral("Transpose all tracks"));

    auto* form = new QFormLayout;
    semitonesBox = new QSpinBox(this);
    semitonesBox->setObjectName(QStringLiteral("Semitones"));
    semitonesBox->setRange(-48, 48);
    semitonesBox->setValue(0);
    semitonesBox->setSuffix(QStringLiteral(" semitones"));
    form->addRow(QStringLiteral("Transpose by"), semitonesBox);
    layout->addLayout(form);
    addButtonBox(this, layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Reading comes last because the widgets must exist by then. A missing entry gives 0, and the
    // spin box clamps a stored value such as 60 to 48.
    if (!settingsPath.isEmpty()) {
        QSettings stored(settingsPath, QSettings::IniFormat);
        semitonesBox->setValue(stored.value(transposeGroup + QStringLiteral("/Semitones"), 0).toInt());
        readApplyToSettings(stored, bar);
    }
}

Transpose::~Transpose() = default;

void Transpose::setSelection(int first, int last, long long firstTick, long long lastTick, int voice, bool wholeBars)
{
    keepHandedSelection(HandedSelection{first, last, firstTick, lastTick, voice, wholeBars});
}

// QDialog's accept and reject both end in done(), so the choices are passed on for storing after a
// cancel as well as after OK.
void Transpose::done(int r)
{
    storeApplyTo(QStringLiteral("Semitones"), semitonesBox->value());
    QDialog::done(r);
}

void Transpose::accept()
{
    guardedReaction(*this, [this] {
        const editing::PitchScope scope = resolveApplyTo(trackIndex, songMemberCount(song, "measureHeaders"));
        const int semitones = semitonesBox->value();
        Json transposed = song;
        editing::StruckTiesByTrack struck;
        // The walk changes the copy, returns the touched tracks and fills struck. All three go to
        // the placement step together with the unchanged song.
        const std::vector<int> touched = editing::walkPitchScope(
            transposed, scope,
            [semitones](Json& note, const Json& track) { editing::transposeNote(note, track, semitones); }, &struck);

        std::optional<Json> placed =
            placeMovedNotes(*this, parentWidget(), runner, transposeTool(), song, transposed, touched, &struck);
        // No placed song means that the dialog stays open with its choices, and result is
        // unchanged.
        if (!placed)
            return;
        result = std::move(*placed);
        QDialog::accept();
    });
}

}
