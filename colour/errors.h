// The two ways a handler can fail, Failure and Abort, shared by every front-end.
#pragma once

#include <exception>
#include <string>
#include <utility>

// Each front-end shows a Failure by its own default report and drops an Abort, and the program
// goes on.
namespace Huevane {

// A failure the user is told about: it leaves the handler it arose in, and the default report
// shows its message (UTF-8).
class Failure : public std::exception
{
public:
    explicit Failure(std::string message)
        : m_message(std::move(message))
    {}
    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// The silent kind: the handler stops and nobody is told.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace Huevane
