// Writes the seeds of the clipboard paste's fuzz target: a "notes" packet of two voices with a chord and a rest,
// and a "bars" packet of every track of two bars. Usage: clipboard_seeds <seed folder>
#include "editing/bar_structure.h"
#include "editing/clipboard/bar_clipboard.h"
#include "editing/clipboard/note_clipboard.h"
#include "model/defaults.h"
#include "model/timeline.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The folder must already exist, since opening a file does not create it; a failed open and a
// short write both come back as false.
bool writePacket(const QString& folder, const QString& name, const char* kind, const tesk::Json& payload)
{
    // Each inner pair begins with a string, which makes the JSON library build an object and not
    // an array of arrays.
    const tesk::Json envelope = {{"schema", "tesk.clipboard"}, {"version", 1}, {"kind", kind}, {"payload", payload}};
    const std::string text = envelope.dump();
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly)
        && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

tesk::Json seedScore()
{
    using tesk::editing::defaults;
    tesk::Json document = tesk::editing::blankScore();
    tesk::editing::insertBar(document, 1, 0, false);
    tesk::Json& measure = document["song"]["tracks"][0]["measures"][0];
    tesk::Json quarter = defaults().at("Duration");
    quarter["value"] = 4;
    tesk::Json chord = tesk::editing::restBeat(quarter);
    // A rest beat becomes a sounding one through its status and its notes: strings 1 and 3 get the
    // values 3 and 5.
    chord["status"]["value"] = 1;
    for (const int string : {1, 3}) {
        tesk::Json note = defaults().at("Note");
        note["string"] = string;
        note["value"] = string + 2;
        note["type"]["value"] = 1;
        chord["notes"].push_back(note);
    }
    measure["voices"][0]["beats"] = {chord, tesk::editing::restBeat(quarter), chord};
    measure["voices"][1]["beats"] = {tesk::editing::restBeat(quarter), chord};
    // Runs last, after the beats of both voices have been replaced, so that the times copyNotes
    // selects by belong to the final beats.
    tesk::editing::stampTimeline(document);
    return document;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: clipboard_seeds <seed folder>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const tesk::Json document = seedScore();
    const tesk::Json notes = tesk::editing::copyNotes(document, 0, 0, 0, 960, 960 + 3840);
    const tesk::Json bars = tesk::editing::copyBars(document, 0, 0, 1, true);
    // The second packet is tried only once the first is written; either failure ends in exit code
    // 1, while a wrong argument count gives 2.
    const bool written = writePacket(folder, QStringLiteral("notes.json"), "notes", notes)
                      && writePacket(folder, QStringLiteral("bars.json"), "bars", bars);
    return written ? 0 : 1;
}
