// A temporary folder per test process, named in the environment so that the death tests' children share it.
#include "tests/common/test_home.h"

#include <QDir>
#include <QFileDevice>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tesk::testing {

namespace {

constexpr char homeVariable[] = "TESK_TEST_HOME";

}

void useTestHome()
{
    if (qEnvironmentVariableIsSet(homeVariable))
        return;
    // Removed by its destructor at exit, after the application object and every test are gone. Qt's own test mode
    // is no substitute: it keeps its folders under the real home.
    static const QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tesk-tests-XXXXXX"));
    if (!home.isValid())
        qFatal("No temporary folder for the test's settings: %s", qPrintable(home.errorString()));
    qputenv(homeVariable, home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt accepts a runtime folder only when no one else may enter it.
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        if (!QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            qFatal("No runtime folder for the test: %s", qPrintable(runtime));
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
}

}
