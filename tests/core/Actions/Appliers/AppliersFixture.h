#pragma once

// What the tests of the core appliers share: a signed-in user, a stand-in backend for the
// integrations and main APIs, a loopback provider peer, a manual clock and a policy store whose
// document each test sets.

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <memory>

namespace quillstead::test {

class AppliersFixture : public ::testing::Test
{
protected:
    AppliersFixture() { backend.start(); }

    // The store answers this document (unmanaged: every write allowed) and counts its fetches.
    void setPolicy(const char *json) { policyJson = json; }
    void script(const std::string &method, const std::string &path, std::vector<devbackend::ScriptedAnswer> answers)
    {
        devbackend::scriptIntegrationAnswers(backend, method, path, std::move(answers));
    }
    std::vector<devbackend::SeenRequest> seen(const std::string &path) const
    {
        std::vector<devbackend::SeenRequest> out;
        for (const auto &request : backend.requests())
            if (request.path == path)
                out.push_back(request);
        return out;
    }
    // The description of the client error the task failed with; nothing when it succeeded.
    template <typename T>
    static std::optional<QString> clientFailureOf(QCoro::Task<T> task)
    {
        try {
            waitForTask(std::move(task));
        } catch (const CronJobsClientError &error) {
            return error.description();
        }
        return std::nullopt;
    }
    static QJsonObject jsonOf(const std::string &body)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    }
    QString base() const { return backend.baseUrl(); }
    ProviderHosts loopbackHosts() const { return hostsOf(provider); }
    // A peer of its own for each row of a table: a scripted peer repeats its last answer.
    static ProviderHosts hostsOf(const LoopbackServer &peer)
    {
        const QString host = peer.url().toString(QUrl::StripTrailingSlash);
        return ProviderHosts{host, host};
    }

    ScopedTempDefaults defaults;
    ScopedTokenProvider tokens;
    ManualClock clock;
    SharedInstance<Clock>::ScopedOverride clockOverride{&clock};
    QByteArray policyJson = "{}";
    int policyFetches = 0;
    EffectivePolicyStore store{[this]() -> QCoro::Task<EffectivePolicy> { return fetchPolicy(); }, &clock};
    SharedInstance<EffectivePolicyStore>::ScopedOverride storeOverride{&store};
    devbackend::DevBackend backend;
    LoopbackServer provider;

private:
    QCoro::Task<EffectivePolicy> fetchPolicy()
    {
        ++policyFetches;
        const QByteArray json = policyJson;
        co_return EffectivePolicy::decode(json).value();
    }
};

} // namespace quillstead::test
