#include "dialogs/range/pitch_tool_placement.h"

#include "dialogs/modal_runner.h"
#include "dialogs/range/work_progress.h"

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

std::vector<UnplacedPlaces> namedPlaces(const Json& song, const std::vector<editing::TrackLosses>& losses,
                                        std::set<int> editing::PlacementLosses::*bars)
{
    std::vector<UnplacedPlaces> places;
    for (const editing::TrackLosses& track : losses)
        if (!(track.losses.*bars).empty())
            places.push_back({track.track, trackName(song, track.track), track.losses.*bars});
    return places;
}

}

std::optional<Json> placeMovedNotes(QWidget& dialog, QWidget* questionParent, const ModalRunner* runner,
                                    const PitchTool& tool, const Json& song, const Json& changed,
                                    const std::vector<int>& touched, const editing::StruckTiesByTrack* struck)
{
    const ModalRunner plainRunner;
    const ModalRunner& questions = runner != nullptr ? *runner : plainRunner;
    WorkProgress progress(&dialog, tool.progressLabel, runner);
    // Each pass over the touched tracks is one stretch of the same bar: placing, then, when some notes find no
    // place on the neck, deleting them (which finds their bars), trying them beyond it and shifting them by octaves
    // (to say what that would lose). Each answer is one of these placements.
    constexpr std::size_t passes = 4;
    const auto pass = [&progress](std::size_t index) {
        return [&progress, index](std::size_t done, std::size_t total) {
            return progress.step(index * total + done, passes * total);
        };
    };
    // A moved note goes where a string holds it within the track's frets; only what fits nowhere there is left to
    // the user's choice.
    // Which ties hold nothing is read from the unchanged song: once for every placement tried.
    const editing::StruckTiesByTrack found = struck != nullptr ? editing::StruckTiesByTrack{}
                                                               : editing::struckTiesOfTracks(song, touched);
    const editing::StruckTiesByTrack& ties = struck != nullptr ? *struck : found;
    Json placed = changed;
    editing::RefingerOutcome outcome = editing::refingerTouchedTracks(
        song, placed, touched, false, false, editing::NeckReach::WithinNeck, pass(0), nullptr, &ties);
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    if (outcome == editing::RefingerOutcome::Placed)
        return placed;

    // The failed attempt placed some tracks already: each answer starts again from the moved notes. Deleting what
    // fits nowhere names the bars the question asks about, and is kept for the answer that deletes.
    placed = changed;
    std::vector<editing::TrackLosses> unplaced;
    outcome = editing::refingerTouchedTracks(song, placed, touched, true, false, editing::NeckReach::WithinNeck,
                                             pass(1), &unplaced, &ties);
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    Json kept = changed;
    outcome = editing::refingerTouchedTracks(song, kept, touched, false, false, editing::NeckReach::BeyondNeckKept,
                                             pass(2), nullptr, &ties);
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;
    const bool keepOffered = outcome == editing::RefingerOutcome::Placed;
    Json shifted = changed;
    std::vector<editing::TrackLosses> lost;
    outcome = editing::refingerTouchedTracks(song, shifted, touched, false, true, editing::NeckReach::WithinNeck,
                                             pass(3), &lost, &ties);
    if (outcome == editing::RefingerOutcome::Cancelled)
        return std::nullopt;

    const std::vector<UnplacedPlaces> places = namedPlaces(song, unplaced, &editing::PlacementLosses::removed);
    const std::vector<UnplacedPlaces> harmonics = namedPlaces(song, unplaced, &editing::PlacementLosses::harmonics);
    const OctaveShiftLosses losses{namedPlaces(song, lost, &editing::PlacementLosses::merged),
                                   namedPlaces(song, lost, &editing::PlacementLosses::removed)};
    QMessageBox box(questionParent);
    const PitchToolQuestionButtons buttons = preparePitchToolQuestion(box, tool, places, keepOffered, losses, harmonics);
    questions.run(box);
    switch (pitchToolAnswer(box, buttons)) {
    case PitchToolAnswer::GoBack:
        return std::nullopt;
    case PitchToolAnswer::KeepBeyondNeck:
        return kept;
    case PitchToolAnswer::OctaveShift:
        return shifted;
    case PitchToolAnswer::DeleteNotes:
        return placed;
    }
    return std::nullopt;
}

}
