#include "app/Services/Account/EmailFooterPolicy.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "core/Actions/Mail/MailComposition.h"
#include "core/Services/Config/Defaults.h"

namespace quillstead::EmailFooterPolicy {

QString footerLine()
{
    return MailComposition::footerLine();
}

bool isActive(const Defaults &defaults)
{
    if (!defaults.contains(UserSettingsKeys::emailFooterEnabled))
        return true;
    // A stored value that is no boolean reads as false, as the platform's reading of it does.
    return defaults.boolean(UserSettingsKeys::emailFooterEnabled).value_or(false);
}

bool isActive()
{
    return isActive(Defaults::shared());
}

QString appendPlain(const QString &body)
{
    return MailComposition::appendFooter(body);
}

} // namespace quillstead::EmailFooterPolicy
