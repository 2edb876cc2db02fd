#include "model/document_memory.h"

#include <malloc.h>

namespace tesk {

void setUpDocumentMemory()
{
    mallopt(M_ARENA_MAX, 1);
}

}
