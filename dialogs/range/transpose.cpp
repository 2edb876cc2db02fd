#include "dialogs/range/transpose.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/range_box.h"
#include "dialogs/range/work_progress.h"
#include "dialogs/unplayable_notes.h"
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
        const auto transposedCopy = [&](std::vector<int>& touched) {
            Json working = song;
            touched = editing::walkPitchScope(working, scope, [semitones](Json& note, const Json& track) {
                editing::transposeNote(note, track, semitones);
            });
            return working;
        };
        std::vector<int> touched;
        Json refingered = transposedCopy(touched);

        const ModalRunner plainRunner;
        const ModalRunner& questions = runner != nullptr ? *runner : plainRunner;
        WorkProgress progress(this, QStringLiteral("Transposing..."), runner);
        const auto step = [&progress](std::size_t done, std::size_t total) { return progress.step(done, total); };
        editing::RefingerOutcome outcome =
            editing::refingerTouchedTracks(song, refingered, touched, false, false, step);
        if (outcome == editing::RefingerOutcome::Cancelled)
            return;
        if (outcome == editing::RefingerOutcome::Unplayable) {
            const UnplayableChoice choice = askUnplayableNotes(
                questions, parentWidget(), QStringLiteral("UnplayableTransposeDialog"), QStringLiteral("Transpose"),
                QStringLiteral("Some notes cannot be played after transposition within the tracks' tuning and MIDI "
                               "note range (0–127)."));
            if (choice == UnplayableChoice::GoBack)
                return;
            // The failed attempt placed some tracks already: the choice starts again from the transposed notes,
            // made afresh rather than kept beside every successful transposition.
            refingered = transposedCopy(touched);
            outcome = editing::refingerTouchedTracks(song, refingered, touched, choice == UnplayableChoice::DeleteNotes,
                                                     choice == UnplayableChoice::OctaveShift, step);
            if (outcome == editing::RefingerOutcome::Cancelled)
                return;
        }
        result = std::move(refingered);
        QDialog::accept();
    });
}

}
