#include "dialogs/mix/mix_table_command.h"

#include "dialogs/mix/mix_table_dialog.h"
#include "dialogs/modal_runner.h"
#include "editing/document_access.h"
#include "editing/edit_host.h"
#include "editing/json_read.h"
#include "editing/off_beat_changes.h"
#include "editing/track_sounds.h"
#include "model/place_in_beats.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "playback/mix_values.h"
#include "view/score_page.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace tesk::mixTableCommand {

namespace {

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

// Ticks after the beat's start of an imported tempo; 0 when the change has none.
std::int64_t importOffset(const Json& change)
{
    const Json& offset = effectCommands::memberOrNull(change, "_gpifOffset");
    if (!offset.is_number())
        return 0;
    return offset.is_number_integer() ? offset.get<std::int64_t>() : std::int64_t(offset.get<double>());
}

int tempoValue(const Json& change)
{
    const Json& value = effectCommands::memberOrNull(effectCommands::memberOrNull(change, "tempo"), "value");
    return value.is_number() ? int(std::clamp(value.get<double>(), double(INT_MIN), double(INT_MAX))) : 0;
}

// Tempos placed inside the beat, between beats or more than one, by the file or by an edit that handed them on:
// the dialog says where each stands, and asks before moving or dropping any.
void showImportedTempos(dialogs::MixTable& dialog, const Json& change, const effectCommands::EffectEdit& edit)
{
    const std::vector<const Json*> later = mixing::laterTempos(change);
    const std::int64_t ticks = importOffset(change);
    const auto& measures = edit.track().measures;
    const int barIndex = edit.cursor().bar;
    if ((ticks == 0 && later.empty()) || barIndex < 0 || std::size_t(barIndex) >= measures.size())
        return;
    const Measure& bar = measures[std::size_t(barIndex)];
    const std::int64_t start = beatOffsetInBar(bar, edit.cursor());
    if (start < 0)
        return;
    const Json& header = editing::headersOf(edit.score().document).at(std::size_t(barIndex));
    std::vector<dialogs::MixTable::ImportedTempo> tempos;
    const Json& own = effectCommands::memberOrNull(change, "tempo");
    if (own.is_object())
        tempos.push_back({tempoValue(change), placeInBeats(start + ticks, header)});
    for (const Json* each : later)
        if (effectCommands::memberOrNull(*each, "tempo").is_object())
            tempos.push_back({tempoValue(*each), placeInBeats(start + importOffset(*each), header)});
    dialog.showImportedTempos(tempos, ticks != 0, placeInBeats(start, header));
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
    showImportedTempos(dialog, change, edit);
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
    // The further changes inside the beat each get a beat of their own at their time; one that cannot stays inside
    // the beat as it was.
    // Turning off the tempo of a change that had one drops the tempos inside the beat with it.
    const bool dropsTempos = !dialog.keepsImportedTempos();
    std::vector<Json> later;
    for (const Json* each : mixing::laterTempos(dialog.initialChange))
        if (!dropsTempos || !effectCommands::memberOrNull(*each, "tempo").is_object())
            later.push_back(*each);
    effectCommands::effectObject(beat)["mixTableChange"] = dialog.result;
    if (later.empty() || edit.newBeat()) {
        edit.commit();
        return;
    }
    const editing::Selection cursor = edit.cursor();
    const Measure& bar = edit.track().measures.at(std::size_t(cursor.bar));
    const std::int64_t start = bar.start + beatOffsetInBar(bar, cursor);
    const editing::BarSpan span =
        editing::barSpan(editing::headersOf(score.document).at(std::size_t(cursor.bar)));
    editing::TrackSounds sounds(score.document);
    edit.commit([&](Json& measure) {
        const std::vector<Json> kept =
            editing::placeTemposOnOwnBeats(measure, cursor.voice, span, start, later, sounds, cursor.track, cursor.bar);
        editing::keepInsideBeat((*editing::voiceBeats(measure, cursor.voice))[std::size_t(cursor.beat)], kept);
    });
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
