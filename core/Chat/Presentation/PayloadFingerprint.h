#pragma once

// One number for a list of (id, payload) pairs, so a view model can tell cheaply whether the
// payload-bearing messages changed since it last derived something from them. Meaningful only
// within one run and only for comparing lists: it is never stored or sent.

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <optional>

namespace quillstead {

class PayloadFingerprintHasher
{
public:
    // A pair without payload is skipped whole, its id included.
    void add(const QString &id, const std::optional<QByteArray> &payload)
    {
        // Seeded hashes: Qt's fast hash serves only a non-zero seed (an unseeded qHash costs about
        // four times as much), and the running state as the seed keeps the order significant.
        if (payload)
            m_state = qHashMulti(m_state, qHash(id, m_state), qHash(*payload, m_state));
    }
    size_t value() const { return m_state; }

private:
    size_t m_state = qGlobalQHashSeed();
};

// Any sequence of elements with `id` (QString) and `payload` (optional QByteArray), in order.
template <typename Messages>
size_t payloadFingerprint(const Messages &messages)
{
    PayloadFingerprintHasher hasher;
    for (const auto &message : messages)
        hasher.add(message.id, message.payload);
    return hasher.value();
}

} // namespace quillstead
