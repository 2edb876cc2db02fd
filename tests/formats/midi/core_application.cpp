// Drum-map folders and the independent MIDI reader (a process) need a QCoreApplication.
#include "common/core_application.h"

TESK_CORE_APPLICATION("formats_midi_tests")
