// Every benchmark program starts as the program itself does, with its one allocator setting, so that what
// is measured is what a guitarist waits for.
#include <benchmark/benchmark.h>

#include "model/document_memory.h"

int main(int argc, char** argv)
{
    tesk::setUpDocumentMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
