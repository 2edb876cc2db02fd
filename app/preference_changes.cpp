/*
 * Compares two preference records and turns their differences into the refresh flags, keeping no
 * state of its own. The members behind the page's look are tested first; a difference there sets
 * the full flag alone and ends the comparison. Otherwise each narrower flag is worked out from its
 * own group of members, so several can be set together. Members compared nowhere here, such as
 * lastFile or outputDelays, lead to no refresh.
 */
#include "app/preference_changes.h"

namespace tesk::preferenceChanges {

bool fontSetsEqual(const fonts::FontSet& a, const fonts::FontSet& b)
{
    return a.entries == b.entries;
}

// The arrays are compared port by port, so swapping the sets of two ports counts as a change.
bool portPatchNamesEqual(const Preferences& a, const Preferences& b)
{
    return a.patchSets == b.patchSets;
}

namespace {

// The members the score page, its colours and the window's frame are drawn with.
bool viewChanged(const Preferences& p, const Preferences& c)
{
    // A new preference that affects how the page is drawn has to be added to this chain, or
    // changing it asks for no full pass.
    return !fontSetsEqual(p.fonts, c.fonts) || p.appearance != c.appearance || p.layout != c.layout
           || p.zoom != c.zoom || p.noteSpacing != c.noteSpacing || p.progressiveScaling != c.progressiveScaling
           || p.iconSize != c.iconSize || p.timelineSize != c.timelineSize || p.paperColor != c.paperColor
           || p.textColor != c.textColor || p.staffColor != c.staffColor || p.playheadColor != c.playheadColor
           || p.playheadThickness != c.playheadThickness || p.hideStandardNotation != c.hideStandardNotation
           || p.hideTab != c.hideTab || p.fixedTransposition != c.fixedTransposition
           || p.transpositionSemitones != c.transpositionSemitones
           || p.showHorizontalSidebar != c.showHorizontalSidebar;
}

}

Refresh refreshFor(const Preferences& p, const Preferences& c)
{
    Refresh refresh;
    // Callers must look at `full` first: when zoom and outputDevice both change, outputDevice
    // stays false in the result although the device differs.
    if (viewChanged(p, c)) {
        refresh.full = true;
        return refresh;
    }
    refresh.pianoRollPreferences =
        p.alternateTrackOpacity != c.alternateTrackOpacity || p.horizontalWheel != c.horizontalWheel
        || p.verticalWheel != c.verticalWheel || p.horizontalScroll != c.horizontalScroll
        || p.verticalScroll != c.verticalScroll || p.invertHorizontalScroll != c.invertHorizontalScroll
        || p.invertVerticalScroll != c.invertVerticalScroll || p.invertHorizontalZoom != c.invertHorizontalZoom
        || p.invertVerticalZoom != c.invertVerticalZoom || p.pianoRollHorizontalZoom != c.pianoRollHorizontalZoom
        || p.pianoRollVerticalZoom != c.pianoRollVerticalZoom;
    // Stripe looks have their own flag, apart from the piano roll's zoom, wheel and track opacity
    // settings above.
    refresh.pianoRollStripes = p.keyStripeOpacity != c.keyStripeOpacity
                               || p.scaleStripeOpacity != c.scaleStripeOpacity
                               || p.keyStripeColor != c.keyStripeColor || p.scaleStripeColor != c.scaleStripeColor;
    refresh.dynamics = p.showDynamics != c.showDynamics;
    refresh.midiInput = p.midiInputEnabled != c.midiInputEnabled || p.midiInputDevice != c.midiInputDevice
                        || p.midiInputSensitivity != c.midiInputSensitivity
                        || p.midiInputChannels != c.midiInputChannels;
    refresh.outputDevice = p.outputDevice != c.outputDevice;
    refresh.patchLibrary = !portPatchNamesEqual(p, c);
    // Only the step from off to on counts; switching previews off sets no flag.
    refresh.warmUp = !p.previewNotes && c.previewNotes;
    return refresh;
}

}
