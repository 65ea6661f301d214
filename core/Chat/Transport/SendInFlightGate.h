#pragma once

#include <QSet>
#include <QString>

namespace quillstead {

enum class SendAdmission {
    proceed,     // the id was free and is now held: the caller sends, then calls end()
    alreadySent, // the caller said it is sent; nothing recorded
    inFlight,    // a send of this id is still running; nothing changed
};

// Keeps one message from being sent or applied twice at a time. Ids are exact strings; a plain
// value kept on the main thread.
class SendInFlightGate
{
public:
    // True when the id was free (and is now held).
    bool begin(const QString &id);
    SendAdmission admit(const QString &id, bool alreadySent);
    bool isSending(const QString &id) const { return m_inFlight.contains(id); }
    // Releasing an id that is not held does nothing.
    void end(const QString &id) { m_inFlight.remove(id); }

private:
    QSet<QString> m_inFlight;
};

} // namespace quillstead
