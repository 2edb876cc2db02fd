#pragma once
// The user's default page setup, stored in the settings group "PageSetupDefaults", which every new score
// receives.
#include <QString>

#include "model/json.h"

namespace tesk::pageSetup {

// The page setup with the stored default applied, or unchanged when no default is stored (the group has no
// "Width"). A stored value that is not a number takes the factory value of its key; numbers are kept within the
// ranges the page setup editor offers, so a hand-edited file cannot give new scores a page of no size.
Json applyDefaults(const QString& settingsPath, Json setup);

// Stores the page setup as the default; true when the settings store reports no error after writing.
bool saveDefaults(const QString& settingsPath, const Json& setup);

// The element mask of a page setup: "headerAndFooter" as an integer or as the model's enumeration object; 511 (all
// nine elements) when missing or of another kind.
int headerAndFooterMask(const Json& setup);

}
