#include "editing/range_selection.h"

#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

SelectedRange selectedRange(const ScorePage& page)
{
    const SelectionPoint& a = page.selectionAnchor;
    const SelectionPoint& b = page.selectionEnd;
    return {std::min(a.bar, b.bar), std::max(a.bar, b.bar), std::min(a.tick, b.tick), std::max(a.tick, b.tick)};
}

}
