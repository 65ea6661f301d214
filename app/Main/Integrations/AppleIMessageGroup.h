#pragma once

#include <QWidget>

namespace quillstead {

class IMessagePermissions;
class RoundedPanel;

// The last group of the integrations sheet: iMessage and Contacts, read on this computer with no
// server account. "Connected" with "Manage permissions" once all three grants are in place, else
// "Connect"; both ask for the permissions sheet. Probes the grants each time it is shown and
// follows their changes.
class AppleIMessageGroup : public QWidget
{
    Q_OBJECT

public:
    explicit AppleIMessageGroup(IMessagePermissions &permissions, QWidget *parent = nullptr);

    static inline const QString subtitle
        = QStringLiteral("iMessage and Contacts \u2014 reads your texts and contacts on this computer; texts go out "
                         "only to draft replies and are never stored");

Q_SIGNALS:
    // "Connect" or "Manage permissions".
    void permissionsSheetRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    IMessagePermissions &m_permissions;
    RoundedPanel *m_frame = nullptr;
};

} // namespace quillstead
