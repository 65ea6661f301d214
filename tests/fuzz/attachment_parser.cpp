// The files a reply carries as base64 attachment blocks, cut out of arbitrary reply text.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Transport/AssistantAttachmentParser.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const AssistantAttachmentParser::Result result = AssistantAttachmentParser::parse(text);
    if (result.cleanedBody.size() > text.size())
        fuzz::fail("the cleaned body is longer than the reply", text.left(500));
    for (const ParsedAssistantAttachment &attachment : result.attachments) {
        if (attachment.data.isEmpty())
            fuzz::fail("an attachment without data", text.left(500));
        // Base64 holds three bytes in four characters: the data cannot outgrow its text.
        if (attachment.data.size() > text.size())
            fuzz::fail("an attachment larger than its text", text.left(500));
    }
    return 0;
}
