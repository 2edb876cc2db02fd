#pragma once
// The scale tools from command to result: the modal shift committed as one undo step "Modal Shift", the scale
// detection handing its choice to a callback, and the scales dialog wired to the window's keyboard scale and
// audition. Each reads the live score through the edit host and runs its dialog through the window's modal
// runner; failures are thrown with their sentence once the dialog has closed.
#include "dialogs/range/range_commands.h"

#include <QList>

#include <functional>
#include <vector>

namespace tesk::scaleTools {

using ScaleChoice = std::function<void(int root, int scaleIndex)>;

// "Tools_ModalShift": root and scaleIndex are the panels' scale, taken as the current scale when both are valid;
// transpositions the score view's per track.
void modalShift(const rangeTools::Context& context, const std::vector<int>& transpositions, int root, int scaleIndex);

// "Tools_IntelligentScaleDetection" and the scales dialog's Detect: the analysis of the cursor's track or all
// tracks, bar range or selection; chosen receives the pair "Set Scale" hands back. Does nothing without a score
// or while a file loads or saves.
void detectScale(const rangeTools::Context& context, const std::vector<int>& transpositions, const ScaleChoice& chosen);

// What the scales dialog needs of the window.
struct ScalesHooks {
    int root = 0;
    int scaleIndex = -1;
    ScaleChoice apply;                                     // the keyboard panel shows and stores a scale
    std::function<void(const ScaleChoice& chosen)> detect; // runs the detection, its choice to `chosen`
    std::function<void(const QList<int>& notes)> listen;
    std::function<void()> stopListening;
};

// "Tools_Scales": the scales dialog on the window's scale; playback stops however it closes.
void showScales(const rangeTools::Context& context, const ScalesHooks& hooks);

}
