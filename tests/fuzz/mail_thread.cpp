// The mail thread tool's answer: the thread, its messages and their rich bodies.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/Mail/MailThread.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace quillstead;

// Feeds the input as JSON to the thread decoder, then walks every message, paragraph and run of
// the result. Input that is no JSON object, or that the decoder refuses with DecodingError, ends
// the run quietly. Any other exception escapes and counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size).toByteArray());
    if (!document.isObject())
        return 0;
    MailThreadFetchResult result;
    try {
        result = MailThreadFetchResult::decode(document.object());
    } catch (const DecodingError &) {
        return 0;
    }
    // Only the counts are compared: a dropped or doubled message fails, while a different order
    // passes.
    if (result.messagesNewestFirst().size() != result.messages.size())
        fuzz::fail("the display order lost or added messages");
    for (const MailThreadMessage &message : result.messages) {
        (void)message.senderDisplayName();
        if (!message.bodyRich)
            continue;
        for (const auto &paragraph : *message.bodyRich) {
            for (const MailRichRun &run : paragraph) {
                const std::optional<QUrl> url = run.safeURL();
                // A run may yield no URL; the rule below binds only one that does, so a mailto
                // target or a user name before the host fails.
                if (!url)
                    continue;
                const QString scheme = url->scheme().toLower();
                if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url->host().isEmpty()
                    || !url->userName().isEmpty() || !url->password().isEmpty())
                    fuzz::fail("an unsafe link target passed", run.href.value_or(QString()));
                (void)run.linkTooltip();
            }
        }
    }
    (void)result.unavailableReason();
    return 0;
}
