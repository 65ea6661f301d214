// A finished or streaming reply as the model wrote it, perhaps echoing mail or web text, through
// every action-tag pass: the application's interceptor in both phases (an in-memory chat, the
// stand-in plugins), the sanitizer, the streaming scan, the visible body, the grammar, the attachment
// blocks, generated-file ids and the JSON tag builders.
#include "tests/fuzz/FuzzInput.h"

#include "core/Actions/ActionTags/ActionTagGrammar.h"
#include "core/Actions/ActionTags/EventsCardPass.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"
#include "core/Actions/ActionTags/TagProposalParser.h"
#include "core/Actions/ActionTags/ToolResultFileIDs.h"
#include "core/Chat/Transport/AssistantAttachmentParser.h"
#include "core/Chat/Transport/TurnBodyPolicy.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Coding/Utf16.h"
#include "tests/support/InterceptedReply.h"

#include <QJsonValue>

using namespace quillstead;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(fuzz::bytes(data, size));

    for (const auto phase : {ActionInterception::Phase::streaming, ActionInterception::Phase::finishedReply}) {
        const test::InterceptedReply run = test::intercepted(reply, phase);
        if (!reply.contains(u'<') && (run.result.rewrittenBody != reply || !run.chat.messages.isEmpty()))
            fuzz::fail("a reply without a tag came back changed", reply);
        for (const ChatMessage &message : run.chat.messages) {
            if (!message.payload || message.payload->isEmpty())
                fuzz::fail("a card without a payload", reply);
        }
    }
    TagProposalParser::containsClosingTrigger(reply);

    const QString finalized = MessageSanitizer::finalize(reply);
    if (finalized != finalized.trimmed() || finalized.contains(QChar(0x1E)) || finalized.contains(u"\n\n\n"))
        fuzz::fail("finalize left a boundary, a blank run or untrimmed text", reply);
    MessageSanitizer::shouldSuppressSilencedTurn(reply, finalized, false, false, false);
    MessageSanitizer::isSilencedServerBody(reply);

    if (StreamingTags::scan(reply, MessageStatus::sent).visibleBody != reply)
        fuzz::fail("a finished message was scanned", reply);
    const StreamingTags::Scan streaming = StreamingTags::scan(reply, MessageStatus::sending);
    if (streaming.calendarEventsCountHint && *streaming.calendarEventsCountHint <= 0)
        fuzz::fail("a count hint of zero", reply);

    const QStringList errors{QStringLiteral("_✗ failed_"), reply.left(40)};
    const QString visible = TurnBodyPolicy::visibleBody(reply, errors);
    if (!visible.contains(errors.first()))
        fuzz::fail("a failure line went missing from the visible body", reply);

    const ActionTagGrammar::OrphanCut cut = ActionTagGrammar::stripOrphanTagOpenings(reply);
    if (cut.text.size() > reply.size())
        fuzz::fail("the orphan cut made the text longer", reply);
    for (const ActionTagGrammar::Reading reading :
         {ActionTagGrammar::Reading::reply, ActionTagGrammar::Reading::streamingReply}) {
        qsizetype previousEnd = 0;
        for (const MarkdownRange &region : ActionTagGrammar::literalRegions(reply, reading)) {
            if (region.location < previousEnd || region.length <= 0 || region.end() > reply.size())
                fuzz::fail("code and quote regions unsorted, overlapping or outside the text", reply);
            previousEnd = region.end();
        }
    }

    // The same reply quoted whole, as a mail client quotes it: every tag in it is text.
    QString lines = Utf16::replacingLoneSurrogates(reply);
    lines.remove(QChar(0x1E));
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    const QString quoted = QStringLiteral("> ") + lines.replace(u'\n', QStringLiteral("\n> "));
    const test::InterceptedReply fromQuote = test::intercepted(quoted);
    if (fromQuote.result.rewrittenBody != quoted || !fromQuote.chat.messages.isEmpty() || fromQuote.result.usedSkill
        || !fromQuote.chat.suggestions.isEmpty() || !fromQuote.result.driveFiles.isEmpty())
        fuzz::fail("a pass acted on a quoted tag", reply);
    if (MessageSanitizer::finalize(quoted) != quoted.trimmed())
        fuzz::fail("the sanitizer changed quoted text", reply);
    if (StreamingTags::scan(quoted, MessageStatus::sending).visibleBody != quoted)
        fuzz::fail("the streaming scan hid quoted text", reply);
    ActionTagGrammar::parseFields(reply);
    ActionTagGrammar::parseTagAttributes(reply);
    ActionTagGrammar::parseAttribute(reply, QStringLiteral("range"));
    ActionTagGrammar::innerTagValue(reply, QStringLiteral("channel"));

    AssistantAttachmentParser::parse(reply);

    for (const QString &id : ToolResultFileIDs::extract(QJsonValue(reply))) {
        if (!AccountScope::isUsableSegment(id))
            fuzz::fail("a generated-file id that cannot be a file name", reply);
    }

    TagFields fields{{QStringLiteral("candidates_json"), reply}};
    TagProposalParser::proposeReplyPicker(fields);
    EventsCardPass::parseEventsJson(std::nullopt, reply);
    ToolCallRecord lookup;
    lookup.name = EventsCardPass::toolName;
    lookup.resultJson = reply.toUtf8();
    EventsCardPass::run(reply, {{EventsCardPass::toolName, lookup}});
    fields = ActionTagGrammar::parseFields(reply);
    TagProposalParser::draftFromDelegation(fields);
    TagProposalParser::proposeDrive(fields);
    TagProposalParser::proposeGmail(fields);
    TagProposalParser::proposeReminder(fields);
    return 0;
}
