/*
 * Checks the two steps that turn a streamed turn into the text a user sees. interceptionInput()
 * joins the runs of an accumulator into one text with boundaries; visibleBody() takes such a text
 * with the errors of failed actions, keeps the last run and adds the errors. Both are static and
 * driven by tables.
 */
#include "core/Chat/Transport/TurnBodyPolicy.h"

#include "core/Chat/Transport/StreamRunAccumulator.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QString RS = StreamRunAccumulator::runBoundary;

// Completed runs come first, then the current one. Markers turn into boundaries in the last run
// only; an earlier run keeps its marker as text.
TEST(TurnBodyPolicy, InterceptionInputJoinsEveryRunAndTurnsMarkersIntoBoundaries)
{
    struct Case
    {
        const char *name;
        QStringList deltas;
        QString expected;
    };
    // Channel and name are compared in lower case, so both blocks have the same key and only the
    // body tells them apart.
    const QString v1 = QStringLiteral("<delegation><channel>slack</channel><to>Ann</to><body>v1</body></delegation>");
    const QString v2 = QStringLiteral("<delegation><channel>Slack</channel><to>ann</to><body>v2</body></delegation>");
    // In the quoting row the newer block stands behind "> " and inside a code fence, so it does
    // not count as an action and v1 stays in the earlier run.
    const std::vector<Case> cases = {
        {"runs and a marker", {"A" + RS + "B<final>C"}, "A" + RS + "B" + RS + "C"},
        {"completed runs then the current one",
         {"r1" + RS, "r2" + RS + "x", "<final>y"},
         "r1" + RS + "r2" + RS + "x" + RS + "y"},
        {"every marker of the last run", {"a<final>b<final>c"}, "a" + RS + "b" + RS + "c"},
        {"markers of earlier runs stay", {"a<final>b" + RS + "c"}, "a<final>b" + RS + "c"},
        {"a block the last run supersedes leaves the earlier run",
         {"Sending " + v1 + RS + "Sent " + v2},
         "Sending " + RS + "Sent " + v2},
        {"a block the last run only quotes supersedes nothing",
         {"Sending " + v1 + RS + "Ann wrote:\n> " + v2 + "\n```\n" + v2 + "\n```"},
         "Sending " + v1 + RS + "Ann wrote:\n> " + v2 + "\n```\n" + v2 + "\n```"},
        {"nothing streamed", {}, ""},
    };
    for (const Case &c : cases) {
        StreamRunAccumulator runs;
        for (const QString &delta : c.deltas)
            runs.appendDelta(delta);
        EXPECT_EQ(TurnBodyPolicy::interceptionInput(runs), c.expected) << c.name;
    }
}

TEST(TurnBodyPolicy, VisibleBodyIsTheLastRunWithFailedActionsAppendedOnce)
{
    const QString failure = QStringLiteral("_✗ Calendar event failed: missing title, start, or end_");
    struct Case
    {
        const char *name;
        QString intercepted;
        QStringList errors;
        QString expected;
    };
    // An error is left out when it is blank or already found in the body built so far. "e1 and
    // more" is added because the body "e1" does not contain it, and the second "e1" is then left
    // out.
    const std::vector<Case> cases = {
        {"last run, blank and repeated errors", "a" + RS + "b", {"  ", failure, failure}, "b\n\n" + failure},
        {"empty tail takes the error alone", "a" + RS + " \n", {failure}, failure},
        {"errors are trimmed", "Done.", {"\n  x failed \n"}, "Done.\n\nx failed"},
        {"an error the body already says is left out",
         "Could not send: x failed, sorry",
         {"x failed"},
         "Could not send: x failed, sorry"},
        {"several errors in order", "ok", {"e1", "e2"}, "ok\n\ne1\n\ne2"},
        {"no errors", " only run \n", {}, "only run"},
        {"an error added earlier counts as said", "", {"e1", "e1 and more", "e1"}, "e1\n\ne1 and more"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TurnBodyPolicy::visibleBody(c.intercepted, c.errors), c.expected) << c.name;
}

} // namespace
