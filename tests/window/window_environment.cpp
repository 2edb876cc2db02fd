// ctest runs each test alone: the application exists before any test, whichever runs first.
#include "window_test_app.h"

#include <gtest/gtest.h>

namespace {

class WindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tesk::testing::windowApplication(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}
