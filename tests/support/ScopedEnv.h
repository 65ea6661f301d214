/*
 * Saves the variable's current value before changing it and writes it back on destruction, both
 * through one setter.
 */
#pragma once

#include <QByteArray>

#include <optional>

namespace quillstead::test {

// Sets or unsets one environment variable for the scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, std::optional<QByteArray> value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedEnv() { set(m_was); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Held as a bare pointer, so the name's text must outlive the guard.
    const char *m_name;
    // Empty when the variable was unset, which is kept apart from set but empty.
    std::optional<QByteArray> m_was;
};

} // namespace quillstead::test
