/*
 * Serves a fixed set of web pages and images that put a link preview client through its cases:
 * full metadata, a title alone, metadata placed very late, redirects, an error and an answer that
 * never completes. Registration only adds GET handlers to the backend's server; they capture
 * nothing and share no mutable state, so they can run at the same time. The markdown builder at
 * the end belongs with them because its text links to the article page.
 */
#include "tools/devbackend/DevPagesRoutes.h"

#include "tools/devbackend/DevBackend.h"

#include <chrono>
#include <thread>

namespace quillstead::devbackend {

namespace {

// 120 by 63 pixels of the accent colour.
const char pageImage[]
    = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x78\x00\x00\x00\x3f"
      "\x08\x02\x00\x00\x00\xa4\x5b\x9b\x51\x00\x00\x00\x6d\x49\x44\x41\x54\x78\xda\xed\xd0\x01\x09\x00"
      "\x00\x08\x03\xb0\x37\x32\x88\x85\x8d\x67\x0b\x41\x18\x2c\xc1\xd2\x35\x1c\x88\x02\xd1\xa2\x11\x2d"
      "\x5a\xb4\x05\xd1\xa2\x11\x2d\x5a\xb4\x05\xd1\xa2\x11\x2d\x5a\x34\xa2\x45\x23\x5a\xb4\x68\x44\x8b"
      "\x46\xb4\x68\xd1\x88\x16\x8d\x68\xd1\xa2\x11\x2d\x1a\xd1\xa2\x45\x23\x5a\x34\xa2\x45\x8b\x46\xb4"
      "\x68\x44\x8b\x16\x8d\x68\xd1\x88\x16\x2d\x1a\xd1\xa2\x11\x2d\x5a\x34\xa2\x45\x23\x5a\xb4\x68\x44"
      "\xbf\xb7\x10\xcc\x4e\x9e\x51\xcb\x1e\x82\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// 16 by 16 green pixels.
const char pageIcon[]
    = "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00\x00\x10"
      "\x08\x02\x00\x00\x00\x90\x91\x68\x36\x00\x00\x00\x16\x49\x44\x41\x54\x78\xda\x63\xd0\x6b\xf1\x22"
      "\x09\x31\x8c\x6a\x18\xd5\x30\x7c\x35\x00\x00\xdd\x9f\xfc\x01\x64\x78\xa9\x15\x00\x00\x00\x00\x49"
      "\x45\x4e\x44\xae\x42\x60\x82";

void replyHtml(httplib::Response &response, const std::string &html)
{
    response.status = 200;
    response.set_content(html, "text/html; charset=utf-8");
}

} // namespace

void registerDevPagesRoutes(DevBackend &backend)
{
    httplib::Server &server = backend.server();
    server.Get("/dev/pages/article", [](const httplib::Request &, httplib::Response &response) {
        // The title element and og:title carry different texts, so what a client shows tells which
        // one it read; the title also needs its entity decoded. The icon path is relative to the
        // page and resolves to /dev/pages/icon.png, while the image path starts at the host root.
        replyHtml(response,
                  "<!doctype html>\n<html><head>\n<meta charset=\"utf-8\">\n"
                  "<title>Stand-in article &amp; notes</title>\n"
                  "<meta property=\"og:title\" content=\"Quarterly plan, explained\">\n"
                  "<meta property=\"og:image\" content=\"/dev/pages/image.png\">\n"
                  "<link rel=\"icon\" href=\"icon.png\">\n"
                  "</head><body><h1>Quarterly plan</h1><p>A page for link previews.</p></body></html>\n");
    });
    server.Get("/dev/pages/plain", [](const httplib::Request &, httplib::Response &response) {
        replyHtml(response, "<html><head><title>Plain page</title></head><body>Nothing else.</body></html>");
    });
    server.Get("/dev/pages/huge", [](const httplib::Request &, httplib::Response &response) {
        std::string html = "<html><head><title>Huge page</title>\n<!--";
        // 600 * 1024 is 614,400 bytes of filler inside an HTML comment. The title comes before it
        // and og:title after it, so a client that stops reading earlier finds only the title.
        html.append(600 * 1024, 'x');
        html += "-->\n<meta property=\"og:title\" content=\"Past the limit\"></head><body></body></html>";
        replyHtml(response, html);
    });
    server.Get("/dev/pages/redirect", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("/dev/pages/article");
    });
    server.Get("/dev/pages/redirect-ftp", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("ftp://127.0.0.1/dev/pages/article");
    });
    server.Get("/dev/pages/missing", [](const httplib::Request &, httplib::Response &response) {
        response.status = 404;
        response.set_content("<html><head><title>Not found</title></head></html>", "text/html");
    });
    server.Get("/dev/pages/silent", [](const httplib::Request &, httplib::Response &response) {
        // A space keeps probing the connection: a write fails once the client has gone, which ends
        // the handler, so stopping the stand-in never waits for it. Bounded all the same.
        response.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink &sink) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < until) {
                // At one write per 200 ms, the 60 seconds allow about 300 spaces at most.
                // Returning false ends the answer without a final chunk, also when the time runs
                // out, so the client never gets a complete body.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (!sink.write(" ", 1))
                    return false;
            }
            return false;
        });
    });
    server.Get("/dev/pages/image.png", [](const httplib::Request &, httplib::Response &response) {
        // The explicit length is needed because the image data contains zero bytes, at which a C
        // string would end. One is taken off for the terminating null that the literal adds.
        response.set_content(pageImage, sizeof(pageImage) - 1, "image/png");
    });
    server.Get("/dev/pages/icon.png", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(pageIcon, sizeof(pageIcon) - 1, "image/png");
    });
}

QString markdownReply(const QString &lastUserMessage, const QString &baseUrl)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a message such as "50%2" would have its own %2 replaced by the base URL. The base URL
    // must come without a trailing slash, since the template adds one.
    return QStringLiteral("## Here is what I have\n\n"
                          "You said: %1\n\n"
                          "- **Heard** your message\n"
                          "- Checked `notes.md` for anything related\n"
                          "- Found one page worth reading\n\n"
                          "| Step | Status |\n"
                          "|:--|:-:|\n"
                          "| Read | done |\n"
                          "| Reply | done |\n\n"
                          "```\n"
                          "echo \"stand-in reply\"\n"
                          "```\n\n"
                          "More in [the quarterly plan](%2/dev/pages/article).")
        .arg(lastUserMessage, baseUrl);
}

} // namespace quillstead::devbackend
