// Every payload kind through the kind table: JSON text in, value, JSON out; and the documents that
// must not decode, with where they fail.

#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tests/core/Chat/Payloads/PayloadJsonSupport.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// One row of the round-trip table: a document, the kind to decode it as, and the document expected
// after encoding. Most rows leave the last one out, because the input should come back unchanged.
// A row needs it when decoding drops or changes something, such as null members, unknown keys, the
// older channel name "log", or defaults that are written out in full.
struct RoundTripCase
{
    // Also becomes the last part of the test's name. GoogleTest requires these names to be unique
    // within the table and made of letters, digits or underscores, and stops at start-up
    // otherwise.
    const char *name;
    // Handed to the decoder separately, because the documents do not say which kind they are.
    MessageKind kind;
    // Line breaks and indentation between members have no effect, since the comparison is made on
    // parsed objects.
    const char *in;
    // What encoding the decoded value writes; nullptr when it is the input itself.
    const char *out = nullptr;
};

// Lets GoogleTest print a parameter by its name instead of as the bytes of a struct full of
// pointers.
void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state of its own; it exists to tie the parameter type to the test body and the table.
class PayloadRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// Runs one row through decoding, encoding and decoding again, with two separate comparisons. The
// first sets the written document against the expected one and finds members that were lost, added
// or renamed. The second sets the two decoded values against each other and finds a document that
// looks right but does not read back as the same value. For the "log" draft, the first decoding
// reads "log", encoding writes "project", and the second decoding must turn "project" into the
// same channel.
TEST_P(PayloadRoundTrip, DecodesAndWritesTheExpectedDocument)
{
    const RoundTripCase &c = GetParam();
    // Declared outside the try block because the checks after it use the value.
    ChatPayload decoded;
    try {
        // The throwing form is used so that a failing row can report the decoder's message; the
        // optional form would only say that there is no value.
        decoded = ProposalPayloadKinds::decodeOrThrow(c.kind, QByteArray(c.in));
    } catch (const DecodingError &error) {
        // FAIL returns from the test, so the default-constructed payload is not checked as if it
        // had been decoded.
        FAIL() << c.name << ": " << error.message().toStdString();
    }
    // Works the kind out from the value alone. A table entry that decodes into the payload type of
    // another kind is caught here, before the documents are compared.
    EXPECT_EQ(ProposalPayloadKinds::kind(decoded), c.kind) << c.name;

    const std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(decoded);
    // Ends the test for a kind that cannot be encoded, since the optional is dereferenced below.
    ASSERT_TRUE(bytes.has_value()) << c.name;
    // Uses the separate output document when the row has one and the input otherwise. For
    // slackProposalRequiredOnly the input holds "threadTs":null and the expected output has no
    // such key, so comparing with the input would fail. jsonObject also reports text that does not
    // parse, so a typing mistake in a row shows up as such.
    const QJsonObject expected = jsonObject(c.out ? c.out : c.in);
    // Parsing the written bytes first makes key order, spacing and the spelling of numbers
    // irrelevant, so 10 and 10.0 compare as equal.
    const QJsonObject written = jsonObject(*bytes);
    // Both documents are printed in compact form on lines of their own, which makes a single
    // differing member easy to find in the long rows.
    EXPECT_EQ(written, expected) << c.name << "\n  wrote:    " << jsonText(written)
                                 << "\n  expected: " << jsonText(expected);

    // What was written reads back as the same value.
    const std::optional<ChatPayload> again = ProposalPayloadKinds::decode(c.kind, *bytes);
    // The second decoding reads the bytes just written and not the row's input. The ASSERT is
    // needed because the next check dereferences the result.
    ASSERT_TRUE(again.has_value()) << c.name;
    // For catchupDraftRequiredOnlyWritesItsDefaults the first decoding fills in the defaults,
    // while the second reads the same values from explicit members. Both must give equal payloads,
    // so a default that differs from its written form fails here.
    EXPECT_TRUE(*again == decoded) << c.name;
}

