#pragma once
// Reads a Standard MIDI File with python3-mido, a reader that owes nothing to our writer, and hands back what it
// found as JSON: {"type", "ticks_per_beat", "tracks": [{"name", "messages": [{"type", "tick", ...}]}]}, ticks
// absolute. Run with Debian's /usr/bin/python3, which sees Debian's Python packages.
#include "model/json.h"

#include <QProcess>
#include <QString>
#include <QStringList>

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

// Throws with mido's own complaint when it cannot read the file.
inline Json readWithMido(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(midoDump), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        throw std::runtime_error("mido could not read " + path.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    return Json::parse(python.readAllStandardOutput().toStdString());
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
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(midoSummary)} + paths);
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        throw std::runtime_error("mido could not read the files: " + python.readAllStandardError().toStdString());
    return Json::parse(python.readAllStandardOutput().toStdString());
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

}
