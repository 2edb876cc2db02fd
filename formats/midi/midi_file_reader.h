#pragma once
// Standard MIDI Files (formats 0 and 1, ticks per quarter) decoded into note tracks, one per channel of each
// chunk: a note ends at its key's note-off, at the pedal's release, or when its key is struck again; a key struck
// twice at one tick is one note.
#include "formats/midi/midi_import.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tesk::midiImport {

inline constexpr std::int64_t maxMidiFileBytes = 33554432;
inline constexpr int maxMidiNotes = 200000;
inline constexpr int maxMidiChunks = 1024;

// Throws one user-facing sentence ("Not a Standard MIDI File.", "MIDI file contains too many notes.", "The MIDI
// file holds no notes to import.", ...) for anything it cannot read or that holds nothing to import; nothing
// partial is returned.
MidiFile readMidiFile(const QByteArray& bytes);

// The bytes of the file at the path: the file's own error text when it cannot be opened, "MIDI file exceeds 32
// MB." when it is larger. At most one byte more than the limit is ever read, whatever size the file claims (a
// device, a file still growing), so the reader refuses what came in too long.
QByteArray readMidiFileBytes(const QString& path);

}
