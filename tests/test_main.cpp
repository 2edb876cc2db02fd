// Every test program keeps its settings, data, caches and runtime files in a temporary folder of its own from its
// first line on, so that neither a test nor a library it calls writes into the real home folder.
#include <gtest/gtest.h>

#include "tests/common/test_home.h"

int main(int argc, char** argv)
{
    tesk::testing::useTestHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
