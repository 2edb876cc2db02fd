#pragma once
// One application object for a whole test binary, headless, with Qt's standard folders redirected away from home.
// A test binary registers it from one source file with TESK_TEST_APPLICATION("name").
#include "common/core_application.h"

#include <QApplication>
#include <QStandardPaths>

namespace tesk::testing {

class ApplicationEnvironment : public ApplicationEnvironmentOf<QApplication> {
public:
    using ApplicationEnvironmentOf::ApplicationEnvironmentOf;

protected:
    void prepare() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
    }
};

}

#define TESK_TEST_APPLICATION(binaryName)                                                                    \
    namespace {                                                                                            \
    char applicationName[] = binaryName;                                                                   \
    const auto* applicationEnvironment =                                                                   \
        ::testing::AddGlobalTestEnvironment(new tesk::testing::ApplicationEnvironment(applicationName));   \
    }
