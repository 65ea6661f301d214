#pragma once

#include "core/Services/Keychain/InMemoryKeychain.h"

#include <condition_variable>
#include <mutex>

namespace quillstead::test {

// A keychain whose every call waits, on the calling thread, until the test lets it through.
class HeldKeychainItems final : public KeychainItems
{
public:
    explicit HeldKeychainItems(InMemoryKeychainItems &inner)
        : m_inner(inner)
    {
    }
    // A test that ends early lets the store's thread out before this goes.
    ~HeldKeychainItems() override
    {
        release();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting == 0; });
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection) override
    {
        pass();
        return m_inner.readOutcome(service, account, dataProtection);
    }
    qint32 write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection) override
    {
        pass();
        return m_inner.write(service, account, data, dataProtection);
    }
    qint32 remove(const QString &service, const std::optional<QString> &account, bool dataProtection) override
    {
        pass();
        return m_inner.remove(service, account, dataProtection);
    }
    bool dataProtectionAvailable() override { return false; }
    bool persists() override { return true; }

private:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [this] { return !m_held; });
        --m_waiting;
        m_changed.notify_all();
    }

    InMemoryKeychainItems &m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_waiting = 0;
};

} // namespace quillstead::test
