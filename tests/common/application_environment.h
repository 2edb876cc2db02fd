#pragma once
// One application object for a whole test binary, headless, on the recording MIDI backend unless the environment
// chose one (its standard folders are the test program's own: tests/test_main.cpp).
// A test binary registers it from one source file with TESK_TEST_APPLICATION("name").
#include "common/core_application.h"

#include <QApplication>

namespace tesk::testing {

class ApplicationEnvironment : public ApplicationEnvironmentOf<QApplication> {
public:
    using ApplicationEnvironmentOf::ApplicationEnvironmentOf;

protected:
    void prepare() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A plain run of the binary, without ctest's environment, stays off the sound card and the MIDI ports too.
        if (!qEnvironmentVariableIsSet("TESK_MIDI_BACKEND"))
            qputenv("TESK_MIDI_BACKEND", "recording");
    }
};

}

#define TESK_TEST_APPLICATION(binaryName)                                                                    \
    namespace {                                                                                            \
    char applicationName[] = binaryName;                                                                   \
    const auto* applicationEnvironment =                                                                   \
        ::testing::AddGlobalTestEnvironment(new tesk::testing::ApplicationEnvironment(applicationName));   \
    }
