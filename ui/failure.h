#pragma once

#include <QString>

#include <exception>
#include <string>

namespace Huevane {

// A failure the user is told about: it leaves the handler it arose in, the default report shows
// its message, and the program goes on.
class Failure : public std::exception
{
public:
    explicit Failure(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent kind: the handler stops and nobody is told.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Call from inside a catch block: shows the exception in flight by the default report, or drops
// it when it is an Abort. Never throws.
void reportCurrentException() noexcept;

// Every handler runs under this, so that no exception unwinds through Qt's event machinery.
template<typename Function> void guarded(Function &&function) noexcept
{
    try {
        function();
    } catch (...) {
        reportCurrentException();
    }
}

} // namespace Huevane
