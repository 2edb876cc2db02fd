#pragma once
// Where the metronome and the count-in click, in the words the audio settings and the status bar share: the
// clicks follow the first port with an output, so that a user who set a port to "None" learns where they went,
// or that they are not heard at all.
#include <QString>

namespace tesk::dialogs {

// "Metronome and count-in: port 2 (Tesk Synthesizer)"; with an empty output, the port has none:
// "Metronome and count-in: port 1, no output (not heard)".
QString clickPortText(int port, const QString& output);

// The clicks' port was chosen but its output did not open; the reason is the output's own error text:
// "Clicks not heard: port 2 (Built-in MIDI Synth) did not open: No audio output could be opened: ...".
QString clickPortFailureText(int port, const QString& output, const QString& reason);

}
