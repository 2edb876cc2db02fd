#pragma once
// The "Apply to" group box of the range tools: a bar range, the voices and the tracks a tool works on. It reads
// the song once and keeps no copy; the dialog around it reads its widgets when the user confirms.
#include "model/json.h"

#include <QGroupBox>

class QComboBox;
class QListWidget;
class QSpinBox;

namespace tesk::dialogs {

class Range : public QGroupBox {
public:
    // currentTrack and currentBar are the cursor's, 0-based.
    Range(const Json& song, int currentTrack, int currentBar, QWidget* parent);
    ~Range() override;

    QSpinBox* firstBar = nullptr;     // "FirstBar", 1-based
    QSpinBox* lastBar = nullptr;      // "LastBar", 1-based, included
    QListWidget* trackScope = nullptr; // "TrackScope": item i stands for track index i
    QComboBox* voiceScope = nullptr;  // "VoiceScope": "Both voices", "Voice 1", "Voice 2"
};

// The number of elements of a song member as the range tools count bars and tracks: 0 for a missing or null
// member, 1 for a scalar.
int songMemberCount(const Json& song, const char* key);

}
