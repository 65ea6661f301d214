/*
 * Turns the exception being handled into an ObjCExceptionError that carries its demangled type
 * name and, for a std::exception with text, that text as the reason. Both error types store their
 * message as UTF-8, so what() points into bytes the object owns.
 */
#include "core/Services/Audio/ObjCException.h"

#include <cxxabi.h>
#include <typeinfo>

namespace quillstead {

// m_what has to be initialised last, because description() reads name and reason.
ObjCExceptionError::ObjCExceptionError(QString name, std::optional<QString> reason)
    : name(std::move(name))
    , reason(std::move(reason))
    , m_what(description().toUtf8())
{
}

QString ObjCExceptionError::description() const
{
    return name + QStringLiteral(": ") + (reason ? *reason : QStringLiteral("(no reason)"));
}

AudioEngineError::AudioEngineError(QString message)
    : message(std::move(message))
    , m_what(this->message.toUtf8())
{
}

namespace ObjCException::detail {

// Call it from inside a catch block, as catching() does: with no exception being handled, the bare
// throw below would end in std::terminate.
ObjCExceptionError fromCurrent()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    QString name = QStringLiteral("unknown exception");
    if (type) {
        int status = 0;
        char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
        std::free(demangled);
    }
    try {
        throw;
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        return ObjCExceptionError(name, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    } catch (...) {
        return ObjCExceptionError(name, std::nullopt);
    }
}

} // namespace ObjCException::detail

} // namespace quillstead