// Rows named full set many optional members; minimal ones omit them or set them to null, which
// reads as absent and is not written back. Values that look empty must survive: a size of 0, a
// pickedIndex of 0, an empty allowedPaths. Repeated event and message ids are kept, and so is text
// that is no date. Unknown keys are dropped from ordinary payloads, but contextGather and the
// messages inside a catch-up context write them back. A new payload kind needs its rows here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PayloadRoundTrip,
    ::testing::Values(
        // Delegation
        RoundTripCase{"draftFull", MessageKind::draft,
                      R"({"channel":"slack","recipient":"Ana","recipientHandle":"+15550100","body":"Hi",
                          "attachedLabel":"Notes","attachedChannel":"email","context":"work",
                          "taskMeta":{"ask":"reply by Friday","dueAt":86400.25},
                          "recipientUnverified":true,"placeholderUnfilled":false})"},
        RoundTripCase{"draftMinimalWithNullsUnknownKeysAndLegacyChannel", MessageKind::draft,
                      R"({"channel":"log","recipient":"Ana","body":"Hi","attachedChannel":null,"taskMeta":null,
                          "recipientHandle":null,"futureField":{"x":1}})",
                      R"({"channel":"project","recipient":"Ana","body":"Hi"})"},
        RoundTripCase{"delegationLink", MessageKind::delegationLink,
                      R"({"linkedThreadId":"T-1","channel":"imessage","recipient":"Bo","preview":"Hey Bo"})"},
        RoundTripCase{"sentAtWholeSeconds", MessageKind::sent,
                      R"({"channel":"email","recipient":"Cy","sentAt":86400})"},
        RoundTripCase{"sentAtBeforeReference", MessageKind::sent,
                      R"({"channel":"sms","recipient":"Cy","sentAt":-60.5})"},
        RoundTripCase{"externalReplyMinimal", MessageKind::externalReply,
                      R"({"channel":"slack","senderName":"Dee","externalTs":"1712345678.000100"})"},
        RoundTripCase{"externalReplyFull", MessageKind::externalReply,
                      R"({"channel":"teams","senderName":"Dee","senderHandle":"U123","externalTs":"42",
                          "sourceLink":"https://example.test/m/42"})"},
        // Tasks
        RoundTripCase{"taskResultMinimal", MessageKind::taskResult, R"({"title":"Report ready"})"},
        RoundTripCase{"taskResultFull", MessageKind::taskResult,
                      R"({"title":"Report ready","subtitle":"3 pages","artifactPath":"/reports/q1.pdf"})"},
        RoundTripCase{"personalTaskAskOnly", MessageKind::personalTask, R"({"ask":"x"})"},
        RoundTripCase{"personalTaskDates", MessageKind::personalTask,
                      R"({"ask":"file taxes","dueAt":10.5,"completedAt":-60})"},
        // Calendar
        RoundTripCase{"calendarProposalFull", MessageKind::calendarProposal,
                      R"({"title":"Sync","startIso":"2026-05-20T14:00:00-07:00","endIso":"2026-05-20T14:30:00-07:00",
                          "description":"Agenda","attendees":[{"email":"a@x.test","displayName":"A"},
                          {"email":"b@x.test","displayName":"B"}],"context":"work","status":"applied",
                          "errorMessage":"earlier failure","conferencingUrl":"https://meet.test/abc",
                          "account":"Apple","fromAccount":"me@x.test"})"},
        RoundTripCase{"calendarProposalMinimalKeepsNonDateText", MessageKind::calendarProposal,
                      R"({"title":"Sync","startIso":"whenever","endIso":"later","attendees":[],"status":"pending",
                          "description":null,"context":null,"errorMessage":null,"conferencingUrl":null,
                          "account":null,"fromAccount":null})",
                      R"({"title":"Sync","startIso":"whenever","endIso":"later","attendees":[],"status":"pending"})"},
        RoundTripCase{"calendarEventsViewEmpty", MessageKind::calendarEventsView, R"({"events":[]})"},
        RoundTripCase{"calendarEventsViewFullWithDuplicateIds", MessageKind::calendarEventsView,
                      R"({"rangeLabel":"tomorrow","events":[
                          {"id":"e1","calendarName":"Work","summary":"Offsite","startIso":"2026-05-20",
                           "endIso":"2026-05-21","allDay":true,"location":"HQ",
                           "attendees":[{"email":"a@x.test","responseStatus":"accepted"},{"email":"b@x.test"}],
                           "conferencingUrl":"https://meet.test/e1","descriptionSnippet":"Bring laptops",
                           "htmlLink":"https://calendar.test/e1"},
                          {"id":"e1","summary":"Offsite copy","startIso":"2026-05-20T09:00:00Z",
                           "endIso":"2026-05-20T10:00:00Z","allDay":false,"attendees":[]}]})"},
        // Scheduling
        RoundTripCase{
            "cronProposalFull", MessageKind::cronProposal,
            R"({"name":"Daily briefing","schedule":"0 8 * * 1-5","prompt":"Brief me","timezone":"Europe/London",
                          "status":"rejected","errorMessage":"e","jobId":"j1","targetJobId":"j0",
                          "isManagedDefault":true,"supersededBy":"M-2"})"},
        RoundTripCase{"cronProposalMinimal", MessageKind::cronProposal,
                      R"({"name":"n","schedule":"* * * * *","prompt":"p","timezone":"UTC","status":"pending",
                          "isManagedDefault":false,"jobId":null})",
                      R"({"name":"n","schedule":"* * * * *","prompt":"p","timezone":"UTC","status":"pending",
                          "isManagedDefault":false})"},
        RoundTripCase{"reminderUndatedKeepsChannelAsWritten", MessageKind::reminderProposal,
                      R"({"whenIso":"","message":"Buy milk","channel":"Push","status":"pending"})"},
        RoundTripCase{"reminderFailed", MessageKind::reminderProposal,
                      R"({"whenIso":"2026-05-26T18:00:00-07:00","message":"Call","channel":"push","status":"failed",
                          "errorMessage":"Notifications are off"})"},
        // Mail and Slack
        RoundTripCase{"emailProposalFull", MessageKind::emailProposal,
                      R"({"to":{"address":"ana@x.test","displayName":"Ana"},
                          "cc":[{"address":"bo@x.test","displayName":"Bo"}],"subject":"Lunch","body":"Pick a slot",
                          "threadId":"t1","inReplyToMessageId":"<m1@x.test>","context":"work","replyPreview":"Free?",
                          "bookingToken":"bk1","status":"applied","errorMessage":"old","sentMessageId":"s1",
                          "bookingViewSnapshot":{"event_title":"Lunch","event_description":"Chat",
                            "duration_min":30,"time_zone":"Europe/London","window_start":"2026-05-20T00:00:00Z",
                            "window_end":"2026-05-27T00:00:00Z",
                            "slots":[{"start":"2026-05-20T12:00:00Z","end":"2026-05-20T12:30:00Z"}]},
                          "signatureHtml":"<b>Me</b>","taskMeta":{"ask":"confirm","dueAt":10,"completedAt":20},
                          "fromAccountKey":"acc1","fromAccountEmail":"me@x.test","recipientUnverified":true,
                          "placeholderUnfilled":true})"},
        RoundTripCase{
            "emailProposalMinimalDropsNullsAndUnknownKeys", MessageKind::emailProposal,
            R"({"to":{"address":"","displayName":"Ana"},"cc":[],"subject":"s","body":"b","status":"pending",
                          "threadId":null,"bookingViewSnapshot":null,"taskMeta":null,"recipientUnverified":null,
                          "placeholderUnfilled":null,"priority":"high"})",
            R"({"to":{"address":"","displayName":"Ana"},"cc":[],"subject":"s","body":"b","status":"pending"})"},
        RoundTripCase{"emailBookingSnapshotWithoutDescription", MessageKind::emailProposal,
                      R"({"to":{"address":"a@x.test","displayName":"A"},"cc":[],"subject":"s","body":"b",
                          "status":"pending","bookingViewSnapshot":{"event_title":"T","duration_min":15,
                          "time_zone":"UTC","window_start":"a","window_end":"b","slots":[]}})"},
        RoundTripCase{"slackProposalRequiredOnly", MessageKind::slackProposal,
                      R"({"target":"#general","displayName":"general","body":"Shipping today","status":"pending",
                          "threadTs":null})",
                      R"({"target":"#general","displayName":"general","body":"Shipping today","status":"pending"})"},
        RoundTripCase{"slackProposalFull", MessageKind::slackProposal,
                      R"({"target":"U42","displayName":"Eve","body":"Done?","threadTs":"1712.01","context":"work",
                          "replyPreview":"Status?","status":"failed","errorMessage":"channel_not_found",
                          "taskMeta":{"ask":"answer"},"account":"T0"})"},
        RoundTripCase{"replyTargetPickerPending", MessageKind::replyTargetPicker,
                      R"({"candidates":[{"id":"c1","channel":"gmail","contactDisplay":"Ana","subjectOrPreview":"Lunch",
                          "lastMessageAtIso":"2026-05-20T12:00:00Z","threadRef":"t1","inReplyToMessageId":"<m1>"},
                          {"id":"c2","channel":"slack","contactDisplay":"#ops","subjectOrPreview":"deploy","threadRef":"C1"}],
                          "status":"pending"})"},
        RoundTripCase{"replyTargetPickerPickedFirst", MessageKind::replyTargetPicker,
                      R"({"candidates":[],"status":"picked","pickedIndex":0})"},
        // Catch-up
        RoundTripCase{"catchupDraftRequiredOnlyWritesItsDefaults", MessageKind::catchupDraft,
                      R"({"channel":"slack","sender":"X","inbound":"hi","draft":"hey"})",
                      R"({"channel":"slack","sender":"X","handle":"","time":"","group":"quick","tag_kind":"calm",
                          "tag_label":"Quick reply","inbound":"hi","inbound_meta":"","draft":"hey","tone":"Warm",
                          "alt":"","thread_ref":"","cold":false,"user_state":"pending","local":false})"},
        RoundTripCase{"catchupDraftFull", MessageKind::catchupDraft,
                      R"({"channel":"imessage","sender":"Mo","handle":"+1555","time":"9:41","group":"flagged",
                          "tag_kind":"warn","tag_label":"Needs you","inbound":"Dinner?","inbound_meta":"2 new",
                          "summary":" Mo asks about **dinner** ","quote":"Dinner?","draft":"Yes!\nSee you",
                          "tone":"Casual","alt":"Sure","thread_ref":"+1555",
                          "reply_target":{"sendable":true,"imessage_handle":"+1555","subject":"Re"},
                          "cold":true,"user_state":"sent","local":true,"local_last_at":1712345678.25,
                          "draft_parts":["Yes!","See you"],"sent_parts":1,"tone_exemplars":["ok!"],
                          "context":{"v":1,"messages":[{"id":"7","sender":"Mo","from_me":false,"text":"Hey",
                            "unrelated":true},{"sender":"","from_me":true,"text":"Hi"}],"count":1,
                            "before":"cursor","has_more":true},
                          "thread_replies":[{"sender":"Mo","from_me":false,"text":"also lunch?"}],
                          "draft_options":["Yes!\nSee you","No"],"selected_option":0,"default_alt":"Sure"})"},
        // Skills, Drive, integrations
        RoundTripCase{
            "saveSkillFreshOffer", MessageKind::saveSkillProposal,
            R"({"reason":"repeatable","sourceSessionId":"S1","anchorMessageId":"M9","name":"","description":"",
                          "instructions":"","triggers":[],"suggestionLoaded":false,"status":"pending"})"},
        RoundTripCase{"saveSkillAppliedEdit", MessageKind::saveSkillProposal,
                      R"({"reason":"r","sourceSessionId":"S1","name":"weekly-report","description":"Use when...",
                          "instructions":"Do it","triggers":["report","weekly"],"suggestionLoaded":true,
                          "status":"applied","savedSkillId":"sk2","targetSkillId":"sk2"})"},
        RoundTripCase{"driveSaveWithZeroSize", MessageKind::driveProposal,
                      R"({"action":"save","filename":"notes.txt","mimeType":"text/plain","sizeBytes":0,
                          "summary":"Save notes","contentBase64":"","destinationFolderId":"F1","status":"pending"})"},
        RoundTripCase{"driveCreateFolderApplied", MessageKind::driveProposal,
                      R"({"action":"create_folder","filename":"Trips","mimeType":"application/vnd.google-apps.folder",
                          "summary":"New folder","destinationFolderName":"My Drive","fileId":"F9","status":"applied",
                          "webViewLink":"https://drive.test/F9","fromAccount":"me@x.test"})"},
        RoundTripCase{"driveDeleteFailed", MessageKind::driveProposal,
                      R"({"action":"delete","filename":"old.txt","summary":"Trash it","fileId":"F1","status":"failed",
                          "errorMessage":"Reconnect Google"})"},
        RoundTripCase{"connectOfficial", MessageKind::connectIntegration,
                      R"({"connectionId":"google","name":"Google","host":"","authKind":"header","authName":"",
                          "authTemplate":"","objective":"sort my inbox","provider":"google","status":"pending"})"},
        RoundTripCase{"connectSelfBuiltWithEmptyPaths", MessageKind::connectIntegration,
                      R"({"connectionId":"acme","name":"Acme","host":"api.acme.test","authKind":"query",
                          "authName":"key","authTemplate":"{secret}","getKeyUrl":"https://acme.test/keys",
                          "instructions":"Copy it","capability":"Reads orders","allowedPaths":[],
                          "status":"failed","errorMessage":"bad key"})"},
        RoundTripCase{"integrationWriteWithBodyText", MessageKind::integrationWrite,
                      R"({"connection":"acme","connectionName":"Acme","method":"POST","path":"/v1/orders",
                          "summary":"Create an order","bodyJson":"{\"qty\":2,\"note\":\"a \\\"b\\\"\"}",
                          "status":"applied","responseStatus":204})"},
        // Plans' payloads
        RoundTripCase{"gmailModifyMessageForm", MessageKind::gmailModifyProposal,
                      R"({"action":"archive","messageIds":["m1","m1","m2"],"summary":"Archive 3 emails",
                          "status":"applied","modifiedCount":3})"},
        RoundTripCase{
            "gmailModifyThreadForm", MessageKind::gmailModifyProposal,
            R"({"action":"mark_unread","messageIds":[],"threadId":"t1","summary":"Mark conversation as unread",
                          "status":"pending"})"},
        RoundTripCase{"linearIssueMinimal", MessageKind::linearIssueProposal,
                      R"({"teamId":"0a1b2c3d","team":"0a1b2c3d","title":"Fix login","status":"pending"})"},
        RoundTripCase{"linearIssueFull", MessageKind::linearIssueProposal,
                      R"({"accountKey":"0123456789abcdef","account":"Acme","teamId":"0a1b2c3d","team":"Platform",
                          "title":"Fix login","description":"**Steps**","priority":2,"priorityLabel":"High",
                          "assigneeId":"deadbeef","assignee":"Ana","status":"applied","errorMessage":"e",
                          "issueIdentifier":"PLA-12","issueUrl":"https://linear.test/PLA-12"})"},
        RoundTripCase{"browserHandoff", MessageKind::browserHandoffProposal,
                      R"({"handoffId":"abcdefghijklmnop","site":"the site","reason":"A human check needs your hand.",
                          "status":"pending"})"},
        RoundTripCase{"browserApprovalWaitingForAdmin", MessageKind::browserApprovalProposal,
                      R"({"site":"shop.test","label":"Place order","total":"$12.00","screenshotFileId":"shot_1",
                          "status":"applied","approvalToken":"","adminApprovalId":"ap1",
                          "adminApprovalSince":1712345678.5,"adminDecision":"declined","errorMessage":"x"})"},
        RoundTripCase{"vaultRequestSiteAndStatusOnly", MessageKind::vaultRequestProposal,
                      R"({"site":"example.test","status":"pending","reason":null})",
                      R"({"site":"example.test","status":"pending"})"},
        RoundTripCase{"vaultRequestFull", MessageKind::vaultRequestProposal,
                      R"({"site":"www.example.test","reason":"Login wall","suggestedUsername":"me@x.test",
                          "status":"rejected","errorMessage":"no"})"},
        // Approvals and context gathering
        RoundTripCase{"approvalRequestMinimal", MessageKind::approvalRequest,
                      R"({"title":"Send these?","items":[{"id":"i1","title":"Mail Ana",
                          "fields":[{"label":"Body","value":"Hi","multiline":true,"editable":true}],
                          "decision":"pending"}],"status":"pending"})"},
        RoundTripCase{"approvalRequestFull", MessageKind::approvalRequest,
                      R"({"title":"Send these?","summary":"Two mails","actionLabel":"Send","items":[
                          {"id":"i1","title":"Mail Ana","subtitle":"ana@x.test","fields":[],"decision":"approved"},
                          {"id":"i2","title":"Mail Bo","fields":[],"decision":"skipped"}],
                          "status":"failed","errorMessage":"Could not send"})"},
        RoundTripCase{"contextGatherKeepsEveryMember", MessageKind::contextGather,
                      R"({"run_id":"run-1","facts":[1,"two",{"three":3}],"note":null})"}),
    [](const auto &info) { return std::string(info.param.name); });

