#pragma once
// How low the tremolo bars of a row reach where they hang under the notation staff, the tablature hidden: their dips
// with the amounts written under them, as the row laid them out. The labels under the staff ("let ring", "P.M.")
// stand under that ink only where it lies under their own width.
#include "view/row_bends.h"

namespace tesk::painting {

// The lowest y the row's tremolo bars reach over the span [left, right], their pens' width with them; minus
// infinity where none reaches over it.
double dipInkOver(const RowBends& bends, double left, double right);

}
