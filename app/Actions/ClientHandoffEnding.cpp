#include "app/Actions/ClientHandoffEnding.h"

#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Services/Config/SharedInstance.h"

namespace quillstead {

QCoro::Task<void> ClientHandoffEnding::end(QString handoffId)
{
    // The client lives in this frame until the request is done.
    BrowserHandoffClient client;
    co_await client.end(std::move(handoffId));
}

void ClientHandoffEnding::install()
{
    static ClientHandoffEnding ending; // lives as long as the process
    SharedInstance<BrowserHandoffEnding>::set(&ending);
}

} // namespace quillstead
