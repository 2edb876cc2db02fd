#pragma once
// What a change of preferences asks the window to refresh: the full view pass when anything the page is drawn
// with changed, otherwise only the pieces whose settings differ.
#include "app/preferences.h"

namespace tesk::preferenceChanges {

// All eight roles with equal family, size, bold, italic and colour.
bool fontSetsEqual(const fonts::FontSet& a, const fonts::FontSet& b);
// The patch-set names of ports 1 to 4.
bool portPatchNamesEqual(const Preferences& a, const Preferences& b);

struct Refresh {
    // The whole view pass, which covers every item below.
    bool full = false;
    bool pianoRollPreferences = false;
    bool pianoRollStripes = false;
    bool dynamics = false;
    bool midiInput = false;
    bool outputDevice = false;
    bool patchLibrary = false;
    // Previews were switched on: the preview output may open before the first one.
    bool warmUp = false;
};

Refresh refreshFor(const Preferences& previous, const Preferences& current);

}
