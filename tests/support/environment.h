#pragma once
// The test process's environment, changed for the life of a test: where the
// program makes its temporary folders (TMPDIR) and finds the engine (PATH).
#include <stdlib.h>

#include <optional>
#include <string>

namespace torva::testing {

// An environment variable set for the life of a test, then put back.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace torva::testing
