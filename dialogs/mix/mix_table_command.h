#pragma once
// "Beat_MixTable": the mix-table change of the cursor beat through its dialog, which starts the rows the change
// does not set from the mix in force at the cursor; the accepted change (none when the dialog gives null) is
// committed as one undo step named after the command. A beat past the last one is added only when it carries a
// change.
#include "dialogs/effects/effect_edit.h"
#include "model/json.h"

#include <QStringList>

#include <functional>

namespace tesk::mixTableCommand {

// patchNames gives the program names of the patch set of a track's port.
void run(const effectCommands::Context& context, const std::function<QStringList(const Json& track)>& patchNames);

}
