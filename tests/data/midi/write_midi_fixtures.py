"""Writes Standard MIDI Files with python3-mido for the MIDI reader's tests and prints, as JSON, what a reader
must find in each of them on a time base of 960 ticks per quarter.

Usage: /usr/bin/python3 write_midi_fixtures.py OUTPUT_FOLDER
"""
import json
import os
import sys

import mido


def notes_track(notes, channel, offs_as_ons=False):
    """Messages of notes [(start, end, pitch, velocity)] on one channel, ticks absolute. With offs_as_ons every
    note ends with a note-on of velocity 0, so mido writes the whole run under one running status."""
    events = []
    for start, end, pitch, velocity in notes:
        events.append((start, 1, mido.Message("note_on", channel=channel, note=pitch, velocity=velocity)))
        off = "note_on" if offs_as_ons else "note_off"
        events.append((end, 0, mido.Message(off, channel=channel, note=pitch, velocity=0)))
    return events


def to_track(timed, name=None):
    """A MidiTrack from (absolute tick, order, message) entries."""
    track = mido.MidiTrack()
    if name is not None:
        track.append(mido.MetaMessage("track_name", name=name, time=0))
    now = 0
    for tick, _, message in sorted(timed, key=lambda entry: (entry[0], entry[1])):
        track.append(message.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage("end_of_track", time=0))
    return track


def expected_notes(notes, channel, scale):
    ordered = sorted(notes, key=lambda note: note[0])
    return [[start * scale, end * scale, pitch, velocity, channel] for start, end, pitch, velocity in ordered]


def format_zero(folder):
    """One track on channels 1, 2 and 10, at 96 ticks per quarter."""
    division = 96
    scale = 960 // division
    parts = {
        0: (27, [(0, 96, 64, 100), (96, 192, 67, 90), (192, 384, 71, 80)]),
        1: (33, [(0, 384, 40, 110), (384, 576, 43, 70)]),
        9: (0, [(0, 24, 36, 127), (48, 72, 38, 60), (96, 120, 42, 50)]),
    }
    timed = []
    for channel, (program, notes) in parts.items():
        timed.append((0, -1, mido.Message("program_change", channel=channel, program=program)))
        timed += notes_track(notes, channel)
    midi = mido.MidiFile(type=0, ticks_per_beat=division)
    midi.tracks.append(to_track(timed, name="Trio"))
    midi.save(os.path.join(folder, "format0.mid"))
    return {
        "tracks": [
            {"name": "Trio \u2014 Ch %d" % (channel + 1), "channel": channel, "program": program,
             "notes": expected_notes(notes, channel, scale)}
            for channel, (program, notes) in sorted(parts.items())
        ],
        "tempos": [],
        "timeSignatures": [],
    }


def format_one(folder):
    """A conductor track with a tempo and 3/4, then two named tracks, at 480 ticks per quarter; mido writes every
    track with running status."""
    division = 480
    scale = 960 // division
    conductor = [
        (0, 0, mido.MetaMessage("time_signature", numerator=3, denominator=4)),
        (0, 0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(100))),
        (1440 * 2, 0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(140))),
    ]
    lead = (0, 29, [(0, 480, 64, 96), (480, 720, 66, 96), (720, 960, 67, 96), (960, 2880, 69, 112)])
    bass = (2, 34, [(0, 1440, 40, 100), (1440, 2880, 45, 100), (2880, 4320, 47, 100)])
    midi = mido.MidiFile(type=1, ticks_per_beat=division)
    midi.tracks.append(to_track(conductor, name="Tempo"))
    for name, (channel, program, notes) in (("Lead", lead), ("Bass", bass)):
        timed = [(0, -1, mido.Message("program_change", channel=channel, program=program))] + notes_track(notes, channel, True)
        midi.tracks.append(to_track(timed, name=name))
    midi.save(os.path.join(folder, "format1.mid"))
    return {
        "tracks": [{"name": "Tempo", "channel": 0, "program": 0, "notes": []}] + [
            {"name": name, "channel": channel, "program": program, "notes": expected_notes(notes, channel, scale)}
            for name, (channel, program, notes) in (("Lead", lead), ("Bass", bass))
        ],
        "tempos": [[0, 100], [2880 * scale, 140]],
        "timeSignatures": [[0, 3, 4]],
    }


def main():
    folder = sys.argv[1]
    print(json.dumps({"format0.mid": format_zero(folder), "format1.mid": format_one(folder)}))


if __name__ == "__main__":
    main()
