#pragma once
// Whether a text of the song can be written into a ".gp5" file: the format keeps Windows-1252 text only, and a
// one-line field at most 255 bytes of it. Checked when the text is entered, since a refused text would otherwise
// make every later save fail.
#include <QString>

namespace tesk::dialogs {

// Why the field cannot hold the text, naming it ("Title: ..."), or an empty text when it can. `oneLine` limits the
// text to 255 bytes.
QString gp5TextProblem(const QString& field, const QString& text, bool oneLine);

}
