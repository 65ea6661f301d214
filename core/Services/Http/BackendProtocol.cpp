#include "core/Services/Http/BackendProtocol.h"

namespace quillstead::BackendProtocol {

const QString modelName = QStringLiteral("openclaw");

} // namespace quillstead::BackendProtocol
