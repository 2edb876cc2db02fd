#include "dialogs/range/transpose.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/range_box.h"
#include "dialogs/range/transpose_question.h"
#include "dialogs/range/work_progress.h"
#include "tools/pitch_scope.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tesk::dialogs {

namespace {

const QString transposeGroup = QStringLiteral("Transpose");

QString trackName(const Json& song, int track)
{
    const Json& tracks = song.at("tracks");
    if (track < 0 || std::size_t(track) >= tracks.size())
        return {};
    const auto name = tracks[std::size_t(track)].find("name");
    return name != tracks[std::size_t(track)].end() && name->is_string()
               ? QString::fromStdString(name->get<std::string>())
               : QString();
}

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
        Json transposed = song;
        const std::vector<int> touched =
            editing::walkPitchScope(transposed, scope, [semitones](Json& note, const Json& track) {
                editing::transposeNote(note, track, semitones);
            });

        const ModalRunner plainRunner;
        const ModalRunner& questions = runner != nullptr ? *runner : plainRunner;
        WorkProgress progress(this, QStringLiteral("Transposing..."), runner);
        // Each pass over the touched tracks is one stretch of the same bar: placing, then, when some notes find no
        // place on the neck, finding their bars and trying them beyond it, then placing as the user chose.
        constexpr std::size_t passes = 4;
        const auto pass = [&progress](std::size_t index) {
            return [&progress, index](std::size_t done, std::size_t total) {
                return progress.step(index * total + done, passes * total);
            };
        };
        // A transposed note goes where a string holds it within the track's frets; only what fits nowhere there
        // is left to the user's choice.
        Json refingered = transposed;
        editing::RefingerOutcome outcome = editing::refingerTouchedTracks(
            song, refingered, touched, false, false, editing::NeckReach::WithinNeck, pass(0));
        if (outcome == editing::RefingerOutcome::Cancelled)
            return;
        if (outcome == editing::RefingerOutcome::Unplayable) {
            const auto unplaced =
                editing::unplacedBars(song, transposed, touched, editing::NeckReach::WithinNeck, pass(1));
            if (!unplaced)
                return;
            Json kept = transposed;
            outcome = editing::refingerTouchedTracks(song, kept, touched, false, false,
                                                     editing::NeckReach::BeyondNeckKept, pass(2));
            if (outcome == editing::RefingerOutcome::Cancelled)
                return;
            const bool keepOffered = outcome == editing::RefingerOutcome::Placed;

            std::vector<UnplacedPlaces> places;
            for (const editing::UnplacedBars& track : *unplaced)
                places.push_back({track.track, trackName(song, track.track), track.bars});
            QMessageBox box(parentWidget());
            const TransposeQuestionButtons buttons = prepareTransposeQuestion(box, places, keepOffered);
            questions.run(box);
            const TransposeAnswer answer = transposeAnswer(box, buttons);
            if (answer == TransposeAnswer::GoBack)
                return;
            if (answer == TransposeAnswer::KeepBeyondNeck) {
                refingered = std::move(kept);
            } else {
                // The failed attempt placed some tracks already: the choice starts again from the transposed notes.
                refingered = transposed;
                outcome = editing::refingerTouchedTracks(song, refingered, touched,
                                                         answer == TransposeAnswer::DeleteNotes,
                                                         answer == TransposeAnswer::OctaveShift,
                                                         editing::NeckReach::WithinNeck, pass(3));
                if (outcome == editing::RefingerOutcome::Cancelled)
                    return;
            }
        }
        result = std::move(refingered);
        QDialog::accept();
    });
}

}
