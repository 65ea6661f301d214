/*
 * Registers one GET route per static page, each answering 200 with HTML that is built once at
 * registration.
 */
#include "tools/devbackend/WebPagesRoutes.h"

#include "tools/devbackend/DevBackend.h"

#include <string>

namespace quillstead::devbackend {

namespace {

// Title and body go into the markup unescaped, so they must already be valid HTML text. The title
// is used twice, in the title element and in the heading.
std::string page(const std::string &title, const std::string &body)
{
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>" + title
        + " · Ondi</title></head>\n"
          "<body style=\"font-family: sans-serif; max-width: 640px; margin: 48px auto;\">\n<h1>"
        + title + "</h1>\n<p>" + body
        + "</p>\n<p><em>A stand-in page of the development backend.</em></p>\n</body></html>\n";
}

} // namespace

void registerWebPagesRoutes(DevBackend &backend)
{
    httplib::Server &server = backend.server();
    const struct
    {
        const char *path;
        std::string title;
        std::string body;
    } pages[] = {
        {"/help", "Ondi Help", "How to ask Ondi, hand work over and check on it."},
        {"/privacy", "Privacy Policy", "What Ondi keeps, for how long, and how to have it deleted."},
        {"/terms", "Terms of Service", "The terms under which Ondi is offered."},
    };
    for (const auto &entry : pages) {
        // The handler owns a copy of the finished page, because the pages array is gone once this
        // function returns.
        const std::string html = page(entry.title, entry.body);
        server.Get(entry.path, [html](const httplib::Request &, httplib::Response &response) {
            response.status = 200;
            response.set_content(html, "text/html; charset=utf-8");
        });
    }
}

} // namespace quillstead::devbackend
