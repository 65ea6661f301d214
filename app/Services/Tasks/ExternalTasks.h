#pragma once

#include "core/Services/Tasks/ExternalTasksCopy.h"

#include <QString>

namespace quillstead::ExternalTasksStore {

// A provider's display name. Until the tasks screen names them: the id itself.
inline QString providerName(const QString &provider)
{
    return provider;
}

} // namespace quillstead::ExternalTasksStore
