// The song key lists shared by the score layout, the score information dialog and stored defaults.
#include "model/song_fields.h"

namespace tesk::pageSetup {

const std::array<std::string_view, 9> fields{
    "title", "subtitle", "artist", "album", "words", "music", "wordsAndMusic", "copyright", "pageNumber"};

}

namespace tesk::information {

const std::array<std::string_view, 9> fields{
    "title", "subtitle", "artist", "album", "words", "music", "copyright", "tab", "instructions"};

const std::array<std::string_view, 9> labels{
    "Title", "Subtitle", "Artist", "Album", "Words", "Music", "Copyright", "Tab", "Instructions"};

const std::array<std::string_view, 7> defaultFields{
    "artist", "album", "words", "music", "copyright", "tab", "instructions"};

}
