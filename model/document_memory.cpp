#include "model/document_memory.h"

#include <malloc.h>

namespace tesk {

void setUpDocumentMemory()
{
    mallopt(M_ARENA_MAX, 1);
    // Fixed thresholds: left to themselves, they only ever grow past a freed block's size, and until then
    // the compiled bars of every score freed went back to the system and the next score took them afresh.
    mallopt(M_MMAP_THRESHOLD, int(keptLargeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, int(keptFreeHeapBytes));
}

}