// One row of the failure table: a document that must be refused, with the category of the error
// and the place it is reported for. Checking the place as well as the category stops a row from
// passing because something else in its document was wrong.
struct FailureCase
{
    // Serves as the test's name too, so the same rules hold as in the round-trip table: unique,
    // and without blanks or punctuation.
    const char *name;
    // The same defect can be an error for one kind and valid for another. The channel "imessage"
    // is fine in a delegation link but refused for a reply target candidate, so the kind is part
    // of what a row states.
    MessageKind kind;
    // Apart from the defect under test the document should be complete. With two defects the
    // reported error would depend on the order in which members are read.
    const char *json;
    // KeyNotFound stands for an absent member and ValueNotFound for null where a value is
    // required. TypeMismatch is the wrong JSON type, such as 1 for a flag. DataCorrupted is the
    // right type with a value that is not accepted, such as an unknown status or 1.5 for a whole
    // number of bytes. InvalidJson is text that does not parse at all.
    DecodingError::Kind error;
    // Dotted path of the failing value, from the root.
    const char *path;
};

// Keeps failure output readable by printing the row's name, as in the other table.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// A separate fixture type is needed because a parameterised suite has one parameter type, and
// these rows carry an error and a path instead of an output document.
class PayloadDecodingFailure : public ::testing::TestWithParam<FailureCase>
{
};

