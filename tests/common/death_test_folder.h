#pragma once
// A folder that a death test's parent and child share: the child runs the test body again from the start in a
// fresh process and finds the parent's folder through the environment variable, which the parent removes again
// when the folder goes, so that a later test in the same process (a repeat, another case) makes its own.
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace tesk::testing {

class DeathTestFolder {
public:
    // The folder is `leaf` inside a temporary folder of the parent.
    DeathTestFolder(const char* variable, const QString& leaf)
        : variable_(variable)
    {
        if (qEnvironmentVariableIsSet(variable)) {
            path = qEnvironmentVariable(variable);
        } else {
            own_ = std::make_unique<QTemporaryDir>();
            path = own_->path() + QLatin1Char('/') + leaf;
            qputenv(variable, path.toUtf8());
        }
    }
    ~DeathTestFolder()
    {
        if (own_)
            qunsetenv(variable_.c_str());
    }
    DeathTestFolder(const DeathTestFolder&) = delete;
    DeathTestFolder& operator=(const DeathTestFolder&) = delete;

    QString path;

private:
    std::string variable_;
    std::unique_ptr<QTemporaryDir> own_;
};

}
