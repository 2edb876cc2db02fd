#include "dialogs/mix/mix_table_command.h"

#include "dialogs/mix/mix_table_dialog.h"
#include "dialogs/modal_runner.h"
#include "editing/edit_host.h"
#include "model/score.h"
#include "playback/mix_values.h"
#include "view/score_page.h"

namespace tesk::mixTableCommand {

namespace {

void editMixTable(const effectCommands::Context& context,
                  const std::function<QStringList(const Json& track)>& patchNames)
{
    effectCommands::EffectEdit edit(context, QStringLiteral("Beat_MixTable"));
    const Score& score = edit.score();
    const int track = edit.cursor().track;
    const ScorePage& page = context.host.page();
    // The page keeps the automation of the score it shows; building it afresh would cost the whole score.
    const bool pageAutomation = page.mixAutomation.tracks.size() == score.tracks.size();
    const Json values = pageAutomation ? mixing::valuesAt(page.mixAutomation, score, track, page.cursorTick())
                                       : mixing::valuesAt(score, track, page.cursorTick());
    const Json& trackJson = score.document.at("song").at("tracks").at(std::size_t(track));
    Json& beat = edit.beat();
    dialogs::MixTable dialog(effectCommands::memberOrNull(effectCommands::memberOrNull(beat, "effect"), "mixTableChange"),
                             patchNames ? patchNames(trackJson) : QStringList(), context.parent, values,
                             edit.track().isPercussionTrack);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    effectCommands::effectObject(beat)["mixTableChange"] = dialog.result;
    edit.commit();
}

}

void run(const effectCommands::Context& context, const std::function<QStringList(const Json& track)>& patchNames)
{
    editMixTable(context, patchNames);
    // After a commit or a cancel the toggled action shows again what the score holds; after a failure the
    // router's box does the same.
    context.host.syncRhythm(false);
}

}
