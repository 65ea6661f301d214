#include "app/Main/Thread/ApprovalRequestCard.h"
#include "app/Main/Thread/DriveCard.h"
#include "app/Main/Thread/LinearIssueCard.h"
#include "app/Main/Thread/PurchaseApprovalCard.h"
#include "app/Main/Thread/VaultRequestCard.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/ApprovalCardFixtures.h"

#include <QLineEdit>

namespace quillstead::gallery {

void registerApprovalCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("approval-request-card"), fixtures::approvalRequestStates(),
                  [](const ChatMessage &message) { return new ApprovalRequestCard(message, inertCardActions()); });
    const ChatMessage pending = fixtures::approvalRequestStates().first().message;
    registry.add(QStringLiteral("approval-request-card"), QStringLiteral("item-open"), 620, [pending] {
        auto *card = new ApprovalRequestCard(pending, inertCardActions());
        card->toggleExpand(QStringLiteral("i2"));
        return framed(card);
    });
    addCardStates(registry, QStringLiteral("vault-request-card"), fixtures::vaultRequestStates(),
                  [](const ChatMessage &message) { return new VaultRequestCard(message, inertCardActions()); });
    const ChatMessage vault = fixtures::vaultRequestStates().first().message;
    registry.add(QStringLiteral("vault-request-card"), QStringLiteral("bad-two-factor-key"), 620, [vault] {
        auto *card = new VaultRequestCard(vault, inertCardActions());
        card->totpToggle()->click();
        card->passwordField()->setText(QStringLiteral("password"));
        card->totpField()->setText(QStringLiteral("123456"));
        return framed(card);
    });
    addCardStates(registry, QStringLiteral("purchase-approval-card"), fixtures::purchaseApprovalStates(),
                  [](const ChatMessage &message) {
                      return new PurchaseApprovalCard(message, inertCardActions(), AttachmentSource{});
                  });
    addCardStates(registry, QStringLiteral("drive-card"), fixtures::driveStates(),
                  [](const ChatMessage &message) { return new DriveCard(message, inertCardActions()); });
    addCardStates(registry, QStringLiteral("linear-issue-card"), fixtures::linearIssueStates(),
                  [](const ChatMessage &message) { return new LinearIssueCard(message, inertCardActions()); });
}

} // namespace quillstead::gallery
