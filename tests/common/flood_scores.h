#pragma once
// Small hostile version 7 archives, made for tests and benchmarks: each repeats one shape far beyond what any
// real score holds, so that a reader that is not linear in its input shows it at once.
#include <QByteArray>

namespace tesk::testing {

// A one-bar score whose root element carries `attributes` extra attributes, each with a name of its own.
QByteArray attributeFloodScore(int attributes);

// A one-bar score whose only voice lists one sixteenth-note beat `beatRepeats` times, and whose master track holds
// `tempoEvents` tempo automations, all on that bar, at positions spread over the whole voice (past the bar's end
// when the voice overfills it) so that most fall between beats.
QByteArray tempoFloodScore(int tempoEvents, int beatRepeats);

// The raw XML of the two scores above, for fuzzing seeds and for readers given the XML alone.
QByteArray attributeFloodXml(int attributes);
QByteArray tempoFloodXml(int tempoEvents, int beatRepeats);

}
