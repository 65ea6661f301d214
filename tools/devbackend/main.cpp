#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

// Usage: quillstead-devbackend [--port N]. Prints the base URL on the first line of stdout.
int main(int argc, char **argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
            return 2;
        }
    }
    quillstead::devbackend::DevBackend backend;
    if (!backend.start(port)) {
        std::fprintf(stderr, "quillstead-devbackend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // A local run signs in as a user the server already counts as onboarded.
    quillstead::devbackend::setUsersOnboarded(backend, true);
    std::printf("%s\n", qPrintable(backend.baseUrl()));
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        ::pause();
    backend.stop();
    return 0;
}
