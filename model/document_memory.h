#pragma once
// How the process's allocator is set up for score documents, which are millions of small tree nodes.
#include <optional>
#include <string>

namespace tesk {

// Once at start-up, before any second thread allocates:
// - Turns off glibc's fast bins. A freed fast-bin block is only merged with its free neighbours in a later
//   consolidation pass over every such block; after a large score was freed, those passes made freeing (and
//   the next large allocation) cost several times what building the score did. Without fast bins a freed
//   block is merged at once, while it is still in the cache; the per-thread cache in front of the allocator
//   still serves small blocks quickly.
// - Keeps every thread in the one main heap. Scores are read on a pool thread; in a heap of its own, which
//   glibc grows 64 MiB at a time without huge pages, the fresh pages cost more than reading the score did.
// - Keeps up to 32 MiB free at the top of the heap instead of handing it back at once. A save reads its
//   bytes back bar by bar; returning and taking back the same huge pages for every bar made it half as
//   slow again.
void setUpDocumentMemory();

// The GLIBC_TUNABLES value this program restarts with, given the value it was started with (null when
// unset): huge pages for the heap, so the hundreds of megabytes a large score takes are touched in 2 MiB
// steps instead of 4 KiB ones. Nothing when the variable is already set, by the user or by an earlier
// start, which also keeps the restart from repeating.
std::optional<std::string> documentAllocatorTunables(const char* startedWith);

// Called first in main(): when documentAllocatorTunables asks for a value, starts this program again with it
// and the same arguments. Returns only when no restart is needed or starting again failed; the program then
// runs on with the allocator as it is.
void restartWithDocumentAllocator(char** argv);

}
