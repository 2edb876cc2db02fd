// Functions that ask for the program's folder need a QCoreApplication; one lives for the whole test run.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "model_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete app; }

private:
    QCoreApplication* app = nullptr;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new CoreApplication);

}
