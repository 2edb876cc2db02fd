#pragma once
// How the process's allocator is set up for score documents, which are millions of small tree nodes.

namespace tesk {

// Turns off glibc's fast bins, once at start-up, before any score is read. A freed fast-bin block is
// only merged with its free neighbours in a later consolidation pass over every such block; after a
// large score is freed, those passes made freeing (and the next large allocation) cost several times
// what building the score did. Without fast bins a freed block is merged at once, while it is still
// in the cache; the per-thread cache in front of the allocator still serves small blocks quickly.
void setUpDocumentMemory();

}
