// The secrets a user types into cards (a site password, a one-time-code key, an API key) reach the
// one request that stores them and nothing else: not the payloads, the messages, the store folder,
// the uploads, the agent's turns or the logs.

#include "core/Services/Diagnostics/LogStore.h"
#include "tests/app/Chat/ProposalFlowsFixture.h"
#include "tools/devbackend/IntegrationRoutes.h"
#include "tools/devbackend/VaultRoutes.h"

#include <QDirIterator>
#include <QFile>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Each marker is distinct, so a hit shows which secret leaked. They hold only ASCII letters,
// digits and hyphens, which JSON and percent-encoding leave as they are, so a plain byte search
// finds them in bodies, query text and files alike.
const QByteArray password = "pw-MARKER-7c1f";
const QByteArray totpKey = "TOTPMARKER4Q2Z";
const QByteArray apiKey = "sk-MARKER-93ab";

bool holdsSecret(const QByteArray &text)
{
    return text.contains(password) || text.contains(totpKey) || text.contains(apiKey);
}

// Routes log messages into LogStore while a test runs. The base class is built before the handler
// goes in, and this destructor runs before the base members are destroyed, so the handler is gone
// by the time the harness is torn down.
class ProposalSecrets : public ProposalFlowsTest
{
protected:
    ProposalSecrets() { LogStore::installMessageHandler(); }
    ~ProposalSecrets() override { LogStore::removeMessageHandler(); }
};

TEST_F(ProposalSecrets, SecretsReachOnlyTheRequestThatStoresThem)
{
    // Far in the past, so the time bound of the log query at the end leaves out nothing this run
    // logged.
    const QDateTime start(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    ConnectIntegrationPayload connect;
    connect.connectionId = QStringLiteral("acme");
    connect.name = QStringLiteral("Acme");
    connect.host = QStringLiteral("api.acme.test");
    connect.authKind = QStringLiteral("bearer");
    connect.objective = QStringLiteral("sync deals");
    load({card(QStringLiteral("v1"), MessageKind::vaultRequestProposal,
               VaultRequestProposalPayload(QStringLiteral("shop.test"), std::nullopt, QStringLiteral("mia"),
                                           ProposalStatus::pending)),
          card(QStringLiteral("c1"), MessageKind::connectIntegration, connect)});

    // A refused save first (it logs), then the saves that go through.
    devbackend::scriptVaultAnswers(harness.backend, {{500, R"({"error":"down"})"}});
    devbackend::scriptIntegrationAnswers(harness.backend, "POST", "/v1/integrations/connect", {{500, "{}"}});
    for (const ProposalStatus expected : {ProposalStatus::failed, ProposalStatus::applied}) {
        EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("v1"), ProposalApproval::user,
                                                     {.username = QStringLiteral("mia"),
                                                      .password = QString::fromLatin1(password),
                                                      .totpSecret = QString::fromLatin1(totpKey)})),
                  expected);
        EXPECT_EQ(waitForTask(vm().proposals().apply(QStringLiteral("c1"), ProposalApproval::user,
                                                     {.secret = QString::fromLatin1(apiKey)})),
                  expected);
    }
    // Uploads run detached, so they must finish before the requests are read; a later one would
    // escape the search.
    settle();

    int vaultRequests = 0;
    int connectRequests = 0;
    for (const auto &seen : harness.backend.requests()) {
        const bool vault = seen.method == "POST" && seen.path == "/chat/vault";
        const bool stores = seen.method == "POST" && seen.path == "/v1/integrations/connect";
        vaultRequests += vault ? 1 : 0;
        connectRequests += stores ? 1 : 0;
        // Path, body, header names and values, and parameters are joined into one text, so a
        // secret is found wherever in the request it travels.
        QByteArray everything = QByteArray::fromStdString(seen.path + seen.body);
        for (const auto &[name, value] : seen.headers)
            everything += QByteArray::fromStdString(name + value);
        for (const auto &[name, value] : seen.params)
            everything += QByteArray::fromStdString(name + value);
        // Each storing request must hold its own card's secrets and not the other card's. Finding
        // them here also shows that the search works, which gives the negative checks their
        // meaning.
        if (vault) {
            EXPECT_TRUE(everything.contains(password) && everything.contains(totpKey));
            EXPECT_FALSE(everything.contains(apiKey));
        } else if (stores) {
            EXPECT_TRUE(everything.contains(apiKey));
            EXPECT_FALSE(everything.contains(password) || everything.contains(totpKey));
        } else {
            EXPECT_FALSE(holdsSecret(everything)) << seen.method << " " << seen.path;
        }
    }
    // One refused and one accepted request for each card.
    EXPECT_EQ(vaultRequests, 2);
    EXPECT_EQ(connectRequests, 2);
    // The uploads did reach the stand-in, so the search above covered them.
    EXPECT_GT(harness.requestsTo("POST", "/chat/sessions/t1/messages"), 0);

    for (const ChatMessage &message : vm().messages())
        EXPECT_FALSE(holdsSecret(message.body.toUtf8() + message.payload.value_or(QByteArray())))
            << message.id.toStdString();
    for (const auto &[threadId, text] : resumes())
        EXPECT_FALSE(holdsSecret(text.toUtf8())) << threadId.toStdString();
    // Without this count the loop above would pass on an empty list.
    ASSERT_EQ(resumes().size(), 2);
    // The store is read separately from the view model, since what was saved could differ from
    // what is shown. A message without a payload counts as an empty one.
    for (const ChatSession &thread : vm().threads()) {
        for (const ChatMessage &message : harness.store.listMessages(thread.id))
            EXPECT_FALSE(holdsSecret(message.body.toUtf8() + message.payload.value_or(QByteArray())));
    }

    // Hidden files and subfolders are included, and files are read as raw bytes, so the search
    // does not depend on which files the store writes or how it names them.
    QDirIterator files(harness.env.paths.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int filesRead = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(holdsSecret(file.readAll())) << file.fileName().toStdString();
        ++filesRead;
    }
    // Guards against a wrong or empty folder, where the loop would check nothing.
    EXPECT_GT(filesRead, 0);

    const QList<LogEntry> logged = LogStore::shared().entries(start, QStringLiteral("com.quillstead"));
    // The refused saves log, so an empty list would mean that the handler caught nothing and the
    // loop below proved nothing.
    EXPECT_FALSE(logged.isEmpty());
    for (const LogEntry &entry : logged)
        EXPECT_FALSE(holdsSecret(entry.message.toUtf8())) << entry.message.toStdString();
}

} // namespace
