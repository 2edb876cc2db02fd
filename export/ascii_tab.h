#pragma once
// One track of a song as plain-text tablature: a line per string, named after its open note, with frets between
// dashes and the marks guitarists write (h, p, /, \, b, r, ~; 14h15), every voice of the bar in one set of
// columns, bar lines with the repeat signs ("|:", ":|", a count such as "x3" and endings "1." "2." over the bars),
// an optional line of note values, section markers as headings, and blocks no wider than a number of columns, a
// bar wider than that carried on into the next block. A drum track gets a line per drum under a legend that names
// each one.
#include <QString>

#include "model/json.h"

namespace tesk::asciiTab {

// The text of track `trackIndex` of the song. Reads the song defensively: a member of the wrong kind counts as
// missing, a note on a string the track does not have is left out, and a track without strings gives only its
// heading lines. Throws "The score has no such track." for an index outside the song's tracks.
QString render(const Json& song, int trackIndex, int columns, bool rhythm);

// Writes the text as UTF-8 in place of the file at path, whole or not at all. Throws "Could not write the
// tablature to" the path and the reason.
void save(const QString& path, const QString& text);

}