// Decodes the same document through both entry points: the throwing one, to check the error in
// detail, and the optional one, to check that it reports failure as well. A defect deep inside
// fails the payload as a whole. One attendee without a name, for instance, means no calendar
// proposal at all, not a proposal with one attendee fewer.
TEST_P(PayloadDecodingFailure, FailsTheWholeValueAndSaysWhere)
{
    const FailureCase &c = GetParam();
    // Only DecodingError is caught. An exception of another type leaves the test body and is
    // reported by GoogleTest as a failure, so a decoder that throws something else does not pass.
    try {
        // The result is not used, because returning at all already means that the row has failed.
        ProposalPayloadKinds::decodeOrThrow(c.kind, QByteArray(c.json));
        // Reached only when decoding succeeded. FAIL records the failure and returns, so the check
        // of the optional form below is skipped.
        FAIL() << c.name << ": decoded";
    } catch (const DecodingError &error) {
        // The message is added to the output because the category alone does not tell which member
        // was refused.
        EXPECT_EQ(error.kind(), c.error) << c.name << ": " << error.message().toStdString();
        // For an absent key the path names the object that lacks it, not the key: a cc entry
        // without displayName gives "cc[0]", and a key absent at the top level gives an empty
        // path. For a value that is present but wrong the path leads to the value itself, as in
        // "taskMeta.dueAt" or "allowedPaths[1]", with list positions counted from 0.
        EXPECT_EQ(error.codingPath(), QString::fromUtf8(c.path)) << c.name << ": " << error.message().toStdString();
    }
    // The optional form must turn the same failure into an empty result. An exception escaping
    // from it would fail the row too.
    EXPECT_FALSE(ProposalPayloadKinds::decode(c.kind, QByteArray(c.json)).has_value()) << c.name;
}

