#pragma once

#include <QString>

namespace quillstead::HelperPrompts {

// The text that asks the assistant to set a request up as a reusable helper. Until the helpers
// screen words it, the request goes as it is.
inline QString helperBuildInstruction(const QString &request)
{
    return request;
}

} // namespace quillstead::HelperPrompts
