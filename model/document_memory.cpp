#include "model/document_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

namespace tesk {

void setUpDocumentMemory()
{
    mallopt(M_MXFAST, 0);
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

std::optional<std::string> documentAllocatorTunables(const char* startedWith)
{
    if (startedWith != nullptr && *startedWith != '\0')
        return std::nullopt;
    return std::string("glibc.malloc.hugetlb=1");
}

void restartWithDocumentAllocator(char** argv)
{
    const auto tunables = documentAllocatorTunables(std::getenv("GLIBC_TUNABLES"));
    if (!tunables || argv == nullptr || argv[0] == nullptr)
        return;
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: run on without the setting, and without leaving it to the programs this one starts.
    unsetenv("GLIBC_TUNABLES");
}

}
