#pragma once
// Fixed lists of song keys: the header and footer elements, and the score information fields.
#include <array>
#include <string_view>

namespace tesk::pageSetup {

// Entry i is the PageSetup key of an element's template; bit i of "headerAndFooter" shows it.
extern const std::array<std::string_view, 9> fields;

}

namespace tesk::information {

// Song keys edited as score information, and their labels in the same order.
extern const std::array<std::string_view, 9> fields;
extern const std::array<std::string_view, 9> labels;

// The keys for which the user can store defaults for new scores.
extern const std::array<std::string_view, 7> defaultFields;

}
