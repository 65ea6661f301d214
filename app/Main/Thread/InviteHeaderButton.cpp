/*
 * Builds the pill button for inviting a team and runs the caller's callback on each click.
 */
#include "app/Main/Thread/InviteHeaderButton.h"

#include "app/Main/Design/AccentPillButton.h"
#include "ui/DesignTokens.h"

namespace quillstead {

QWidget *makeInviteHeaderButton(std::function<void()> onInvite, QWidget *parent)
{
    auto *button = new AccentPillButton(QStringLiteral("Invite team"), AppFont::geist(11.5, QFont::DemiBold),
                                        QMargins(9, 4, 9, 4), parent);
    button->setObjectName(QStringLiteral("inviteHeaderButton"));
    button->setLeadingSymbol(QStringLiteral("person.2"), 10);
    // The button is also the connection's context, so the captured callback goes when it does.
    // Calling an empty std::function would throw, hence the check.
    QObject::connect(button, &QAbstractButton::clicked, button, [onInvite = std::move(onInvite)] {
        if (onInvite)
            onInvite();
    });
    return button;
}

} // namespace quillstead
