#pragma once

#include "core/Services/Contacts/ContactResolving.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quillstead {

// The latest list of people a name could mean, for whatever view wants to offer the choice. The
// resolver posts it and never waits; posting ends every earlier wait with no contact. Main thread.
class DisambiguationCenter : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QUuid id;
        QString query; // trimmed
        QString channel;
        std::optional<QString> contextHint;
        QList<ResolvedContact> candidates; // two or three, best first

        bool operator==(const Request &) const = default;
    };

    explicit DisambiguationCenter(QObject *parent = nullptr);
    static DisambiguationCenter &shared();

    const std::optional<Request> &pending() const { return m_pending; }
    void post(Request request);
    // A waiter for the user's choice; called with no contact when the next request is posted.
    void addContinuation(std::function<void(std::optional<ResolvedContact>)> continuation);

Q_SIGNALS:
    void pendingChanged();

private:
    std::optional<Request> m_pending;
    QList<std::function<void(std::optional<ResolvedContact>)>> m_continuations;
};

} // namespace quillstead
