#pragma once

// The cards' outside reads, scripted: signatures by account (the default account under ""), each
// fetch held until the test releases it when `holdSignatures` is set; the footer switch; the Google
// accounts; the Slack directory; a provider's connected accounts, each request answered by the test
// (in any order) through its completion; catalogue entries. Every request is recorded. Header-only.

#include "app/Main/Thread/Cards/CardServices.h"
#include "core/Services/Async/Completion.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

namespace quillstead::test {

// A gather model the test sets and reads: every call is recorded.
class ScriptedGatherModel final : public ContextGatherCardModel
{
public:
    std::optional<GatherRun> current;
    bool failed = false;
    std::optional<QString> error;
    QStringList calls; // "attach:<id>", "forgetAll", "finishReview", "cancelPoll"

    // Publishes what the test set.
    void publish() { Q_EMIT changed(); }

    const std::optional<GatherRun> &run() const override { return current; }
    bool failedToLoad() const override { return failed; }
    std::optional<QString> reviewError() const override { return error; }
    QString headline() const override { return QStringLiteral("headline"); }
    QWidget *factGroups(const QList<GatherFact> &facts, QWidget *parent) override
    {
        auto *groups = new QWidget(parent);
        groups->setObjectName(QStringLiteral("factGroups"));
        groups->setProperty("factCount", facts.size());
        return groups;
    }
    void attach(const QString &runId) override { calls.append(QStringLiteral("attach:") + runId); }
    void forgetAll() override { calls.append(QStringLiteral("forgetAll")); }
    void finishReview() override { calls.append(QStringLiteral("finishReview")); }
    void cancelPoll() override { calls.append(QStringLiteral("cancelPoll")); }
};

class ScriptedCardServices final : public CardServices
{
public:
    QHash<QString, QString> signatures;
    bool holdSignatures = false;
    bool footer = true;
    std::optional<QList<IntegrationsStatusParsing::AccountStatus>> accounts;
    QList<SlackDirectoryEntry> directory;

    QStringList signatureRequests; // the account asked for, "" for the default
    int accountLoads = 0;
    int directoryReads = 0;

    // Releases the held signature fetches, oldest first.
    void releaseSignatures()
    {
        const QList<Completion<bool>> held = std::exchange(m_held, {});
        for (const Completion<bool> &gate : held)
            gate.complete(true);
    }

    QCoro::Task<std::optional<QString>> signatureHtml(std::optional<QString> account) override
    {
        const QString key = account.value_or(QString());
        signatureRequests.append(key);
        if (holdSignatures) {
            const Completion<bool> gate;
            m_held.append(gate);
            co_await gate.wait();
        }
        // Copies: QCoro 0.8 moves from a non-const lvalue given to co_return.
        if (const auto found = signatures.constFind(key); found != signatures.cend())
            co_return QString(*found);
        co_return std::nullopt;
    }
    bool footerActive() const override { return footer; }
    std::optional<QList<IntegrationsStatusParsing::AccountStatus>> googleAccounts() const override { return accounts; }
    QCoro::Task<void> loadGoogleAccounts() override
    {
        ++accountLoads;
        co_return;
    }
    QCoro::Task<QList<SlackDirectoryEntry>> slackDirectory() override
    {
        ++directoryReads;
        co_return QList<SlackDirectoryEntry>(directory);
    }
    MailThreadFetcher threads;
    MailThreadFetcher mailThreads() const override { return threads; }

    // One per accounts request, in order: answer with labels, or none for a failure.
    struct AccountsRequest
    {
        QString providerId;
        Completion<std::optional<QList<std::optional<QString>>>> answer;
    };
    QList<AccountsRequest> accountRequests;
    QHash<QString, IntegrationsCatalog::Entry> catalog;
    QCoro::Task<QList<std::optional<QString>>> connectedAccountLabels(QString providerId) override
    {
        const Completion<std::optional<QList<std::optional<QString>>>> answer;
        accountRequests.append({providerId, answer});
        const std::optional<QList<std::optional<QString>>> labels = co_await answer.wait();
        if (!labels)
            throw std::runtime_error("status failed");
        co_return QList<std::optional<QString>>(*labels);
    }
    std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &providerId) const override
    {
        if (const auto found = catalog.constFind(providerId); found != catalog.cend())
            return *found;
        return std::nullopt;
    }

    // The models made for context-gather cards, in order; still owned by their cards.
    QList<QPointer<ScriptedGatherModel>> gatherModels;
    // What every hand-off card made here talks to.
    std::shared_ptr<HandoffLink> handoffLink = std::make_shared<NullHandoffLink>();
    std::shared_ptr<HandoffLink> makeHandoffLink() override { return handoffLink; }
    std::unique_ptr<ContextGatherCardModel> makeContextGatherModel() override
    {
        auto model = std::make_unique<ScriptedGatherModel>();
        gatherModels.append(model.get());
        return model;
    }

private:
    QList<Completion<bool>> m_held;
};

} // namespace quillstead::test
