#pragma once
// The user's default page setup, stored in the settings group "PageSetupDefaults", which every new score
// receives.
#include <QString>

#include "model/json.h"

namespace tesk::pageSetup {

// The page setup with the stored default applied, or unchanged when no default is stored (the group has no
// "Width"). A stored value that is not a number takes the factory value of its key.
Json applyDefaults(const QString& settingsPath, Json setup);

}
