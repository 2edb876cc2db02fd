#include "dialogs/range/pitch_tool_placement.h"

#include "dialogs/modal_runner.h"
#include "dialogs/range/work_progress.h"
#include "tools/pitch_scope.h"

#include <QDialog>
#include <QMessageBox>

namespace tesk::dialogs {

namespace {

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

std::optional<Json> placeMovedNotes(QDialog& dialog, QWidget* questionParent, const ModalRunner* runner,
                                    const PitchTool& tool, const Json& song, const Json& changed,
                                    const std::vector<int>& touched)
{
    const ModalRunner plainRunner;
    const ModalRunner& questions = runner != nullptr ? *runner : plainRunner;
    WorkProgress progress(&dialog, tool.progressLabel, runner);
    // Each pass over the touched tracks is one stretch of the same bar: placing, then, when some notes find no
    // place on the neck, finding their bars and trying them beyond it, then placing as the user chose.
    constexpr std::size_t passes = 4;
    const auto pass = [&progress](std::size_t index) {
        return [&progress, index](std::size_t done, std::size_t total) {
            return progress.step(index * total + done, passes * total);
        };
    };
    // A moved note goes where a string holds it within the track's frets; only what fits nowhere there is left to
    // the user's choice.
    Json placed = changed;
    editing::RefingerOutcome outcome = editing::refingerTouchedTracks(song, placed, touched, false, false,
                                                                      editing::NeckReach::WithinNeck, pass(0));
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    if (outcome == editing::RefingerOutcome::Placed)
        return placed;

    const auto unplaced = editing::unplacedBars(song, changed, touched, editing::NeckReach::WithinNeck, pass(1));
    if (!unplaced)
        return std::nullopt;
    Json kept = changed;
    outcome = editing::refingerTouchedTracks(song, kept, touched, false, false, editing::NeckReach::BeyondNeckKept,
                                             pass(2));
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    const bool keepOffered = outcome == editing::RefingerOutcome::Placed;

    std::vector<UnplacedPlaces> places;
    for (const editing::UnplacedBars& track : *unplaced)
        places.push_back({track.track, trackName(song, track.track), track.bars});
    QMessageBox box(questionParent);
    const PitchToolQuestionButtons buttons = preparePitchToolQuestion(box, tool, places, keepOffered);
    questions.run(box);
    const PitchToolAnswer answer = pitchToolAnswer(box, buttons);
    if (answer == PitchToolAnswer::GoBack)
        return std::nullopt;
    if (answer == PitchToolAnswer::KeepBeyondNeck)
        return kept;
    // The failed attempt placed some tracks already: the choice starts again from the moved notes.
    placed = changed;
    outcome = editing::refingerTouchedTracks(song, placed, touched, answer == PitchToolAnswer::DeleteNotes,
                                             answer == PitchToolAnswer::OctaveShift, editing::NeckReach::WithinNeck,
                                             pass(3));
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    return placed;
}

}
