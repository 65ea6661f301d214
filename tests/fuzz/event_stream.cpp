// The chat event-stream reader over arbitrary bodies cut at arbitrary places: the events must not
// depend on where the transport cut the body.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Transport/EventStreamReader.h"

#include <vector>

using namespace quillstead;

namespace {

// Collects what one pass of the reader produced. The same bytes are read twice, once in pieces and
// once whole, with the same clean-end flag, and the two event lists are compared before the place
// of the done event is checked.
struct Read
{
    std::vector<ChatStreamEvent> events;
    bool stopped = false;
};

Read read(const QList<QByteArrayView> &pieces, bool cleanEnd)
{
    Read r;
    EventStreamReader reader([&r](ChatStreamEvent event) { r.events.push_back(std::move(event)); });
    for (const QByteArrayView piece : pieces) {
        if (!reader.feed(piece)) {
            r.stopped = true;
            break;
        }
    }
    // Called even after feed has refused a piece, so the check for a closing done covers stopped
    // streams too.
    reader.finish(cleanEnd);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArrayView> pieces = fuzz::pieces(data, size);
    const bool cleanEnd = size > 0 && (data[0] & 1) == 0;
    const Read cut = read(pieces, cleanEnd);

    // Joined from the pieces, not taken from the raw input, so both passes see exactly the same
    // bytes.
    QByteArray whole;
    for (const QByteArrayView piece : pieces)
        whole.append(piece);
    const Read once = read({QByteArrayView(whole)}, cleanEnd);

    if (cut.events != once.events)
        fuzz::fail("the events depend on where the body is cut");
    if (cut.events.empty() || cut.events.back().kind != ChatStreamEvent::Kind::done)
        fuzz::fail("the stream does not end with exactly one done");
    for (size_t i = 0; i + 1 < cut.events.size(); ++i)
        if (cut.events[i].kind == ChatStreamEvent::Kind::done)
            fuzz::fail("a done before the last event");
    return 0;
}
