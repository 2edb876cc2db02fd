#pragma once
// Reads a Standard MIDI File with python3-mido, a reader that owes nothing to our writer, and hands back what it
// found as JSON: {"type", "ticks_per_beat", "tracks": [{"name", "messages": [{"type", "tick", ...}]}]}, ticks
// absolute. Run with Debian's /usr/bin/python3, which sees Debian's Python packages.
#include "model/json.h"

#include "tests/common/child_program.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tesk::testing {

inline constexpr const char* midoDump = R"(
import sys, json, mido
midi = mido.MidiFile(sys.argv[1])
result = {"type": midi.type, "ticks_per_beat": midi.ticks_per_beat, "tracks": []}
for track in midi.tracks:
    tick = 0
    name = None
    messages = []
    for message in track:
        tick += message.time
        entry = message.dict()
        entry.pop("time", None)
        entry["tick"] = tick
        if entry.get("type") == "track_name":
            name = entry["name"]
        if "data" in entry:
            entry["data"] = list(entry["data"])
        messages.append(entry)
    result["tracks"].append({"name": name, "messages": messages})
print(json.dumps(result))
)";

// Runs one of the scripts here on a file, with any further arguments after its path, and parses what it prints;
// throws with mido's own complaint when it cannot read the file.
inline Json runMidoScript(const QString& script, const QString& path, const QStringList& more = {})
{
    const ChildRun python = runChildProgram(QStringLiteral("/usr/bin/python3"),
                                            QStringList{QStringLiteral("-c"), script, path} + more, 120000);
    if (!python.succeeded())
        throw std::runtime_error("mido could not read " + path.toStdString() + ": " + python.error.toStdString());
    return Json::parse(python.out.toStdString());
}

inline Json readWithMido(const QString& path)
{
    return runMidoScript(midoDump, path);
}

inline constexpr const char* midoSummary = R"(
import sys, json, mido
summaries = []
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    ons = sum(1 for track in midi.tracks for message in track if message.type == "note_on" and message.velocity > 0)
    summaries.append({"type": midi.type, "ticks_per_beat": midi.ticks_per_beat, "tracks": len(midi.tracks),
                      "note_ons": ons})
print(json.dumps(summaries))
)";

// For many files at once: {"type", "ticks_per_beat", "tracks", "note_ons"} each, in the order given.
inline Json summarizeWithMido(const QStringList& paths)
{
    const ChildRun python = runChildProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(midoSummary)} + paths, 600000);
    if (!python.succeeded())
        throw std::runtime_error("mido could not read the files: " + python.error.toStdString());
    return Json::parse(python.out.toStdString());
}

inline constexpr const char* midoLength = R"(
import sys, mido
print(mido.MidiFile(sys.argv[1]).length)
)";

// How long the file plays, in seconds, through its own tempo map.
inline double playingSeconds(const QString& path)
{
    return runMidoScript(midoLength, path).get<double>();
}

inline constexpr const char* midoNotes = R"(
import sys, json, mido
midi = mido.MidiFile(sys.argv[1])
tempos = []
for track in midi.tracks:
    tick = 0
    for message in track:
        tick += message.time
        if message.type == "set_tempo":
            tempos.append((tick, message.tempo))
tempos.sort()
def seconds(tick):
    total, last, tempo = 0.0, 0, 500000
    for at, value in tempos:
        if at >= tick:
            break
        total += mido.tick2second(at - last, midi.ticks_per_beat, tempo)
        last, tempo = at, value
    return total + mido.tick2second(tick - last, midi.ticks_per_beat, tempo)
result = []
for track in midi.tracks:
    tick, name, sounding, notes = 0, None, {}, []
    for message in track:
        tick += message.time
        if message.type == "track_name":
            name = message.name
        elif message.type == "note_on" and message.velocity > 0:
            sounding.setdefault((message.channel, message.note), []).append(tick)
        elif message.type in ("note_on", "note_off") and sounding.get((message.channel, message.note)):
            start = sounding[(message.channel, message.note)].pop(0)
            notes.append({"pitch": message.note, "channel": message.channel, "tick": start, "ticks": tick - start,
                          "onset": seconds(start), "length": seconds(tick) - seconds(start)})
    notes.sort(key=lambda n: (n["tick"], n["pitch"]))
    result.append({"name": name, "notes": notes})
print(json.dumps(result))
)";

// The notes of every track of a MIDI file as mido hears them, each note-on paired with the next note-off of its
// channel and key: [{"name", "notes": [{"pitch", "channel", "tick", "ticks", "onset", "length"}]}], onset and length
// in seconds through the file's own tempo map.
inline Json readNotesWithMido(const QString& path)
{
    return runMidoScript(midoNotes, path);
}

// The messages of one kind in a track read by mido.
inline std::vector<Json> midoMessages(const Json& track, const std::string& type)
{
    std::vector<Json> found;
    for (const Json& message : track.at("messages"))
        if (message.at("type") == type)
            found.push_back(message);
    return found;
}

// How far a channel of a track chunk read by mido is bent at a tick, in semitones: the last pitch bend up to it, at
// the range registered parameter 0 last set (2 semitones before any).
inline double bentAt(const Json& track, int channel, std::int64_t tick)
{
    int range = 2;
    int bend = 0;
    int parameterMsb = 127;
    int parameterLsb = 127;
    for (const Json& message : track.at("messages")) {
        if (message.at("tick").get<std::int64_t>() > tick)
            break;
        if (!message.contains("channel") || message.at("channel") != channel)
            continue;
        if (message.at("type") == "pitchwheel") {
            bend = message.at("pitch");
        } else if (message.at("type") == "control_change") {
            const int control = message.at("control");
            const int value = message.at("value");
            if (control == 101)
                parameterMsb = value;
            else if (control == 100)
                parameterLsb = value;
            else if (control == 6 && parameterMsb == 0 && parameterLsb == 0)
                range = value;
        }
    }
    return bend * range / 8192.0;
}

}
