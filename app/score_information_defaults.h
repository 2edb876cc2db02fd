#pragma once
// The user's default score information, stored in the settings group "ScoreInformationDefaults", which every
// new score receives.
#include <QString>

#include "model/json.h"

namespace tesk::information {

// The song with each stored default applied: the text fields of defaultFields and the notice. Keys that are not
// stored leave the song's values as they are.
Json applyDefaults(const QString& settingsPath, Json song);

// Stores the song's default fields and notice as the defaults of new scores; true when the settings file reports
// no error afterwards. Throws the JSON library's error for a song lacking one of the fields as a text.
bool saveDefaults(const QString& settingsPath, const Json& song);

}
