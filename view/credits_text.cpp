/*
 * Turns a song's JSON texts into positioned text blocks for the title area and the footer. For
 * each element, elementText applies the visibility mask and the rule for shared credits, then
 * fills in the template; text that survives goes through roleBlock to makeTextBlock, which breaks
 * it into lines and measures it. An empty string means "not shown" at every stage, and such an
 * element takes up no room. An element's number is both its bit in the mask and its index in
 * fields, so the two orders must stay in step.
 */
#include "view/credits_text.h"

#include "model/defaults.h"
#include "model/font_roles.h"
#include "model/song_fields.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk::pageSetup {

namespace {

// The lowest nine bits, all set.
constexpr int allElements = 511;

QString songString(const Json& song, std::string_view key)
{
    if (!song.is_object())
        return {};
    const auto it = song.find(key);
    if (it == song.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Returns a reference into the song, or to a lasting empty object, so callers can look up keys
// without checking. The song must outlive the reference.
const Json& pageSetupOf(const Json& song)
{
    static const Json none = Json::object();
    if (!song.is_object())
        return none;
    const auto it = song.find("pageSetup");
    return it != song.end() && it->is_object() ? *it : none;
}

// Documents hold the mask as a plain integer; 511 (everything shown) when it is missing or unreadable.
int headerAndFooter(const Json& song)
{
    const Json& setup = pageSetupOf(song);
    const auto it = setup.find("headerAndFooter");
    if (it == setup.end())
        return allElements;
    // The mask is also accepted wrapped in an object under "value".
    const Json& mask = it->is_object() && it->contains("value") ? it->at("value") : *it;
    if (!mask.is_number_integer())
        return allElements;
    // Masking before the conversion drops higher bits, so a large stored number still fits an int.
    return int(mask.get<std::int64_t>() & allElements);
}

// The element's template from the page setup, or the blank score's template when the page setup lacks it.
std::string templateOf(const Json& song, int element)
{
    // Unchecked index: elementText tests the range before it calls this.
    const std::string key(fields[std::size_t(element)]);
    const Json& setup = pageSetupOf(song);
    const auto it = setup.find(key);
    // An empty template in the setup is kept as it is; only a missing one, or one that is no
    // string, falls back to the default.
    if (it != setup.end() && it->is_string())
        return it->get<std::string>();
    const Json& fallback = editing::defaults().at("PageSetup");
    const auto standard = fallback.find(key);
    return standard != fallback.end() && standard->is_string() ? standard->get<std::string>() : std::string();
}

// Words "A" and music "B" give "A / B". When one is empty the other stands alone without the
// slash, and when both name the same people the words are written once.
QString combinedCredit(const Json& song)
{
    const QString words = songString(song, "words");
    if (sameWordsAndMusic(song))
        return words;
    const QString music = songString(song, "music");
    if (!words.isEmpty() && !music.isEmpty())
        return words + QStringLiteral(" / ") + music;
    return words + music;
}

bool shown(const Json& song, int element)
{
    return (headerAndFooter(song) >> element) & 1;
}

QString layoutText(QString text)
{
    // Pairs are replaced first, or each would turn into two breaks. QTextLayout breaks lines at
    // U+2028 but not at a plain newline.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.replace(QChar(u'\n'), QChar(0x2028));
    return text;
}

double widestLine(const QString& text, const QFont& font, double pixelSize)
{
    const QSizeF measured = nativeText::measure(text, font.family(), font.weight() > 500, font.style() != QFont::StyleNormal,
                                                pixelSize, 100000);
    const double advance = QFontMetricsF(font).horizontalAdvance(text) + 2;
    // The larger of two measurements, so that the text is not taken for narrower than either says.
    // The floor of 1 keeps the title's width ratio from dividing by zero.
    return std::max({measured.width(), advance, 1.0});
}

double roleSize(fonts::Role role, double fallback)
{
    const int points = fonts::active[role].size;
    // Points to pixels at 96 per inch: 12 points give 16. An unset role uses the fallback, which
    // is already in pixels.
    return points >= 1 ? points * 96.0 / 72.0 : fallback;
}

TextBlock roleBlock(int element, QString text, fonts::Role role, double defaultSize, int alignment, double x, double y,
                    double width)
{
    QFont font = fonts::roleFont(role, false, false, defaultSize);
    return makeTextBlock(element, text, font, alignment, x, y, width, roleSize(role, defaultSize));
}

}

bool sameWordsAndMusic(const Json& song)
{
    const QString words = songString(song, "words").trimmed();
    // Case and outer spaces don't matter. Blank words never match, so two empty fields are not
    // taken for a shared credit.
    return !words.isEmpty() && words.compare(songString(song, "music").trimmed(), Qt::CaseInsensitive) == 0;
}

QString expandTemplate(const Json& song, const std::string& text, int pageNumber, int pageCount)
{
    static constexpr std::array<std::string_view, 9> keys{"title", "subtitle", "artist", "album", "words",
                                                          "music", "copyright", "wordsMusic", "wordsAndMusic"};
    QString result = QString::fromStdString(text);
    bool hasField = false;
    bool hasContent = false;
    for (const std::string_view key : keys) {
        const QString placeholder = QLatin1Char('%') + QString::fromLatin1(key.data(), qsizetype(key.size())).toUpper() + QLatin1Char('%');
        if (!result.contains(placeholder, Qt::CaseInsensitive))
            continue;
        // Both combined spellings, "wordsMusic" and "wordsAndMusic", take the joined credit
        // instead of a field of that name.
        const bool combined = key.starts_with("words") && key != "words";
        const QString value = combined ? combinedCredit(song) : songString(song, key);
        result.replace(placeholder, value, Qt::CaseInsensitive);
        hasField = true;
        hasContent = hasContent || !value.isEmpty();
    }
    result.replace(QStringLiteral("%N%"), QString::number(pageNumber), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%P%"), QString::number(pageCount), Qt::CaseInsensitive);
    // A template whose fields are all empty vanishes with its fixed wording: "Words by %WORDS%"
    // without words leaves nothing, not "Words by". Page placeholders don't count as fields, so
    // "Page %N%/%P%" stays and reads "Page 2/5".
    if (hasField && !hasContent)
        return {};
    return result.trimmed();
}

QString elementText(const Json& song, int element, int pageNumber, int pageCount)
{
    if (element < 0 || element >= int(fields.size()) || !shown(song, element))
        return {};
    if (element == WordsAndMusic && !sameWordsAndMusic(song))
        return {};
    // With the same people for both, the separate lines give way to the combined one, but only if
    // that one is shown and has text; otherwise the credit would be lost altogether. The page
    // numbers passed here matter only for the emptiness test.
    if ((element == Words || element == Music) && sameWordsAndMusic(song) && shown(song, WordsAndMusic)
        && !expandTemplate(song, templateOf(song, WordsAndMusic), 1, 1).isEmpty())
        return {};
    return expandTemplate(song, templateOf(song, element), pageNumber, pageCount);
}

// Takes over the caller's text and leaves it empty, and may shrink the caller's font for a long
// title.
TextBlock makeTextBlock(int element, QString& text, QFont& font, int alignment, double x, double y, double width,
                        double pixelSize)
{
    TextBlock block;
    block.element = element;
    block.alignment = alignment;
    block.x = x;
    block.y = y;
    block.width = width;
    // The given size wins, then the font's pixel size; a font set in points reports -1 there, so
    // its point size is converted.
    double size = pixelSize > 0 ? pixelSize : font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;

    if (element == Title) {
        // A title stays on one line: squeezed up to 20 % to fit, and only then made smaller.
        text.replace(QChar(u'\n'), QChar(u' '));
        text.replace(QChar(u'\r'), QChar(u' '));
        const double ratio = std::min(width / widestLine(text, font, size), 1.0);
        // For a width of 400, text 500 wide gives a ratio of 0.8 and is only squeezed. Text 1000
        // wide gives 0.4: it is squeezed to 0.8 and its size halved.
        block.horizontalScale = std::max(ratio, 0.8);
        if (ratio < 0.8) {
            size *= ratio / 0.8;
            // QFont takes whole pixels of at least 1, while block.pixelSize keeps the exact size.
            font.setPixelSize(std::max(1, int(std::floor(size))));
        }
    }
    // The factor enters the block's height below but not the positions of the lines in the layout.
    block.lineFactor = element == Words || element == Music || element == WordsAndMusic ? 1.06 : 1.0;
    block.pixelSize = size;
    block.font = font;

    block.layout = std::make_shared<QTextLayout>(layoutText(text), font);
    QTextOption option(Qt::Alignment(alignment & 0x1ff));
    option.setWrapMode(element == Title ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    block.layout->setTextOption(option);
    // Lines are laid out before the squeeze: at a scale of 0.8, a 400 wide block gets lines of
    // 500, which come to 400 once scaled.
    const double lineWidth = std::max(width / block.horizontalScale, 1.0);
    int lines = 0;
    block.layout->beginLayout();
    // Lines can only be created between beginLayout and endLayout, and each needs its width before
    // the next, since that decides where the next one starts.
    for (QTextLine line = block.layout->createLine(); line.isValid(); line = block.layout->createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, lines * 1.1 * size));
        ++lines;
    }
    block.layout->endLayout();
    block.height = block.lineFactor * (lines * 1.1 * size);
    block.text = std::move(text);
    text = QString();
    return block;
}

// Copies only the song's top-level strings. The setup is written last, so it replaces a string
// stored under the same key.
Json songTextsWithPageSetup(const Json& song, const Json& setup)
{
    Json texts = Json::object();
    if (song.is_object())
        for (const auto& [key, value] : song.items())
            if (value.is_string())
                texts[key] = value;
    texts["pageSetup"] = setup;
    return texts;
}

TitleBlock layoutTitleBlock(const Json& song, double left, double top, double width)
{
    TitleBlock title;
    double y = top;
    struct Heading {
        Element element;
        fonts::Role role;
        double size;
        double gap;
    };
    const Heading headings[] = {{Title, fonts::Role::Title, titleSize, 0},
                                {Subtitle, fonts::Role::Subtitle, subtitleSize, 0},
                                {Artist, fonts::Role::Headings, subtitleSize, oneMillimetre},
                                {Album, fonts::Role::Headings, subtitleSize, oneMillimetre}};
    for (const Heading& heading : headings) {
        QString text = elementText(song, heading.element, 1, 1);
        if (text.isEmpty())
            continue;
        TextBlock block = roleBlock(heading.element, std::move(text), heading.role, heading.size, Qt::AlignHCenter,
                                    left, y + heading.gap, width);
        // The next heading starts where this one ends. A heading without text is skipped together
        // with its gap.
        y = block.y + block.height;
        title.blocks.push_back(std::move(block));
    }

    QString both = elementText(song, WordsAndMusic, 1, 1);
    QString words = elementText(song, Words, 1, 1);
    QString music = elementText(song, Music, 1, 1);
    // Without credits the block ends right under the headings, with none of the space that credits
    // add above and below.
    if (both.isEmpty() && words.isEmpty() && music.isEmpty()) {
        title.bottom = y;
        return title;
    }
    const double y0 = y + twoMillimetres;
    if (!both.isEmpty()) {
        TextBlock block = roleBlock(WordsAndMusic, std::move(both), fonts::Role::Credits, creditsSize, Qt::AlignRight,
                                    left, y0, width);
        title.bottom = block.y + block.height + threeMillimetres;
        title.blocks.push_back(std::move(block));
        return title;
    }
    // Two credits share the width as columns 18 apart: 518 gives 250 each. A single one gets the
    // full width.
    const double w = !words.isEmpty() && !music.isEmpty() ? (width - 18) / 2 : width;
    double lowest = y0;
    if (!words.isEmpty()) {
        TextBlock block = roleBlock(Words, std::move(words), fonts::Role::Credits, creditsSize, Qt::AlignLeft, left, y0, w);
        lowest = std::max(lowest, block.y + block.height);
        title.blocks.push_back(std::move(block));
    }
    if (!music.isEmpty()) {
        TextBlock block = roleBlock(Music, std::move(music), fonts::Role::Credits, creditsSize, Qt::AlignRight,
                                    left + width - w, y0, w);
        lowest = std::max(lowest, block.y + block.height);
        title.blocks.push_back(std::move(block));
    }
    // The taller of the two columns decides where the block ends.
    title.bottom = lowest + threeMillimetres;
    return title;
}

std::vector<TextBlock> layoutFooter(const Json& song, int pageIndex, int pageCount, double left, double width,
                                    double bottomLine)
{
    std::vector<TextBlock> blocks;
    double s = 0;
    QString number = elementText(song, PageNumber, pageIndex + 1, pageCount);
    if (!number.isEmpty()) {
        s = std::max(0.2 * width, 80.0);
        blocks.push_back(roleBlock(PageNumber, std::move(number), fonts::Role::ScoreText, pageNumberSize,
                                   Qt::AlignRight, left + width - s, bottomLine, s));
    }
    if (pageIndex == 0) {
        QString copyright = elementText(song, Copyright, 1, 1);
        if (!copyright.isEmpty()) {
            const double c = std::max(width - 2 * s - 12, 80.0);
            blocks.push_back(roleBlock(Copyright, std::move(copyright), fonts::Role::ScoreText, copyrightSize,
                                       Qt::AlignHCenter, left + (width - c) / 2, bottomLine, c));
        }
    }
    return blocks;
}

}
