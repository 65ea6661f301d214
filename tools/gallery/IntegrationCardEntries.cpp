#include "app/Main/Thread/ConnectIntegrationCard.h"
#include "app/Main/Thread/IntegrationWriteCard.h"
#include "app/Main/Thread/OfficialConnectIntegrationCard.h"
#include "app/Main/Thread/SaveSkillCard.h"
#include "core/Services/Async/Completion.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/IntegrationCardFixtures.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace quillstead::gallery {

namespace {

// A provider's accounts as the official card reads them: these labels at once, or (none) an answer
// that never comes, so the card stays "checking".
class FixedAccounts final : public CardServices
{
public:
    explicit FixedAccounts(std::optional<QList<std::optional<QString>>> labels)
        : m_labels(std::move(labels))
    {
    }
    QCoro::Task<std::optional<QString>> signatureHtml(std::optional<QString>) override { co_return std::nullopt; }
    bool footerActive() const override { return true; }
    std::optional<QList<IntegrationsStatusParsing::AccountStatus>> googleAccounts() const override
    {
        return std::nullopt;
    }
    QCoro::Task<void> loadGoogleAccounts() override { co_return; }
    QCoro::Task<QList<SlackDirectoryEntry>> slackDirectory() override { co_return QList<SlackDirectoryEntry>{}; }
    MailThreadFetcher mailThreads() const override { return {}; }
    QCoro::Task<QList<std::optional<QString>>> connectedAccountLabels(QString) override
    {
        if (!m_labels) {
            const Completion<bool> never;
            co_await never.wait();
        }
        co_return m_labels.value_or(QList<std::optional<QString>>());
    }
    std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &) const override { return std::nullopt; }

private:
    std::optional<QList<std::optional<QString>>> m_labels;
};

} // namespace

void registerIntegrationCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("save-skill-card"), fixtures::saveSkillStates(),
                  [](const ChatMessage &message) { return new SaveSkillCard(message, inertCardActions()); });
    addCardStates(registry, QStringLiteral("connect-integration-card"), fixtures::connectIntegrationStates(),
                  [](const ChatMessage &message) { return new ConnectIntegrationCard(message, inertCardActions()); });
    const ChatMessage pending = fixtures::connectIntegrationStates().first().message;
    registry.add(QStringLiteral("connect-integration-card"), QStringLiteral("key-typed"), 620, [pending] {
        auto *card = new ConnectIntegrationCard(pending, inertCardActions());
        card->keyField()->setText(QStringLiteral("sk-live-demo"));
        return framed(card);
    });

    const QList<fixtures::NamedMessage> official = fixtures::officialConnectStates();
    const ChatMessage slack = official.at(0).message;
    const ChatMessage google = official.at(1).message;
    const ChatMessage dismissed = official.at(2).message;
    using Labels = std::optional<QList<std::optional<QString>>>;
    const auto add = [&registry](const QString &state, const ChatMessage &message, const Labels &labels) {
        registry.add(QStringLiteral("official-connect-card"), state, 620, [message, labels] {
            return framed(ConnectIntegrationCard::make(message, inertCardActions(),
                                                       std::make_shared<FixedAccounts>(labels)));
        });
    };
    add(QStringLiteral("checking"), slack, std::nullopt);
    add(QStringLiteral("official"), slack, QList<std::optional<QString>>());
    add(QStringLiteral("connected"), google, QList<std::optional<QString>>{QStringLiteral("  ana@example.com ")});
    add(QStringLiteral("connected-no-label"), google, QList<std::optional<QString>>{std::nullopt});
    add(QStringLiteral("dismissed"), dismissed, QList<std::optional<QString>>());

    addCardStates(registry, QStringLiteral("integration-write-card"), fixtures::integrationWriteStates(),
                  [](const ChatMessage &message) { return new IntegrationWriteCard(message, inertCardActions()); });
    const ChatMessage write = fixtures::integrationWriteStates().first().message;
    registry.add(QStringLiteral("integration-write-card"), QStringLiteral("request-open"), 620, [write] {
        auto *card = new IntegrationWriteCard(write, inertCardActions());
        card->requestToggle()->click();
        return framed(card);
    });
}

} // namespace quillstead::gallery
