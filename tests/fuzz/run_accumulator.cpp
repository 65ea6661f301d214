// A streamed reply split into agent runs, fed as arbitrary delta sequences (the first byte of the
// input picks the cut), with every view the chat shows read after each delta.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Transport/StreamRunAccumulator.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StreamRunAccumulator accumulator;
    QString all;
    for (const QByteArrayView piece : fuzz::pieces(data, size)) {
        const QString delta = QString::fromUtf8(piece);
        all += delta;
        accumulator.appendDelta(delta);
        (void)accumulator.finalBody();
        (void)accumulator.statusLine();
    }
    // Nothing fed is lost: the runs and the one still streaming are the text, cut at boundaries.
    const QString joined = (accumulator.completedSegments() + QStringList{accumulator.current()})
                               .join(StreamRunAccumulator::runBoundary);
    if (joined != all)
        fuzz::fail("the runs lose text that was fed", all.left(500));

    const QString interception = accumulator.interceptionText();
    (void)StreamRunAccumulator::persistedTail(interception);
    (void)StreamRunAccumulator::hasUnclosedTag(all);
    for (const QString &block : StreamRunAccumulator::tagBlocks(all))
        (void)StreamRunAccumulator::supersedeKey(block);
    (void)StreamRunAccumulator::dropBlocksDuplicatedIn(accumulator.current(), accumulator.completedSegments());
    return 0;
}
