#pragma once

#include <QString>

namespace quillstead::devbackend {

class DevBackend;

// Stand-in web pages under "/dev/pages/" for link previews: "article" (a <title>, "og:title", a
// relative "og:image" and an icon), "plain" (a <title> only), "huge" (its "og:title" lies past
// 600 KB), "redirect" (302 to "article"), "redirect-ftp" (302 to an ftp address), "missing" (404),
// "silent" (its head, then a space every 200 ms and never an end, until the client goes),
// "image.png" and "icon.png".
void registerDevPagesRoutes(DevBackend &backend);

// The unscripted gateway answer: a short markdown reply with a heading, a list, bold text, inline
// code, a table, a fenced block and a link to the "article" page of the backend at `baseUrl`,
// holding "You said: " and the echo of the user's last message.
QString markdownReply(const QString &lastUserMessage, const QString &baseUrl);

} // namespace quillstead::devbackend
