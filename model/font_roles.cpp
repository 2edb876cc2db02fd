// Factory font choices per text role and the active set the drawing code reads.
#include "model/font_roles.h"

namespace tesk::fonts {

const std::array<Description, roleCount> descriptions{{
    {"Title", "Title", 0, 0},
    {"Subtitle", "Subtitle", 0, 0},
    {"Headings", "Artist and album", 0, 0},
    {"Credits", "Music / lyrics by", 0, 0},
    {"Lyrics", "Lyrics", 0, 0},
    {"BeatText", "Text (T)", 0, 0},
    {"Markers", "Section markers", 1, 0},
    {"ScoreText", "Other Score Text", -1, -1},
}};

FontSet factoryFontSet()
{
    FontSet set;
    // Rows and entries pair by index alone; family, size and colour keep their FontChoice
    // defaults.
    for (std::size_t i = 0; i < set.entries.size(); ++i) {
        set.entries[i].bold = descriptions[i].bold;
        set.entries[i].italic = descriptions[i].italic;
    }
    return set;
}

FontSet active = factoryFontSet();

bool customized(Role role)
{
    const int index = static_cast<int>(role);
    // Role::None is 8, equal to roleCount, so it returns here before entries.at() could throw.
    if (index < 0 || index >= roleCount)
        return false;
    static const FontSet factory = factoryFontSet();
    // Every field counts: Markers with bold 0 is customized, since its factory value is 1.
    return !(active[role] == factory[role]);
}

}
