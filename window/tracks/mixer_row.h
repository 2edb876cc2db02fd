#pragma once
// The mixer cells of a track-list row: the solo and mute buttons and the volume and pan sliders, each in its
// container widget, wired to the callables that turn a click or a drag into a mixer command.
#include <QString>

#include <functional>

class QWidget;

namespace tesk::mixerRow {

// A centred `MixerToggle` named "TrackSolo_<row>" or "TrackMute_<row>"; `clicked` receives the new state.
QWidget* toggleCell(int row, bool solo, const QString& trackName, bool checked, std::function<void(bool)> clicked);

// A `MixerSlider` named "TrackVolume_<row>" (0..16) or "TrackPan_<row>" (-8..8) showing the stored level.
// `changed` gets the step (0..16) of every value change and whether the slider is being dragged; `released`
// gets the step when a drag ends.
QWidget* sliderCell(int row, bool pan, int level, std::function<void(int step, bool dragging)> changed,
                    std::function<void(int step)> released);

// The tool tip of a slider at a position: "Volume: 13", "Pan: -8".
QString sliderToolTip(bool pan, int position);

}
