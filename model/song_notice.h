#pragma once
// The song's notice between its stored form, an array of lines, and the text of a multi-line editor.
#include <QString>

#include "model/json.h"

namespace tesk::information {

// The lines of the song's "notice" joined with "\n". A song without "notice", or a line that is not a string, is
// an error of the JSON library.
QString noticeText(const Json& song);

// Stores the text as the song's notice, one line per entry with empty lines kept; an empty text gives no lines.
// Nothing changes when the song already holds this text.
void setNotice(Json& song, const QString& text);

}