using K = DecodingError::Kind;

// Spelling is strict: all_day does not stand in for allDay, nor createFolder for create_folder,
// and "Log" is refused although "log" is accepted. Dates in sent and taskMeta are numbers, so ISO
// text is a type error there. Status words depend on the payload: "rejected" suits a proposal but
// not a reply target picker. The catch-up draft, lenient about optional members, still insists on
// its required ones. The last two rows cover text that is not JSON and a kind that has no payload.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PayloadDecodingFailure,
    ::testing::Values(
        FailureCase{"emailWithoutCc", MessageKind::emailProposal,
                    R"({"to":{"address":"a@x.test","displayName":"A"},"subject":"s","body":"b","status":"pending"})",
                    K::KeyNotFound, ""},
        FailureCase{"emailToAsBareString", MessageKind::emailProposal,
                    R"({"to":"a@x.test","cc":[],"subject":"s","body":"b","status":"pending"})", K::TypeMismatch, "to"},
        FailureCase{"emailUnknownStatus", MessageKind::emailProposal,
                    R"({"to":{"address":"a","displayName":"A"},"cc":[],"subject":"s","body":"b","status":"sent"})",
                    K::DataCorrupted, "status"},
        FailureCase{"emailCcEntryWithoutName", MessageKind::emailProposal,
                    R"({"to":{"address":"a","displayName":"A"},"cc":[{"address":"b"}],"subject":"s","body":"b",
                        "status":"pending"})",
                    K::KeyNotFound, "cc[0]"},
        FailureCase{"emailBookingSnapshotWithoutSlots", MessageKind::emailProposal,
                    R"({"to":{"address":"a","displayName":"A"},"cc":[],"subject":"s","body":"b","status":"pending",
                        "bookingViewSnapshot":{"event_title":"T","duration_min":15,"time_zone":"UTC",
                        "window_start":"a","window_end":"b"}})",
                    K::KeyNotFound, "bookingViewSnapshot"},
        FailureCase{"emailTaskMetaDueAtAsText", MessageKind::emailProposal,
                    R"({"to":{"address":"a","displayName":"A"},"cc":[],"subject":"s","body":"b","status":"pending",
                        "taskMeta":{"ask":"x","dueAt":"2026-05-20T00:00:00Z"}})",
                    K::TypeMismatch, "taskMeta.dueAt"},
        FailureCase{"slackWithoutDisplayName", MessageKind::slackProposal,
                    R"({"target":"#g","body":"b","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"slackBodyNull", MessageKind::slackProposal,
                    R"({"target":"#g","displayName":"g","body":null,"status":"pending"})", K::ValueNotFound, "body"},
        FailureCase{"draftUnknownAttachedChannel", MessageKind::draft,
                    R"({"channel":"slack","recipient":"A","body":"b","attachedChannel":"fax"})", K::DataCorrupted,
                    "attachedChannel"},
        FailureCase{"draftCapitalisedLegacyChannel", MessageKind::draft,
                    R"({"channel":"Log","recipient":"A","body":"b"})", K::DataCorrupted, "channel"},
        FailureCase{"sentAtAsIsoText", MessageKind::sent,
                    R"({"channel":"email","recipient":"A","sentAt":"2001-01-02T00:00:00Z"})", K::TypeMismatch,
                    "sentAt"},
        FailureCase{"linkWithoutPreview", MessageKind::delegationLink,
                    R"({"linkedThreadId":"T","channel":"email","recipient":"A"})", K::KeyNotFound, ""},
        FailureCase{"externalTsAsNumber", MessageKind::externalReply,
                    R"({"channel":"slack","senderName":"A","externalTs":1712.5})", K::TypeMismatch, "externalTs"},
        FailureCase{"calendarWithoutAttendees", MessageKind::calendarProposal,
                    R"({"title":"t","startIso":"a","endIso":"b","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"calendarAttendeesAsString", MessageKind::calendarProposal,
                    R"({"title":"t","startIso":"a","endIso":"b","attendees":"ana","status":"pending"})",
                    K::TypeMismatch, "attendees"},
        FailureCase{"calendarAttendeeWithoutName", MessageKind::calendarProposal,
                    R"({"title":"t","startIso":"a","endIso":"b","attendees":[{"email":"e"}],"status":"pending"})",
                    K::KeyNotFound, "attendees[0]"},
        FailureCase{"calendarWithoutStatus", MessageKind::calendarProposal,
                    R"({"title":"t","startIso":"a","endIso":"b","attendees":[]})", K::KeyNotFound, ""},
        FailureCase{"eventWithoutAllDay", MessageKind::calendarEventsView,
                    R"({"events":[{"id":"e","summary":"s","startIso":"a","endIso":"b","attendees":[]}]})",
                    K::KeyNotFound, "events[0]"},
        FailureCase{"eventAllDayAsNumber", MessageKind::calendarEventsView,
                    R"({"events":[{"id":"e","summary":"s","startIso":"a","endIso":"b","allDay":1,"attendees":[]}]})",
                    K::TypeMismatch, "events[0].allDay"},
        FailureCase{
            "eventSnakeCaseAllDay", MessageKind::calendarEventsView,
            R"({"events":[{"id":"e","summary":"s","startIso":"a","endIso":"b","all_day":true,"attendees":[]}]})",
            K::KeyNotFound, "events[0]"},
        FailureCase{"eventAttendeeWithoutEmail", MessageKind::calendarEventsView,
                    R"({"events":[{"id":"e","summary":"s","startIso":"a","endIso":"b","allDay":false,
                        "attendees":[{"responseStatus":"accepted"}]}]})",
                    K::KeyNotFound, "events[0].attendees[0]"},
        FailureCase{"cronWithoutIsManagedDefault", MessageKind::cronProposal,
                    R"({"name":"n","schedule":"s","prompt":"p","timezone":"UTC","status":"pending"})", K::KeyNotFound,
                    ""},
        FailureCase{"reminderWithoutWhen", MessageKind::reminderProposal,
                    R"({"message":"m","channel":"push","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"personalTaskWithoutAsk", MessageKind::personalTask, R"({"dueAt":10})", K::KeyNotFound, ""},
        FailureCase{"taskResultWithoutTitle", MessageKind::taskResult, R"({"subtitle":"s"})", K::KeyNotFound, ""},
        FailureCase{"approvalFieldWithoutMultiline", MessageKind::approvalRequest,
                    R"({"title":"t","items":[{"id":"i","title":"t","fields":[{"label":"l","value":"v",
                        "editable":true}],"decision":"pending"}],"status":"pending"})",
                    K::KeyNotFound, "items[0].fields[0]"},
        FailureCase{"approvalUnknownDecision", MessageKind::approvalRequest,
                    R"({"title":"t","items":[{"id":"i","title":"t","fields":[],"decision":"rejected"}],
                        "status":"pending"})",
                    K::DataCorrupted, "items[0].decision"},
        FailureCase{"pickerCapitalisedChannel", MessageKind::replyTargetPicker,
                    R"({"candidates":[{"id":"c","channel":"Gmail","contactDisplay":"A","subjectOrPreview":"s",
                        "threadRef":"t"}],"status":"pending"})",
                    K::DataCorrupted, "candidates[0].channel"},
        FailureCase{"pickerImessageChannel", MessageKind::replyTargetPicker,
                    R"({"candidates":[{"id":"c","channel":"imessage","contactDisplay":"A","subjectOrPreview":"s",
                        "threadRef":"t"}],"status":"pending"})",
                    K::DataCorrupted, "candidates[0].channel"},
        FailureCase{"pickerProposalStatus", MessageKind::replyTargetPicker, R"({"candidates":[],"status":"rejected"})",
                    K::DataCorrupted, "status"},
        FailureCase{"saveSkillWithoutSuggestionLoaded", MessageKind::saveSkillProposal,
                    R"({"reason":"r","sourceSessionId":"s","name":"","description":"","instructions":"",
                        "triggers":[],"status":"pending"})",
                    K::KeyNotFound, ""},
        FailureCase{"saveSkillWithoutTriggers", MessageKind::saveSkillProposal,
                    R"({"reason":"r","sourceSessionId":"s","name":"","description":"","instructions":"",
                        "suggestionLoaded":false,"status":"pending"})",
                    K::KeyNotFound, ""},
        FailureCase{"driveWithoutSummary", MessageKind::driveProposal,
                    R"({"action":"save","filename":"f","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"driveCaseNameAsAction", MessageKind::driveProposal,
                    R"({"action":"createFolder","filename":"f","summary":"s","status":"pending"})", K::DataCorrupted,
                    "action"},
        FailureCase{"driveFractionalSize", MessageKind::driveProposal,
                    R"({"action":"save","filename":"f","summary":"s","sizeBytes":1.5,"status":"pending"})",
                    K::DataCorrupted, "sizeBytes"},
        FailureCase{"connectWithoutAuthTemplate", MessageKind::connectIntegration,
                    R"({"connectionId":"google","name":"Google","host":"","authKind":"header","authName":"",
                        "provider":"google","status":"pending"})",
                    K::KeyNotFound, ""},
        FailureCase{"connectPathsNotStrings", MessageKind::connectIntegration,
                    R"({"connectionId":"a","name":"A","host":"h","authKind":"header","authName":"n",
                        "authTemplate":"t","allowedPaths":["/v1",2],"status":"pending"})",
                    K::TypeMismatch, "allowedPaths[1]"},
        FailureCase{"writeWithoutMethod", MessageKind::integrationWrite,
                    R"({"connection":"c","path":"/p","summary":"s","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"writeBodyAsObject", MessageKind::integrationWrite,
                    R"({"connection":"c","method":"POST","path":"/p","summary":"s","bodyJson":{"a":1},
                        "status":"pending"})",
                    K::TypeMismatch, "bodyJson"},
        FailureCase{"gmailModifyUnknownAction", MessageKind::gmailModifyProposal,
                    R"({"action":"delete","messageIds":["m"],"summary":"s","status":"pending"})", K::DataCorrupted,
                    "action"},
        FailureCase{"gmailModifyWithoutIds", MessageKind::gmailModifyProposal,
                    R"({"action":"archive","threadId":"t","summary":"s","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"linearWithoutTeamId", MessageKind::linearIssueProposal,
                    R"({"team":"T","title":"t","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"handoffWithoutId", MessageKind::browserHandoffProposal,
                    R"({"site":"s","reason":"r","status":"pending"})", K::KeyNotFound, ""},
        FailureCase{"approvalWithoutLabel", MessageKind::browserApprovalProposal, R"({"site":"s","status":"pending"})",
                    K::KeyNotFound, ""},
        FailureCase{"vaultWithoutStatus", MessageKind::vaultRequestProposal, R"({"site":"s"})", K::KeyNotFound, ""},
        FailureCase{"catchupWithoutDraft", MessageKind::catchupDraft,
                    R"({"channel":"slack","sender":"X","inbound":"hi"})", K::KeyNotFound, ""},
        FailureCase{"catchupChannelNotText", MessageKind::catchupDraft,
                    R"({"channel":3,"sender":"X","inbound":"hi","draft":"d"})", K::TypeMismatch, "channel"},
        FailureCase{"contextGatherNotAnObject", MessageKind::contextGather, R"([{"run_id":"r"}])", K::TypeMismatch, ""},
        FailureCase{"notJson", MessageKind::slackProposal, "{\"target\":", K::InvalidJson, ""},
        FailureCase{"textCarriesNoPayload", MessageKind::text, R"({})", K::DataCorrupted, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
