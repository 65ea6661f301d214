#pragma once

namespace quillstead::devbackend {

class DevBackend;

// Small stand-in pages of the web application, which the About panel and the legal notice open:
// "/help", "/privacy" and "/terms".
void registerWebPagesRoutes(DevBackend &backend);

} // namespace quillstead::devbackend
