#pragma once
// The title block of the first page (title, subtitle, artist, album, words and music credits) and the footer of
// every page (copyright, page number): template expansion from the song's page setup, and the laid-out text blocks.
#include "model/json.h"

#include <QFont>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTextLayout;

namespace tesk::pageSetup {

// Elements by index, as in `fields`.
enum Element : int { Title, Subtitle, Artist, Album, Words, Music, WordsAndMusic, Copyright, PageNumber };

struct TextBlock {
    int element = 0;
    QString text;
    QFont font;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;   // lineFactor x lines x 1.1 x pixelSize
    int alignment = 1;   // Qt alignment flags: 1 left, 2 right, 4 centred
    std::shared_ptr<QTextLayout> layout;
    double pixelSize = 0;
    double horizontalScale = 1; // the title's squeeze, 0.8..1
    double lineFactor = 1;      // 1.06 for the credits
};

struct TitleBlock {
    std::vector<TextBlock> blocks;
    double bottom = 0;
};

// Sizes in layout units: the single-precision values of millimetres x 96 / 25.4.
inline constexpr double titleSize = 35.90550994873047;     // 9.5 mm
inline constexpr double subtitleSize = 17.00787353515625;  // 4.5 mm
inline constexpr double creditsSize = 13.228346824645996;  // 3.5 mm
inline constexpr double pageNumberSize = 11.338582992553711; // 3 mm
inline constexpr double copyrightSize = 10.204724311828613;  // 2.7 mm
inline constexpr double oneMillimetre = 3.7795276641845703;
inline constexpr double twoMillimetres = 7.559055328369141;
inline constexpr double threeMillimetres = 11.338582992553711;

// Words and music by the same person: equal once trimmed, ignoring case, and not empty.
bool sameWordsAndMusic(const Json& song);

// Fills the %FIELD% placeholders (any case) from the song, %N% and %P% with the page number and count. A template
// whose field placeholders all came out empty vanishes; otherwise the result is trimmed.
QString expandTemplate(const Json& song, const std::string& text, int pageNumber, int pageCount);

// The text of an element, or empty when it is switched off in "headerAndFooter" or comes out empty; the combined
// credit stands in for separate words and music credits by the same person.
QString elementText(const Json& song, int element, int pageNumber, int pageCount);

// Lays a text out as a wrapped block (the title squeezed or shrunk to fit instead); the text is moved into the
// block. A pixelSize of 0 or less takes the font's.
TextBlock makeTextBlock(int element, QString& text, QFont& font, int alignment, double x, double y, double width,
                        double pixelSize);

// The song's text members (the credits among them) with another page setup: all that the title block, the footers
// and the page geometry read, without the tracks and bars that a copy of the whole song would carry.
Json songTextsWithPageSetup(const Json& song, const Json& setup);

// The title block stacked from `top`, with the y just below it.
TitleBlock layoutTitleBlock(const Json& song, double left, double top, double width);

// The page number (every page) and the copyright (first page only) with their tops on the bottom line; left and
// width are those of the page's content, between its margins.
std::vector<TextBlock> layoutFooter(const Json& song, int pageIndex, int pageCount, double left, double width,
                                    double bottomLine);

}
