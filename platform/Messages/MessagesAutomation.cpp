/*
 * Answers the messaging automation interface on a computer without the application: create() hands
 * out an implementation that logs or returns a failure and starts nothing.
 */
#include "platform/Messages/MessagesAutomation.h"

#include "core/Services/Diagnostics/Logger.h"

namespace quillstead {

std::unique_ptr<MessagesAutomation> MessagesAutomation::create()
{
    return std::make_unique<UnavailableMessagesAutomation>();
}

bool UnavailableMessagesAutomation::probeSilently()
{
    qCInfo(Log::app, "MessagesAutomation::probeSilently: no Messages application here — not granted");
    return false;
}

std::optional<MessagesAutomation::ScriptError> UnavailableMessagesAutomation::runPermissionScript()
{
    // An error has to be returned here, because an empty optional is how callers recognise a
    // grant.
    return ScriptError{-1, unavailableText};
}

void UnavailableMessagesAutomation::launchHidden()
{
    qCInfo(Log::app, "MessagesAutomation::launchHidden: no Messages application here — nothing launched");
}

} // namespace quillstead
