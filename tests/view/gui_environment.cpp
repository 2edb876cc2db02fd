// Every view test may make widgets or fonts, and ctest runs each test alone: the application exists before any test.
#include "gui_test_main.h"

#include <gtest/gtest.h>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tesk::testing::guiApplication(); }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}
