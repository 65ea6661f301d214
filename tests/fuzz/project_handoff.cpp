// A finished reply as the model wrote it, searched for project hand-off tags: any text, no failure,
// and only whole tags leave it.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/ActionTags/ProjectHandoffTag.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(fuzz::bytes(data, size));
    const ProjectHandoffTag::Extracted extracted = ProjectHandoffTag::extract(reply);
    if (!reply.contains(QLatin1String("_handoff"), Qt::CaseInsensitive) && extracted.stripped != reply)
        fuzz::fail("a reply without a tag came back changed", reply);
    if (extracted.stripped.size() > reply.size())
        fuzz::fail("stripping made the reply longer", reply);
    if (extracted.stripped.size() == reply.size() && !extracted.ids.isEmpty())
        fuzz::fail("an id was found without removing its tag", reply);
    for (const QString &id : extracted.ids) {
        if (id.isEmpty() || id != id.trimmed() || id.contains(u'"'))
            fuzz::fail("an id is blank, untrimmed or holds a quote", reply);
    }
    return 0;
}
