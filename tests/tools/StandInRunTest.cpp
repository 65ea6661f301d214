#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <httplib.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

const std::set<std::string> builtIns{"slack", "google", "microsoft", "linear"};

// The stand-in program as a development run starts it, with the run's options.
class StandInRun
{
public:
    explicit StandInRun(const QStringList &arguments)
    {
        // Buffered output is looked at before waiting. The wait has no time limit, but it returns
        // false once the process has ended or failed to start, and that ends the loop.
        m_process.start(QStringLiteral(QUILLSTEAD_DEVBACKEND_BINARY), arguments);
        // Its first line is its address; a program that ended gives none.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(-1)) {
        }
        // Trimming drops the line ending, which would otherwise become part of the client's
        // address.
        const std::string base = m_process.readLine().trimmed().toStdString();
        if (!base.empty())
            m_client = std::make_unique<httplib::Client>(base);
    }
    ~StandInRun()
    {
        // The process must be gone before its QProcess is destroyed, so the destructor waits for
        // it without a time limit.
        m_process.terminate();
        m_process.waitForFinished(-1);
    }

    // False when no address was read. The client is then null, so callers must check this before
    // they send anything.
    bool started() const { return bool(m_client); }
    // Only "DELETE" is told apart; whatever else is passed as the method goes out as a GET.
    httplib::Result send(const std::string &method, const std::string &path)
    {
        const httplib::Headers bearer{{"Authorization", "Bearer dev-token"}};
        return method == "DELETE" ? m_client->Delete(path, bearer) : m_client->Get(path, bearer);
    }
    // The built-in providers whose status reads connected.
    std::set<std::string> connected()
    {
        // A provider whose status can't be read fails the check and is left out of the set, and
        // the loop still asks the others.
        std::set<std::string> providers;
        for (const std::string &provider : builtIns) {
            const httplib::Result status = send("GET", "/integrations/" + provider + "/status");
            EXPECT_TRUE(status && status->status == 200) << provider;
            if (status
                && QJsonDocument::fromJson(QByteArray::fromStdString(status->body))
                       .object()
                       .value(u"connected")
                       .toBool())
                providers.insert(provider);
        }
        return providers;
    }

private:
    QProcess m_process;
    std::unique_ptr<httplib::Client> m_client;
};

// A returning user has what its account connected earlier; a new user has only what it connects.
TEST(StandInRun, ConnectedProvidersFollowTheAccount)
{
    const struct
    {
        const char *name;
        QStringList arguments;
        std::set<std::string> connected;
    } runs[] = {{"a returning user", {}, builtIns}, {"a new user", {QStringLiteral("--new-user")}, {}}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        // Each row gets a process of its own, ended at the close of the iteration, so nothing
        // carries over from the returning user to the new one.
        StandInRun standIn(run.arguments);
        ASSERT_TRUE(standIn.started());
        EXPECT_EQ(standIn.connected(), run.connected);
    }
}

TEST(StandInRun, ANewUsersConnectionsChangeAsItConnectsAndDisconnects)
{
    StandInRun standIn({QStringLiteral("--new-user")});
    ASSERT_TRUE(standIn.started());
    // The empty start makes the later sets meaningful: linear can only be there because of the
    // request that follows.
    ASSERT_EQ(standIn.connected(), std::set<std::string>());

    // The authorisation page, as the development opener follows it.
    const httplib::Result page = standIn.send("GET", "/integrations/linear/authorize?id_token=dev-id");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(standIn.connected(), std::set<std::string>{"linear"});

    const httplib::Result gone = standIn.send("DELETE", "/integrations/linear/disconnect");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 204);
    EXPECT_EQ(standIn.connected(), std::set<std::string>());
}

} // namespace
