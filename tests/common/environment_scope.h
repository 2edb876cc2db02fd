#pragma once
// An environment variable set or removed for a scope and given its former state back at the end: tests that run
// in one process with others (a plain run of a test binary, a shuffled order) hand on the environment they found.
#include <cstdlib>
#include <optional>
#include <string>

namespace tesk::testing {

class EnvironmentScope {
public:
    // Sets the variable to the value, or removes it when there is none.
    EnvironmentScope(const char* name, const std::optional<std::string>& value)
        : name_(name)
    {
        if (const char* former = std::getenv(name))
            former_ = std::string(former);
        put(value);
    }
    ~EnvironmentScope() { put(former_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void put(const std::optional<std::string>& value) const
    {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> former_;
};

}
