#pragma once
// A crafted version 7 file that is small on disk and huge in memory: one voice of many beats, reused by
// every bar of every master bar. Built by hand, so tests and benchmarks of hostile files need no fixture.
#include <QByteArray>

namespace tesk::testing {

// A ".gp" archive of masterBars master bars, each showing the same bar, whose one voice holds
// beatsPerVoice beats that all name the same beat (a quarter note on the first string). A rhythm other than 0
// names one the file lacks, which makes the beat damaged.
QByteArray fanOutScore(int masterBars, int beatsPerVoice = 4096, int rhythm = 0);

}
