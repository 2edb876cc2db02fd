/*
 * Looks up a direction sign by comparing command ids in table order.
 */
#include "window/interface/interface_tables.h"

namespace tesk::directions {

const Sign* find(std::string_view id)
{
    for (const Sign& sign : signs()) {
        if (sign.commandId == id)
            return &sign;
    }
    return nullptr;
}

}
