#pragma once
// The one "Listen" button of the dialogs that let a sound be heard before it is stored: a tuning, an instrument,
// a chord, an output or a metronome click.
class QPushButton;
class QWidget;

namespace tesk {

// "Listen" with the listen icon of the assets folder; the caller names, places and wires it.
QPushButton* listenButton(QWidget* parent);

}
