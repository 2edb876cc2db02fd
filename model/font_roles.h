#pragma once
// The text roles of a score, the font chosen for each, and the set the score is drawn with.
#include <QColor>
#include <QString>

#include <array>
#include <string_view>

namespace tesk::fonts {

// Index into every font set; None draws with the drawing code's defaults only.
enum class Role : int { Title, Subtitle, Headings, Credits, Lyrics, BeatText, Markers, ScoreText, None };

inline constexpr int roleCount = 8;

struct Description {
    std::string_view key;  // names the role in the settings ("Fonts/" + key) and the preferences
    std::string_view label;
    int bold;
    int italic;
};

// One row per role, in role order; bold and italic are the factory choices.
extern const std::array<Description, roleCount> descriptions;

struct FontChoice {
    QString family;  // empty: the default family
    int size = 0;    // points; 0: the default size
    int bold = 0;    // -1: the text's default, 0 off, 1 on
    int italic = 0;  // as bold
    QColor color;    // invalid: the default colour

    bool operator==(const FontChoice&) const = default;
};

struct FontSet {
    std::array<FontChoice, roleCount> entries;

    FontChoice& operator[](Role role) { return entries.at(static_cast<std::size_t>(role)); }
    const FontChoice& operator[](Role role) const { return entries.at(static_cast<std::size_t>(role)); }
};

FontSet factoryFontSet();

// The set the score is drawn with; only applying the preferences assigns it.
extern FontSet active;

// Whether the active choice of a role differs from the factory one; never for Role::None.
bool customized(Role role);

}
