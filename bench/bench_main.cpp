// Every benchmark program starts as the program itself does, with its one allocator setting, so that what
// is measured is what a guitarist waits for; its settings, data and caches are its own, as a test program's.
#include <benchmark/benchmark.h>

#include "model/document_memory.h"
#include "tests/common/test_home.h"

int main(int argc, char** argv)
{
    tesk::testing::useTestHome();
    tesk::setUpDocumentMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
