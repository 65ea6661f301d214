// The Gmail API's answers: the send-as list whose signature a mail carries, and the send answer
// whose id the card keeps.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Mail/GmailApi.h"

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    if (const std::optional<QString> signature = GmailApi::signatureFromSendAs(body)) {
        if (signature->isEmpty() || signature->trimmed() != *signature)
            fuzz::fail("a signature is blank or untrimmed", *signature);
    }
    (void)GmailApi::sentMessageId(body);
    return 0;
}
