#pragma once
// Where an edit of the score's bars took bars out and put others in, as the commit that moves them in place reads it.
namespace tesk::editing {

// `removed` bars of the score before the edit from `position` on, and in their place `inserted` bars of the score
// after it. The bars before stand where they stood; those after stand `inserted - removed` bars further on.
struct BarRun {
    int position = 0;
    int removed = 0;
    int inserted = 0;
};

}
