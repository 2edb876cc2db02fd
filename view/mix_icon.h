#pragma once
// A mix-table icon placed on a row: where it is drawn and which change it stands for, so that a double-click or
// a tool tip finds the beat again.
#include <QRectF>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tesk::mixing {

struct MixIcon {
    QRectF rect;                 // 14 x 14 layout units on the row's icon line (over the top staff, where
                                 // the row's marks place it)
    int track = 0;
    int bar = 0;
    int voice = 0;
    int beatIndex = 0;           // among the beats of its voice in that bar
    int tick = 0;
    bool fromOtherTrack = false; // the change belongs to another track than the row's
    QString trackName;
    std::int64_t page = 0;       // page index of the row
    std::size_t row = 0;         // the row it stands on
    int level = 0;               // the line it stands on, 0 the lowest: more where the row is too short for all of
                                 // its icons side by side

    bool operator==(const MixIcon&) const = default;
};

}
