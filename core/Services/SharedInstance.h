#pragma once

#include <type_traits>

namespace quillstead {

// The one idiom for process-wide services.
//
// Two kinds exist:
// - a service with a default (default-constructible, or given a factory through makeDefault()):
//   get() creates it on first use and keeps it for the life of the process;
// - a registration (an abstract interface, or a service the composition root creates): find() reads
//   what was registered, nullptr before that and after the registered object deregistered itself.
// Tests replace either with a ScopedOverride, which restores the previous instance when it ends.
// New classes take collaborators in their constructor and use the shared one only as the default.
// Main thread only, like the services themselves.
template<typename T>
class SharedInstance
{
public:
    // The override or registration in force, else the default (created on first use).
    static T &get()
    {
        if (T *current = slot())
            return *current;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            static T *instance = new T; // lives as long as the process
            return *instance;
        } else {
            static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                          "a registration has no default: use find()");
        }
    }

    // The registered or overriding instance; nullptr when there is none.
    static T *find() { return slot(); }

    // Registers (or with nullptr removes) the instance in force. Non-owning.
    static void set(T *instance) { slot() = instance; }

    // Removes the registration only when it is still `instance` (for destructors of registrants).
    static void clearIf(const T *instance)
    {
        if (slot() == instance)
            slot() = nullptr;
    }

    // Installs a replacement for the life of the guard; nesting restores in reverse order.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride(T *replacement)
            : m_previous(slot())
        {
            slot() = replacement;
        }
        ~ScopedOverride() { slot() = m_previous; }
        ScopedOverride(const ScopedOverride &) = delete;
        ScopedOverride &operator=(const ScopedOverride &) = delete;

    private:
        T *m_previous;
    };

private:
    static T *&slot()
    {
        static T *current = nullptr;
        return current;
    }
};

} // namespace quillstead
