#pragma once

// The chat view model with its own collaborators against the stand-in backend, and the same with the
// application's plugins and the stand-in's mail routes: for end-to-end tests of the chat and its cards.

#include "app/Actions/ActionInterceptor.h"
#include "app/Actions/ApplicationPlugins.h"
#include "app/Actions/GoogleTokenService.h"
#include "app/Chat/ChatErrorCopy.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatStore.h"
#include "app/Chat/ChatSyncService.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "app/Services/Account/EmailFormattingPolicy.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Chat/Transport/ChatStreamingClient.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "tests/support/ChatKeyFixtures.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OrgSendBodies.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedActionPlugin.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedProposalPlugin.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BillingRoutes.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DevPagesRoutes.h"
#include "tools/devbackend/GmailRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"
#include "tools/devbackend/IntegrationRoutes.h"
#include "tools/devbackend/ScriptedReplies.h"
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead::test {

namespace db = quillstead::devbackend;

class ChatViewModelEndToEnd : public ::testing::Test
{
protected:
    ChatViewModelEndToEnd()
    {
        EXPECT_TRUE(started);
        ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:%1").arg(backend.port()));
        ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("running"));
    }

    ChatViewModel &vm()
    {
        if (!m_vm) {
            // As the coordinator builds it: the interceptor unless the test names another.
            if (!collaborators.interception)
                collaborators.interception = std::make_shared<ActionInterceptor>();
            m_vm = std::make_unique<ChatViewModel>(collaborators);
        }
        return *m_vm;
    }

    std::optional<QString> type(const QString &text)
    {
        vm().composer().setText(text);
        return vm().send(true);
    }

    // Runs the event loop until no turn runs; sleeps of the streaming client pass at once.
    bool settle(int limitMs = 15000)
    {
        return processEventsUntil(
            [&] {
                // Retry delays run out at once; the 30 s poll loop's sleep and the stream's silence
                // limits (as long or longer) are left alone.
                if (const auto next = clock.clock.nextWake(std::chrono::seconds(30)))
                    clock.clock.advance(*next);
                return vm().inFlightTurnCount() == 0;
            },
            limitMs);
    }

    QList<ChatMessage> replies()
    {
        QList<ChatMessage> out;
        for (const ChatMessage &m : vm().messages(ChatSession::assistantId)) {
            if (m.role == MessageRole::assistant)
                out.append(m);
        }
        return out;
    }

    ChatMessage storedCopy(const QString &id) const
    {
        for (const ChatMessage &m : ChatStore::shared().listMessages(ChatSession::assistantId)) {
            if (m.id == id)
                return m;
        }
        return {};
    }

    // The user messages the gateway received, one list per chat-completions request.
    QList<QStringList> gatewayUserTexts() const
    {
        QList<QStringList> out;
        for (const db::SeenRequest &seen : backend.requests()) {
            if (seen.path != "/v1/chat/completions")
                continue;
            QStringList texts;
            const QJsonArray messages
                = QJsonDocument::fromJson(QByteArray::fromStdString(seen.body)).object().value("messages").toArray();
            for (const QJsonValue &message : messages) {
                if (message.toObject().value("role").toString() == QLatin1String("user"))
                    texts.append(message.toObject().value("content").toString());
            }
            out.append(texts);
        }
        return out;
    }

    ChatViewModel::Collaborators collaborators; // the application's own where empty
    ScopedChatEnvironment env;
    ScopedManualClock clock;
    ScopedTokenProvider tokens;
    db::DevBackend backend;
    bool started = backend.start();
    ScopedAppConfig config{
        {{AppConfig::ApiBaseUrl, backend.baseUrl()}, {AppConfig::ChatApiBaseUrl, backend.baseUrl()}}};

private:
    std::unique_ptr<ChatViewModel> m_vm;
};

