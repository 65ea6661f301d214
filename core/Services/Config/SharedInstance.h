#pragma once

#include <atomic>
#include <type_traits>

namespace quillstead {

// A service whose default needs arguments names its factory makeDefault().
// A trait, not a concept: moc cannot parse <concepts>, and headers that moc reads include this one.
template <typename T, typename = void>
struct HasMakeDefault : std::false_type
{
};
template <typename T>
struct HasMakeDefault<T, std::void_t<decltype(T::makeDefault())>> : std::is_convertible<decltype(T::makeDefault()), T *>
{
};

// The one idiom for process-wide services.
//
// Two kinds exist:
// - a service with a default (default-constructible, or a public static makeDefault() returning a new
//   instance): get() creates it on first use and keeps it for the life of the process;
// - a registration (an abstract interface, or a service the composition root creates): find() reads
//   what was registered, nullptr before that and after the registered object deregistered itself.
// Tests replace either with a ScopedOverride, which restores the previous instance when it ends.
// New classes take collaborators in their constructor and use the shared one only as the default.
// Installed on the main thread; the slot is atomic because a few services (the log store, analytics,
// the keychain) are read from worker threads too.
template <typename T>
class SharedInstance
{
public:
    // The override or registration in force, else the default (created on first use).
    static T &get()
    {
        if (T *current = slot().load(std::memory_order_acquire))
            return *current;
        if constexpr (HasMakeDefault<T>::value) {
            static T *instance = T::makeDefault(); // lives as long as the process
            return *instance;
        } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            static T *instance = new T; // lives as long as the process
            return *instance;
        } else {
            static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                          "a registration has no default: use find(), or give the type makeDefault()");
        }
    }

    // The registered or overriding instance; nullptr when there is none.
    static T *find() { return slot().load(std::memory_order_acquire); }

    // Registers (or with nullptr removes) the instance in force. Non-owning.
    static void set(T *instance) { slot().store(instance, std::memory_order_release); }

    // Removes the registration only when it is still `instance` (for destructors of registrants).
    static void clearIf(const T *instance)
    {
        T *expected = const_cast<T *>(instance);
        slot().compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

    // Installs a replacement for the life of the guard; nesting restores in reverse order.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride(T *replacement)
            : m_previous(slot().exchange(replacement, std::memory_order_acq_rel))
        {
        }
        ~ScopedOverride() { slot().store(m_previous, std::memory_order_release); }
        ScopedOverride(const ScopedOverride &) = delete;
        ScopedOverride &operator=(const ScopedOverride &) = delete;

    private:
        T *m_previous;
    };

private:
    static std::atomic<T *> &slot()
    {
        static std::atomic<T *> current{nullptr};
        return current;
    }
};

} // namespace quillstead
