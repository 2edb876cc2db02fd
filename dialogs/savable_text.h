#pragma once
// Whether a text typed into a dialog can be saved: the score is written as ".gp5", whose texts are Windows-1252
// bytes with a one-byte length. A text the save cannot hold would make every later save fail, so the dialog
// refuses it at OK and says why.
#include <QString>

namespace tesk::dialogs {

// An empty text when the text fits; otherwise the sentence to show, naming the field ("Marker name", ...).
QString savableTextProblem(const QString& field, const QString& text, int maxBytes = 255);

}
