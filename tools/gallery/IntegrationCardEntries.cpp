/*
 * Registers the gallery entries for the skill, integration and context-gathering cards, each
 * frozen in a state that would otherwise depend on a server. FixedAccounts stands in for the
 * card's services and either answers with set account labels or never answers. When a gather card
 * asks it for a model, it makes a FrozenGatherModel from the run, failure flag and error it was
 * given. The registered builders run later than registerIntegrationCardViews, so they hold their
 * messages and services by value.
 */
#include "app/Main/GettingToKnowYou/ContextGatherViewModel.h"
#include "app/Main/GettingToKnowYou/GatherViews.h"
#include "app/Main/Thread/Cards/ConnectIntegrationCard.h"
#include "app/Main/Thread/Cards/ContextGatherCard.h"
#include "app/Main/Thread/Cards/IntegrationWriteCard.h"
#include "app/Main/Thread/Cards/OfficialConnectIntegrationCard.h"
#include "app/Main/Thread/Cards/SaveSkillCard.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/InertCardActions.h"
#include "tools/gallery/fixtures/IntegrationCardFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace quillstead::gallery {

namespace {

class FrozenGatherModel;

// A provider's accounts as the official card reads them: these labels at once, or (none) an answer
// that never comes, so the card stays "checking"; and a gather model frozen in one state.
class FixedAccounts final : public CardServices
{
public:
    // The official card entries pass labels alone and take the defaults, which describe a gather
    // that is unavailable: no run and gatherFailed true. The gather entries pass nullopt labels
    // and set the rest.
    explicit FixedAccounts(std::optional<QList<std::optional<QString>>> labels, std::optional<GatherRun> run = {},
                           bool gatherFailed = true, std::optional<QString> reviewError = {})
        : m_labels(std::move(labels))
        , m_run(std::move(run))
        , m_gatherFailed(gatherFailed)
        , m_reviewError(std::move(reviewError))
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
        // Only a missing list waits here. An empty list is an answer too, meaning no accounts, and
        // returns at once.
        if (!m_labels)
            co_await fixtures::neverEnding();
        co_return m_labels.value_or(QList<std::optional<QString>>());
    }
    std::optional<IntegrationsCatalog::Entry> catalogEntry(const QString &) const override { return std::nullopt; }
    // Defined below FrozenGatherModel, because make_unique needs the complete class and only a
    // forward declaration is available here.
    std::unique_ptr<ContextGatherCardModel> makeContextGatherModel() override;
    std::shared_ptr<HandoffLink> makeHandoffLink() override { return std::make_shared<NullHandoffLink>(); }

private:
    // The two optionals mean different things. The outer one is empty when no answer ever comes;
    // an inner one is empty for an account that is connected but has no label.
    std::optional<QList<std::optional<QString>>> m_labels;
    std::optional<GatherRun> m_run;
    bool m_gatherFailed;
    std::optional<QString> m_reviewError;
};

// A gather model frozen in one state: no run yet (following), unavailable, or a run.
class FrozenGatherModel final : public ContextGatherCardModel
{
public:
    // The members are set once here, and the overridden actions below are empty, so the model's
    // state cannot move while a card shows it.
    FrozenGatherModel(std::optional<GatherRun> run, bool failed, std::optional<QString> error)
        : m_run(std::move(run))
        , m_failed(failed)
        , m_error(std::move(error))
        , m_reviews(new ContextGatherViewModel(inertDependencies(), this))
    {
    }
    const std::optional<GatherRun> &run() const override { return m_run; }
    bool failedToLoad() const override { return m_failed; }
    std::optional<QString> reviewError() const override { return m_error; }
    QString headline() const override
    {
        // The wording follows the run alone, so the unavailable state gets the same general
        // headline as the one still following.
        return m_run ? QStringLiteral("I just read your Gmail and Calendar \u2014 here's what I learned")
                     : QStringLiteral("I just read your new connection \u2014 here's what I learned");
    }
    // The card's fact rows as the product draws them, over a view model that is never asked anything.
    QWidget *factGroups(const QList<GatherFact> &facts, QWidget *parent) override
    {
        return new GatherFactGroups(facts, true, *m_reviews, m_editors, parent);
    }
    void attach(const QString &) override { }
    void forgetAll() override { }
    void finishReview() override { }
    void cancelPoll() override { }

private:
    // Static because the constructor calls it from its initializer list, before the object is
    // complete. It must not come to depend on members.
    static ContextGatherViewModel::Dependencies inertDependencies()
    {
        ContextGatherViewModel::Dependencies dependencies;
        dependencies.calls = {};
        // A callable with an empty body, so an analytics event reported through it goes nowhere.
        dependencies.capture = [](const QString &, const AnalyticsProperties &) {};
        return dependencies;
    }

    std::optional<GatherRun> m_run;
    bool m_failed;
    std::optional<QString> m_error;
    ContextGatherViewModel *m_reviews;
    QHash<QString, GatherFactEditor> m_editors;
};

// Copies the stored values into a new model on each call and passes ownership to the caller. The
// services keep their own copies, so building the same entry again gives the same state.
std::unique_ptr<ContextGatherCardModel> FixedAccounts::makeContextGatherModel()
{
    return std::make_unique<FrozenGatherModel>(m_run, m_gatherFailed, m_reviewError);
}

} // namespace

