#pragma once
// Which entry of the MIDI output box a stored output-device name stands for.
#include <QString>

#include <vector>

namespace tesk::outputChoice {

// One entry of the output box: its text and its output id (negative for entries that are not outputs).
struct Entry {
    QString text;
    int id = -1;
};

// "@none" gives -1; an empty name the first output, any other name the first output of that text; -1 when none.
int outputDeviceId(const std::vector<Entry>& entries, const QString& name);

// The text of the first entry with the output id; empty when there is none or the id is negative.
QString outputText(const std::vector<Entry>& entries, int id);

// The entry the box shows for the stored name: the one whose id is outputDeviceId of it, the entry with id -1
// for "@none", else the first entry; -1 for an empty box.
int shownIndex(const std::vector<Entry>& entries, const QString& name);

}