// A reply's gmail tag through the application's plugins, the token and status services and the
// stand-in's integrations, Gmail and organisation routes; people come from a scripted resolver.
class ChatViewModelMailEndToEnd : public ChatViewModelEndToEnd
{
protected:
    ChatViewModelMailEndToEnd()
    {
        collaborators.plugins = &ApplicationPlugins::make;
        resolver->answers.insert(
            QStringLiteral("Marlo"),
            ContactResolution::resolved(ScriptedContactResolver::contact(
                QStringLiteral("c-marlo"), QStringLiteral("Marlo Vance"), QStringLiteral("marlo@x.test"))));
        ContactResolverRegistry::shared().install(resolver);
        // The connected mailboxes, as the integrations screen would have read them.
        EXPECT_EQ(waitForTask(integrations.status(IntegrationsClient::Provider::google)).accounts.size(), 2);
    }
    ~ChatViewModelMailEndToEnd() override { ContactResolverRegistry::shared().install(nullptr); }

    // The card the reply's gmail tag became.
    ChatMessage mailCard(const QString &tag)
    {
        db::scriptGatewayAnswers(
            backend,
            {db::GatewayAnswer::stream({{db::Sse::delta(QStringLiteral("Drafted.\n") + tag)}, {db::Sse::done()}})});
        EXPECT_TRUE(type(QStringLiteral("write to Marlo")));
        EXPECT_TRUE(settle());
        for (const ChatMessage &m : replies())
            if (m.resolvedKind() == MessageKind::emailProposal
                && ProposalPayloadKinds::proposalStatus(m) == ProposalStatus::pending)
                return m;
        ADD_FAILURE() << "no mail card";
        return {};
    }
    // The card as the chat shows it.
    EmailProposalPayload shown(const QString &id)
    {
        for (const ChatMessage &m : vm().messages(ChatSession::assistantId))
            if (m.id == id && m.payload)
                if (const auto payload = ProposalPayloadKinds::decodeAs<EmailProposalPayload>(*m.payload))
                    return *payload;
        ADD_FAILURE() << "no card " << id.toStdString();
        return {};
    }
    // The card as the store keeps it in the recipient's thread, once its save has landed.
    std::optional<EmailProposalPayload> stored(const ChatMessage &card, ProposalStatus status) const
    {
        std::optional<EmailProposalPayload> found;
        processEventsUntil([&] {
            found.reset();
            for (const ChatMessage &m : ChatStore::shared().listMessages(card.sessionId))
                if (m.id == card.id && m.payload)
                    found = ProposalPayloadKinds::decodeAs<EmailProposalPayload>(*m.payload);
            return found && found->status == status;
        });
        return found;
    }
    ProposalStatus approve(const QString &id)
    {
        return waitForTask(vm().proposals().apply(id, ProposalApproval::user));
    }
    int sendCalls() const
    {
        return int(db::gmailRequestTargets(backend).filter(QStringLiteral("/messages/send")).size());
    }

    const std::shared_ptr<ScriptedContactResolver> resolver = std::make_shared<ScriptedContactResolver>();
    ScopedAppConfig providers{{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()},
                               {AppConfig::GoogleApisBaseUrl, backend.baseUrl()},
                               {AppConfig::ContactsApiBaseUrl, backend.baseUrl()},
                               {AppConfig::BillingApiBaseUrl, backend.baseUrl()},
                               {AppConfig::ApiBaseUrl, backend.baseUrl()},
                               {AppConfig::ChatApiBaseUrl, backend.baseUrl()}}};
    ScopedPolicyStore policy;
    // Fresh per test: nothing cached from another test's stand-in.
    GoogleTokenService google;
    SharedInstance<GoogleTokenService>::ScopedOverride googleInstalled{&google};
    IntegrationsClient integrations;
    SharedInstance<IntegrationsClient>::ScopedOverride integrationsInstalled{&integrations};
    // The process-wide appliers would keep the first test's token service and hosts.
    ProposalAppliers appliers{backend.baseUrl(), backend.baseUrl(), ProviderHosts::fromConfig(AppConfig::shared()),
                              nullptr, ProviderTokenSources{&google, nullptr}};
    SharedInstance<ProposalAppliers>::ScopedOverride appliersInstalled{&appliers};
};

} // namespace quillstead::test