void registerIntegrationCardViews(GalleryRegistry &registry)
{
    addCardStates(registry, QStringLiteral("save-skill-card"), fixtures::saveSkillStates(),
                  [](const ChatMessage &message) { return new SaveSkillCard(message, inertCardActions()); });
    addCardStates(registry, QStringLiteral("connect-integration-card"), fixtures::connectIntegrationStates(),
                  [](const ChatMessage &message) { return new ConnectIntegrationCard(message, inertCardActions()); });
    // Copied out of the list because the builder below runs after this function has returned. The
    // fixture list must not be empty, as first() requires an element.
    const ChatMessage pending = fixtures::connectIntegrationStates().first().message;
    registry.add(QStringLiteral("connect-integration-card"), QStringLiteral("key-typed"), 620, [pending] {
        auto *card = new ConnectIntegrationCard(pending, inertCardActions());
        // The text goes in before the card is framed, so the entry shows the field already filled.
        card->keyField()->setText(QStringLiteral("sk-live-demo"));
        return framed(card);
    });

    // The three messages are picked by position, so the order in officialConnectStates() matters:
    // Slack first, Google second, dismissed third. Reordering the fixtures would put the wrong
    // message under a state name without a compile error.
    const QList<fixtures::NamedMessage> official = fixtures::officialConnectStates();
    const ChatMessage slack = official.at(0).message;
    const ChatMessage google = official.at(1).message;
    const ChatMessage dismissed = official.at(2).message;
    using Labels = std::optional<QList<std::optional<QString>>>;
    // The registry is captured by reference because this helper is used only inside the function.
    // The inner builder outlives it and so copies the message and labels, and makes new
    // FixedAccounts each time it runs.
    const auto add = [&registry](const QString &state, const ChatMessage &message, const Labels &labels) {
        registry.add(QStringLiteral("official-connect-card"), state, 620, [message, labels] {
            return framed(
                ConnectIntegrationCard::make(message, inertCardActions(), std::make_shared<FixedAccounts>(labels)));
        });
    };
    // No list at all, so connectedAccountLabels never completes and the card keeps waiting.
    add(QStringLiteral("checking"), slack, std::nullopt);
    // The same Slack message as above, but with an answer: an empty list, so no account is
    // connected.
    add(QStringLiteral("official"), slack, QList<std::optional<QString>>());
    // The spaces around the address are part of the fixture: the entry shows how the card presents
    // a label that arrives untrimmed.
    add(QStringLiteral("connected"), google, QList<std::optional<QString>>{QStringLiteral("  ana@example.com ")});
    // A list of one element that is itself empty: one account, no label. It is not the same as
    // passing std::nullopt for the whole list, which would give the "checking" state.
    add(QStringLiteral("connected-no-label"), google, QList<std::optional<QString>>{std::nullopt});
    add(QStringLiteral("dismissed"), dismissed, QList<std::optional<QString>>());

    addCardStates(registry, QStringLiteral("integration-write-card"), fixtures::integrationWriteStates(),
                  [](const ChatMessage &message) { return new IntegrationWriteCard(message, inertCardActions()); });
    const ChatMessage write = fixtures::integrationWriteStates().first().message;
    registry.add(QStringLiteral("integration-write-card"), QStringLiteral("request-open"), 620, [write] {
        auto *card = new IntegrationWriteCard(write, inertCardActions());
        // Opens the request through the card's own toggle, the way a user would, so the entry
        // follows whatever the click handler does.
        card->requestToggle()->click();
        return framed(card);
    });

    GatherRun run;
    run.runId = QStringLiteral("run-1");
    run.portrait = QStringLiteral("You run product at a small design studio and spend Mondays planning the week.");
    GatherFact fact;
    fact.key = QStringLiteral("role");
    fact.text = QStringLiteral("Head of product");
    fact.factId = QStringLiteral("f1");
    fact.stateRaw = QStringLiteral("new");
    run.facts = {fact};
    // The run_id in this payload matches run.runId above, so the message and the frozen run
    // describe the same gather.
    const ChatMessage gather = fixtures::rawCardMessage(QStringLiteral("gather"), MessageKind::contextGather,
                                                        QByteArray(R"({"run_id":"run-1"})"));
    // Unlike the helper for the official card, this one takes finished services and shares them
    // between builds. That works because FixedAccounts never changes after construction and makes
    // a new model for each card.
    const auto addGather = [&registry, gather](const QString &state, std::shared_ptr<CardServices> services) {
        registry.add(QStringLiteral("context-gather-card"), state, 620, [gather, services] {
            return framed(new ContextGatherCard(gather, inertCardActions(), services));
        });
    };
    // These four entries differ in the last arguments: no run and no failure is following, no run
    // with a failure is unavailable, a run without a failure shows its facts, and a run with an
    // error text shows a review that could not be saved.
    addGather(QStringLiteral("following"), std::make_shared<FixedAccounts>(std::nullopt, std::nullopt, false));
    addGather(QStringLiteral("unavailable"), std::make_shared<FixedAccounts>(std::nullopt, std::nullopt, true));
    addGather(QStringLiteral("run"), std::make_shared<FixedAccounts>(std::nullopt, run, false));
    addGather(QStringLiteral("review-failed"),
              std::make_shared<FixedAccounts>(std::nullopt, run, false,
                                              QStringLiteral("Couldn't save that \u2014 try again.")));
}

} // namespace quillstead::gallery
