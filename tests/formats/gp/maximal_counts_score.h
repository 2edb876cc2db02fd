#pragma once
// A version 3 file at the format's counts: as many one-track bars of 4,096 note-less beats as the beat limit
// allows, three bytes a beat. Written field by field, so building it takes no document of its size.
#include "tests/formats/gp/codec_byte_builder.h"

#include <QByteArray>

namespace tesk::gp::testing {

inline QByteArray maximalCountsScore(int bars = 489, int beatsPerBar = 4096)
{
    ByteBuilder b;
    b.padded("FICHIER RIVARE PRO v3.00", 30);
    for (const char* text : {"Title", "", "", "", "", "", "", ""})
        b.doublePrefixed(text);
    b.i32(0).u8(0).i32(120).i32(0);
    for (int channel = 0; channel < 64; ++channel)
        b.i32(25).i8(13).i8(8).i8(0).i8(0).i8(0).i8(0).zeros(2);
    b.i32(bars).i32(1);
    // The first bar sets 4/4 and the key; the others change nothing.
    b.u8(0x43).i8(4).i8(4).i8(0).i8(0);
    for (int bar = 1; bar < bars; ++bar)
        b.u8(0);
    b.u8(0).padded("Guitar", 40).i32(6);
    for (const int pitch : {64, 59, 55, 50, 45, 40, 0})
        b.i32(pitch);
    b.i32(1).i32(1).i32(2).i32(24).i32(0).u8(255).u8(0).u8(0).u8(0);
    QByteArray beats;
    for (int beat = 0; beat < beatsPerBar; ++beat)
        beats.append("\0\0\0", 3);
    for (int bar = 0; bar < bars; ++bar)
        b.i32(beatsPerBar).append(beats);
    return b.bytes();
}

}
