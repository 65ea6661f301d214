#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillstead {

// The backend's demand for a newer client (HTTP 426 on any backend answer) as one flag: set once
// and never cleared in the process (the installed update relaunches the application). Setting it
// starts getting the update at once. Lives on the main thread; one shared instance.
class ClientUpdateGate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static ClientUpdateGate &shared();

    bool required() const { return m_required; }
    // Sets `required` once; then installs a waiting update, or asks for a background check.
    void markRequired();

    // Stamps backend requests with "linux/<build>" and routes every 426 to markRequired() on the
    // main thread. Called once at start-up, before the update service is created.
    static void configureBackendHTTP();
    // "linux/<build>", or none when this build has no usable number.
    static std::optional<QString> clientHeaderValue();
    // The product's download page, a setting of the build; none when the build names none (or one that
    // does not parse).
    static std::optional<QUrl> downloadURL();

Q_SIGNALS:
    void requiredChanged();

private:
    bool m_required = false;
};

} // namespace quillstead
