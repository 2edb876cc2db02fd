#pragma once
// One application object for a whole test binary, created before the first test and deleted after the last.
// Binaries without widgets register a QCoreApplication from one source file with TESK_CORE_APPLICATION("name"):
// functions that ask for the program's folder or run a process need one.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace tesk::testing {

template<typename Application>
class ApplicationEnvironmentOf : public ::testing::Environment {
public:
    explicit ApplicationEnvironmentOf(char* name)
        : argv_{name, nullptr}
    {
    }

    void SetUp() override
    {
        prepare();
        if (!QCoreApplication::instance())
            application_ = new Application(argc_, argv_);
    }
    void TearDown() override { delete application_; }

protected:
    // What must hold before the application object exists.
    virtual void prepare() {}

private:
    int argc_ = 1;
    char* argv_[2];
    QCoreApplication* application_ = nullptr;
};

using CoreApplicationEnvironment = ApplicationEnvironmentOf<QCoreApplication>;

}

#define TESK_CORE_APPLICATION(binaryName)                                                                      \
    namespace {                                                                                                \
    char coreApplicationName[] = binaryName;                                                                   \
    const auto* coreApplicationEnvironment =                                                                   \
        ::testing::AddGlobalTestEnvironment(new tesk::testing::CoreApplicationEnvironment(coreApplicationName)); \
    }
