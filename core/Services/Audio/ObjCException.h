#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillstead {

// The error an audio backend call reports by throwing something other than the caller's own error
// type: a library's std::exception (std::system_error, std::bad_alloc...) or a non-standard object.
struct ObjCExceptionError : std::exception
{
    QString name;
    std::optional<QString> reason;

    ObjCExceptionError(QString name, std::optional<QString> reason);
    // "<name>: <reason>", or "<name>: (no reason)".
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

// The caller's own errors: what a closure run through the bridge throws on purpose passes unchanged.
struct AudioEngineError : std::exception
{
    explicit AudioEngineError(QString message);
    QString message;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

namespace ObjCException {

namespace detail {
ObjCExceptionError fromCurrent();
}

// Runs fn on this thread and returns its result. AudioEngineError passes through unchanged; every
// other exception becomes ObjCExceptionError, so no foreign exception travels further up.
template <typename F>
auto catching(F &&fn) -> std::invoke_result_t<F>
{
    try {
        return std::forward<F>(fn)();
    } catch (const AudioEngineError &) {
        throw;
    } catch (const ObjCExceptionError &) {
        throw;
    } catch (...) {
        throw detail::fromCurrent();
    }
}

} // namespace ObjCException

} // namespace quillstead
