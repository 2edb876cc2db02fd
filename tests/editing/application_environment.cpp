// One application object for the whole test run, headless, with Qt's standard folders redirected away from home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "editing_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            application = new QApplication(argc, argv);
    }
    void TearDown() override { delete application; }

private:
    QApplication* application = nullptr;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}
