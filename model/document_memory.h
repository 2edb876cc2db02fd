#pragma once
// The one allocator setting the program makes, inside its own process: nothing reaches the environment of
// the programs it starts.
namespace tesk {

// Once at start-up, before any second thread allocates: keeps every thread in the C library's one main
// heap. Scores are read and compiled on a pool thread; in a heap of the thread's own, which the C library
// hands back to the system as soon as a score is freed, every score opened took its pages afresh, and fresh
// pages cost more than reading the score did (opening a large score took a third longer).
void setUpDocumentMemory();

}
