/*
 * Registers the gallery views of the approval, browser handoff, vault, purchase, drive and Linear
 * cards. Most views come from fixture lists through addCardStates; the others take the first
 * fixture of a list and drive a new card into a state that a message alone does not give. Cards
 * get inert actions, and handoff cards also get a link that answers from fixed data or not at all,
 * so no live session is needed.
 */
#include "app/Main/Thread/Cards/ApprovalRequestCard.h"
#include "app/Main/Thread/Cards/BrowserHandoffCard.h"
#include "app/Main/Thread/Cards/DriveCard.h"
#include "app/Main/Thread/Cards/LinearIssueCard.h"
#include "app/Main/Thread/Cards/PurchaseApprovalCard.h"
#include "app/Main/Thread/Cards/VaultRequestCard.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/ApprovalCardFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>

namespace quillstead::gallery {

namespace {

// A session frozen in one moment: one frame of a page, then nothing new; typed input refused as a
// password field; the human check still showing, or the probe never answering.
class FrozenHandoffLink final : public HandoffLink
{
public:
    // With probeAnswers false, check never completes; the other calls behave the same either way.
    explicit FrozenHandoffLink(bool probeAnswers)
        : m_probeAnswers(probeAnswers)
    {
    }
    QCoro::Task<BrowserHandoffStatus> status(QString id, CancellationToken) override
    {
        BrowserHandoffStatus status;
        status.handoffId = id;
        status.active = true;
        status.url = QStringLiteral("https://tickets.example.com/seats");
        co_return status;
    }
    QCoro::Task<BrowserHandoffFrame> frame(QString id, qint64 since, qint64 waitMs, CancellationToken token) override
    {
        // The first request, with since 0, gets the single frame numbered 1. A request for
        // anything newer than that goes to the null link instead, so the picture stays as it is.
        if (since > 0)
            co_return co_await m_never.frame(id, since, waitMs, token);
        BrowserHandoffFrame frame;
        frame.jpegData = page();
        frame.seq = 1;
        frame.width = 1366;
        frame.height = 768;
        co_return frame;
    }
    QCoro::Task<HandoffInputAck> send(QString, QList<HandoffInputEvent>) override
    {
        // The same refusal answers whatever events are sent; the events themselves are ignored.
        co_return HandoffInputAck{1, QStringLiteral("password_field")};
    }
    QCoro::Task<std::optional<BrowserHandoffCheck>> check(QString) override
    {
        // Suspends here for good when the probe must not answer, so the result below is never
        // reached.
        if (!m_probeAnswers)
            co_await fixtures::neverEnding();
        co_return BrowserHandoffCheck{true, QStringLiteral("captcha")};
    }
    QCoro::Task<void> saveLogin(QString, QString, QString) override { co_return; }

private:
    // Paints the page at 1366 by 768, the size that frame reports; the two must change together.
    // The white box is centred across the width: 483 + 400 + 483 = 1366.
    static QByteArray page()
    {
        QImage image(1366, 768, QImage::Format_RGB32);
        image.fill(QColor(0xf4, 0xf1, 0xea));
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, 1366, 72), QColor(0x1d, 0x3b, 0x5c));
        painter.fillRect(QRect(483, 260, 400, 220), Qt::white);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawRect(QRect(483, 260, 400, 220));
        // Painting has to be finished before the image is encoded.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image);
        return bytes;
    }
    bool m_probeAnswers;
    NullHandoffLink m_never;
};

// Each card gets a link of its own, so views do not share a session.
BrowserHandoffCard *handoffCard(const ChatMessage &message, bool probeAnswers = true)
{
    return new BrowserHandoffCard(message, inertCardActions(), std::make_shared<FrozenHandoffLink>(probeAnswers));
}

} // namespace

void registerApprovalCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("approval-request-card"), fixtures::approvalRequestStates(),
                  [](const ChatMessage &message) { return new ApprovalRequestCard(message, inertCardActions()); });
    // The views below build on the first fixture, so its list must not be empty, and reordering it
    // changes what they show. The factories capture the message by value because they may run
    // after this function has returned.
    const ChatMessage pending = fixtures::approvalRequestStates().first().message;
    registry.add(QStringLiteral("approval-request-card"), QStringLiteral("item-open"), 620, [pending] {
        auto *card = new ApprovalRequestCard(pending, inertCardActions());
        card->toggleExpand(QStringLiteral("i2"));
        return framed(card);
    });
    // The lambda is needed for the default probeAnswers, which a plain pointer to handoffCard
    // would not carry.
    addCardStates(registry, QStringLiteral("browser-handoff-card"), fixtures::browserHandoffStates(),
                  [](const ChatMessage &message) { return handoffCard(message); });
    const ChatMessage handoff = fixtures::browserHandoffStates().first().message;
    // Uses the null link directly rather than the frozen one, so not even the first frame is
    // supplied.
    registry.add(QStringLiteral("browser-handoff-card"), QStringLiteral("connecting"), 620, [handoff] {
        return framed(new BrowserHandoffCard(handoff, inertCardActions(), std::make_shared<NullHandoffLink>()));
    });
    // The link's check never completes, which holds the card at the point reached by done().
    registry.add(QStringLiteral("browser-handoff-card"), QStringLiteral("checking"), 620, [handoff] {
        auto *card = handoffCard(handoff, false);
        card->done();
        return framed(card);
    });
    // Differs from "checking" only in the link: here the check does answer, and reports a captcha
    // still showing.
    registry.add(QStringLiteral("browser-handoff-card"), QStringLiteral("unfinished"), 620, [handoff] {
        auto *card = handoffCard(handoff);
        card->done();
        return framed(card);
    });
    registry.add(QStringLiteral("browser-handoff-card"), QStringLiteral("password-field"), 620, [handoff] {
        auto *card = handoffCard(handoff);
        // One key press is enough, since the frozen link answers any input with "password_field".
        card->forwarder()->keyed(HandoffKeyIntent::key(QStringLiteral("Enter")));
        return framed(card);
    });
    addCardStates(registry, QStringLiteral("vault-request-card"), fixtures::vaultRequestStates(),
                  [](const ChatMessage &message) { return new VaultRequestCard(message, inertCardActions()); });
    const ChatMessage vault = fixtures::vaultRequestStates().first().message;
    registry.add(QStringLiteral("vault-request-card"), QStringLiteral("bad-two-factor-key"), 620, [vault] {
        auto *card = new VaultRequestCard(vault, inertCardActions());
        // The two-factor part is switched on before its field is filled. The text "123456"
        // contains a 1, which the Base32 alphabet usual for such keys does not have.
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
