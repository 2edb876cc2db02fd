#pragma once
// The command ids of the effects a note carries, itself and through its beat, in the order the piano roll shows
// their icons on the note bar ("NoteEffect_PalmMute", "BeatEffect_Tapping", ...).
#include "model/measure.h"

#include <QList>
#include <QString>

namespace tesk::pianoRoll {

QList<QString> effectIds(const Beat& beat, const Note& note);

}
