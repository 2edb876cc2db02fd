#include "dialogs/mix/mix_table_command.h"

#include "dialogs/mix/mix_table_dialog.h"
#include "dialogs/modal_runner.h"
#include "editing/edit_host.h"
#include "model/score.h"
#include "playback/mix_values.h"
#include "view/score_page.h"

#include <QMessageBox>
#include <QPushButton>

#include <numeric>

namespace tesk::mixTableCommand {

namespace {

// "the start of the bar", "3/4 of the bar".
QString placeInBar(std::int64_t tickInBar, std::int64_t barLength)
{
    if (tickInBar <= 0 || barLength <= 0)
        return QStringLiteral("the start of the bar");
    const std::int64_t common = std::gcd(tickInBar, barLength);
    return QStringLiteral("%1/%2 of the bar").arg(tickInBar / common).arg(barLength / common);
}

// Where the cursor beat of the edit starts in its bar, in ticks from the bar's start; -1 for a beat past the last.
std::int64_t beatOffsetInBar(const Measure& bar, const editing::Selection& cursor)
{
    int index = 0;
    for (const Beat& beat : bar.beats) {
        if (beat.voice != cursor.voice)
            continue;
        if (index++ == cursor.beat)
            return std::int64_t(beat.start) - bar.start;
    }
    return -1;
}

// A tempo the file placed between beats: the dialog says where, and asks before moving or dropping it.
void showTempoBetweenBeats(dialogs::MixTable& dialog, const Json& change, const effectCommands::EffectEdit& edit)
{
    const Json& offset = effectCommands::memberOrNull(change, "_gpifOffset");
    if (!offset.is_number())
        return;
    const std::int64_t ticks = offset.is_number_integer() ? offset.get<std::int64_t>() : std::int64_t(offset.get<double>());
    const auto& measures = edit.track().measures;
    const int barIndex = edit.cursor().bar;
    if (ticks == 0 || barIndex < 0 || std::size_t(barIndex) >= measures.size())
        return;
    const Measure& bar = measures[std::size_t(barIndex)];
    const std::int64_t start = beatOffsetInBar(bar, edit.cursor());
    if (start < 0)
        return;
    dialog.showTempoBetweenBeats(placeInBar(start + ticks, bar.length), placeInBar(start, bar.length));
}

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
    const Json& change = effectCommands::memberOrNull(effectCommands::memberOrNull(beat, "effect"), "mixTableChange");
    dialogs::MixTable dialog(change, patchNames ? patchNames(trackJson) : QStringList(), context.parent, values,
                             edit.track().isPercussionTrack);
    showTempoBetweenBeats(dialog, change, edit);
    dialog.confirm = [&context, &dialog](const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Mix Table"), question,
                        QMessageBox::Yes | QMessageBox::No, &dialog);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::No);
        context.runner.run(box);
        return box.clickedButton() == box.button(QMessageBox::Yes);
    };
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
