// The reply mirror's stored and synced state, its thread-team map and its keys: whatever decodes
// encodes and decodes to the same value, qualifying keys never adds entries, and timestamps compare
// without failing.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Appliers/SlackMirrorState.h"

using namespace quillstead;

// The same bytes are tried as a state map, as a team map and as a bare timestamp, and a refusal by
// one does not stop the others. Only what decodes is checked further, so most of the checks need
// an input that is already well formed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = fuzz::bytes(data, size).toByteArray();
    if (const std::optional<SlackMirrorStateMap> state = SlackMirrorCoding::decodeState(json)) {
        // Both sides are optionals, so an encoding that no longer decodes gives an empty one and
        // fails here too.
        if (SlackMirrorCoding::decodeState(SlackMirrorCoding::encodeState(*state)) != state)
            fuzz::fail("the state does not survive its own encoding");
        // The callback names a thread's first three characters as its team, so a thread "abcdef"
        // gives "abc". Keys that become equal may merge, so the map may shrink but not grow.
        const SlackMirrorStateMap qualified = SlackMirrorKeys::qualifyAll(
            *state, [](const QString &thread) { return std::optional<QString>(thread.left(3)); });
        if (qualified.size() > state->size())
            fuzz::fail("qualifying keys added entries");
        for (auto it = state->cbegin(); it != state->cend(); ++it) {
            if (const std::optional<SlackMirrorKeys::Parsed> parsed = SlackMirrorKeys::parse(it.key())) {
                // A team that is present but empty is exempt from building back; any other parsed
                // key must return exactly.
                if (SlackMirrorKeys::key(parsed->threadId, parsed->channelId, parsed->teamId) != it.key()
                    && !(parsed->teamId && parsed->teamId->isEmpty()))
                    fuzz::fail("a parsed key that does not build back", it.key());
            }
            SlackTimestamps::isNewer(it->lastHistoryTs, it->lastReplyTs);
        }
    }
    if (const std::optional<QMap<QString, QString>> teams = SlackMirrorCoding::decodeTeams(json)) {
        if (SlackMirrorCoding::decodeTeams(SlackMirrorCoding::encodeTeams(*teams)) != teams)
            fuzz::fail("the team map does not survive its own encoding");
    }
    const QString text = QString::fromUtf8(json);
    if (const std::optional<double> number = SlackTimestamps::number(text)) {
        // The order has to be strict: equal timestamps are not newer, checked here only for text
        // that reads as a number.
        if (SlackTimestamps::isNewer(text, text))
            fuzz::fail("a timestamp newer than itself", text);
    }
    return 0;
}
