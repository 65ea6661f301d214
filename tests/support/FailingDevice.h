#pragma once

#include <QIODevice>

namespace quillstead::test {

// Passes the first `limit` bytes written to it on to `target`, then refuses every write, as a full
// disk or a lost mount does part-way through a file.
class FailingDevice : public QIODevice
{
public:
    FailingDevice(QIODevice &target, qint64 limit)
        : m_target(target)
        , m_remaining(limit)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    qint64 passed() const { return m_passed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_remaining == 0) {
            setErrorString(QStringLiteral("device failed after %1 bytes").arg(m_passed));
            return -1;
        }
        const qint64 n = m_target.write(data, qMin(size, m_remaining));
        if (n < 0) {
            setErrorString(m_target.errorString());
            return -1;
        }
        m_remaining -= n;
        m_passed += n;
        return n;
    }

private:
    QIODevice &m_target;
    qint64 m_remaining;
    qint64 m_passed = 0;
};

} // namespace quillstead::test
