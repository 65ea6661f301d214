#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/ChatRoutes.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/DictationRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

// Usage: quillstead-devbackend [--port N] [--new-user] [--instance-statuses S1,S2,...] [--dictation-ending T]
// [--hold-replies-to P]. Prints the base URL on the first line of stdout. --new-user: the server has no
// onboarding of the user on record, so every onboarding screen shows, and no provider is connected but those
// the person connects; without it the user has every built-in provider connected. --instance-statuses: what
// the instance reads answer in turn (the last repeats), e.g. provisioning for a while before running.
// --dictation-ending: every dictation's clean-up ends with T (UTF-8). --hold-replies-to: a chat reply to a
// message starting with P stops halfway and stays open until the server stops; a line on stderr says when,
// so that a test can take the server away mid-reply.
// For a test driving the application from outside: "GET /__dev/requests" answers the requests answered
// so far as JSON [{method, path, query, body}]; a chat message starting "dev card: mail", "dev card:
// calendar" or "dev card: slack" is answered with a reply carrying that proposal card, and one starting
// "schedule a meeting" (what a person says, in any case) with the calendar card.
int main(int argc, char **argv)
{
    int port = 0;
    bool newUser = false;
    std::vector<std::string> statuses;
    QString dictationEnding;
    QString holdPrefix;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--new-user") == 0) {
            newUser = true;
        } else if (std::strcmp(argv[i], "--instance-statuses") == 0 && i + 1 < argc) {
            std::istringstream list(argv[++i]);
            for (std::string status; std::getline(list, status, ',');)
                if (!status.empty())
                    statuses.push_back(status);
        } else if (std::strcmp(argv[i], "--dictation-ending") == 0 && i + 1 < argc) {
            dictationEnding = QString::fromUtf8(argv[++i]);
        } else if (std::strcmp(argv[i], "--hold-replies-to") == 0 && i + 1 < argc) {
            holdPrefix = QString::fromUtf8(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--new-user] [--instance-statuses S1,S2,...] [--dictation-ending T] "
                         "[--hold-replies-to P]\n",
                         argv[0]);
            return 2;
        }
    }
    quillstead::devbackend::DevBackend backend;
    if (!backend.start(port)) {
        std::fprintf(stderr, "quillstead-devbackend: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // A local run signs in as a user the server already counts as onboarded, unless asked otherwise.
    quillstead::devbackend::setUsersOnboarded(backend, !newUser);
    if (newUser)
        quillstead::devbackend::startWithNothingConnected(backend);
    if (!statuses.empty())
        quillstead::devbackend::scriptInstanceStatuses(backend, statuses);
    quillstead::devbackend::endDictationsWith(backend, dictationEnding);
    quillstead::devbackend::holdRepliesTo(backend, holdPrefix);
    std::printf("%s\n", qPrintable(backend.baseUrl()));
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        ::pause();
    backend.stop();
    return 0;
}
