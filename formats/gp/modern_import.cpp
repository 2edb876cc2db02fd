#include "formats/gp/modern_import.h"

#include <stdexcept>

namespace tesk::gp {

Json decodeModern(const QByteArray&)
{
    throw std::runtime_error("Rivare Pro 6, 7 and 8 files cannot be opened yet.");
}

}
