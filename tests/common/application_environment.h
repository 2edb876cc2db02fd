#pragma once
// One application object for a whole test binary, headless, with Qt's standard folders redirected away from home.
// A test binary registers it from one source file with TESK_TEST_APPLICATION("name").
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

namespace tesk::testing {

class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(char* name)
        : argv_{name, nullptr}
    {
    }

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        if (!QCoreApplication::instance())
            application_ = new QApplication(argc_, argv_);
    }
    void TearDown() override { delete application_; }

private:
    int argc_ = 1;
    char* argv_[2];
    QApplication* application_ = nullptr;
};

}

#define TESK_TEST_APPLICATION(binaryName)                                                                    \
    namespace {                                                                                            \
    char applicationName[] = binaryName;                                                                   \
    const auto* applicationEnvironment =                                                                   \
        ::testing::AddGlobalTestEnvironment(new tesk::testing::ApplicationEnvironment(applicationName));   \
    }
