#include "tools/devbackend/DevBackend.h"

#include "tools/devbackend/AvatarRoutes.h"
#include "tools/devbackend/CalendarRoutes.h"
#include "tools/devbackend/CatchupRoutes.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/ContactsRoutes.h"
#include "tools/devbackend/ContactsToolRoutes.h"
#include "tools/devbackend/CronRoutes.h"
#include "tools/devbackend/DevPagesRoutes.h"
#include "tools/devbackend/DictationRoutes.h"
#include "tools/devbackend/DriveRoutes.h"
#include "tools/devbackend/GraphMailRoutes.h"
#include "tools/devbackend/HandoffRoutes.h"
#include "tools/devbackend/LinkImageRoutes.h"
#include "tools/devbackend/LocalSourcesRoutes.h"
#include "tools/devbackend/MailThreadRoutes.h"
#include "tools/devbackend/MemoryRoutes.h"
#include "tools/devbackend/ModelRosterRoutes.h"
#include "tools/devbackend/Routes.h"
#include "tools/devbackend/SkillsRoutes.h"
#include "tools/devbackend/SlackRoutes.h"
#include "tools/devbackend/SlackSearchRoutes.h"
#include "tools/devbackend/TaskRoutes.h"
#include "tools/devbackend/TeamsRoutes.h"
#include "tools/devbackend/VaultRoutes.h"
#include "tools/devbackend/VoiceRoutes.h"
#include "tools/devbackend/WebPagesRoutes.h"

#include <QJsonDocument>

namespace quillstead::devbackend {

DevBackend::DevBackend()
{
    // Recorded before the answer is written (the logger runs after it): a client that has its answer
    // must find its request already recorded.
    m_server.set_post_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        if (request.path == kRecordPath)
            return;
        std::lock_guard lock(m_mutex);
        m_requests.push_back({request.method, request.path, request.body, request.headers, request.params});
    });
    // One request per connection: stopping then never waits out a client's keep-alive.
    m_server.set_keep_alive_max_count(1);
    // A client that connects and never asks (a request aborted as it opened) holds a worker, and so
    // stop(), for the whole wait: keep that wait short.
    m_server.set_keep_alive_timeout(2);
    registerRoutes();
}

DevBackend::~DevBackend()
{
    stop();
}

void DevBackend::registerRoutes()
{
    registerHealthRoutes(*this);
    registerRecordRoutes(*this);
    registerDiagnosticsRoutes(*this);
    registerInstanceRoutes(*this);
    registerChatRoutes(*this);
    registerAttachmentRoutes(*this);
    registerAuthRoutes(*this);
    registerAccountRoutes(*this);
    registerTeamScriptRoutes(*this);
    registerMailThreadRoutes(*this);
    registerDevPagesRoutes(*this);
    registerLinkImageRoutes(*this);
    registerIntegrationRoutes(*this);
    registerCronRoutes(*this);
    registerVoiceRoutes(*this);
    registerBillingRoutes(*this);
    registerSendRoutes(*this);
    registerWebPagesRoutes(*this);
    registerVaultRoutes(*this);
    registerGmailRoutes(*this);
    registerBookingRoutes(*this);
    registerCalendarRoutes(*this);
    registerDriveRoutes(*this);
    registerGraphMailRoutes(*this);
    registerTeamsRoutes(*this);
    registerHandoffRoutes(*this);
    registerTaskRoutes(*this);
    registerSlackSearchRoutes(*this);
    registerContactsRoutes(*this);
    registerContactsToolRoutes(*this);
    registerSlackRoutes(*this);
    registerLocalSourcesRoutes(*this);
    registerCatchupRoutes(*this);
    registerSkillsRoutes(*this);
    registerConnectionRoutes(*this);
    registerMemoryRoutes(*this);
    registerDictationRoutes(*this);
    registerModelRosterRoutes(*this);
    registerAvatarRoutes(*this);
}

bool DevBackend::start(int port)
{
    if (port == 0) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
    } else {
        m_port = m_server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (m_port <= 0)
        return false;
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevBackend::stop()
{
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString DevBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

std::vector<SeenRequest> DevBackend::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void DevBackend::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void DevBackend::replyJson(httplib::Response &response, int status, const QJsonObject &body)
{
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

} // namespace quillstead::devbackend
