#pragma once
// The allocator settings the program makes, inside its own process: nothing reaches the environment of the
// programs it starts.
#include <cstddef>

namespace tesk {

// Blocks up to this size come from the C library's heap, larger ones straight from the system.
inline constexpr std::size_t keptLargeBlockBytes = std::size_t(32) << 20;
// Free memory the heap keeps at its end rather than handing it back to the system.
inline constexpr std::size_t keptFreeHeapBytes = std::size_t(256) << 20;

// Once at start-up, before any second thread allocates: keeps every thread in the C library's one main
// heap. Scores are read and compiled on a pool thread; in a heap of the thread's own, which the C library
// hands back to the system as soon as a score is freed, every score opened took its pages afresh, and fresh
// pages cost more than reading the score did (opening a large score took a third longer). For the same
// reason the main heap keeps up to keptFreeHeapBytes of freed memory, and the vectors of compiled bars (a
// large score's track holds megabytes) stay in the heap up to keptLargeBlockBytes: the records a freed
// score leaves are reused by the next one instead of faulted in page by page (reading a 50,000-beat score
// took twice as long).
void setUpDocumentMemory();

}
