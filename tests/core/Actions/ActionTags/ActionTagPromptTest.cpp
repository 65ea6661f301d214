/*
 * Checks the prompt text that teaches the action tags: a head with general rules, one fragment for
 * each tag, and the assembly that joins them. Assembled text still holds hotkey tokens, which
 * withHotkey replaces with a label, and systemPrompt equals that text with a default label.
 * Publishing stores a labelled text in ChatSystemPrompts, which is shared by the whole process, so
 * the last test puts the former text back.
 */
#include "core/Actions/ActionTags/ActionTagPrompt.h"
#include "core/Chat/Transport/ChatSystemPrompts.h"

#include <gtest/gtest.h>

using namespace quillstead;

// The pieces are searched literally, with their letter case, order and spacing. Turning "google |
// apple | microsoft" into "apple | google | microsoft" would fail, so a change of wording in a
// fragment needs the same change in its row.
TEST(ActionTagPrompt, TeachesEveryTagChildAndValue)
{
    struct Row
    {
        const char *tag;
        QStringList taught; // children as elements and the values the tag allows
    };
    const std::vector<Row> rows = {
        {"slack", {"<to>", "<body>", "<context>", "<task_ask>", "<task_due_iso>", "<@USER_ID>", "#channel"}},
        {"gmail",
         {"<to>", "<subject>", "<body>", "<cc>", "<from_account>", "<thread_id>", "<in_reply_to>", "<reply_preview>",
          "<booking_token>", "<context>", "<task_ask>", "<task_due_iso>", "mailto"}},
        {"gmail_modify",
         {"<action>", "archive", "mark_read", "mark_unread", "<message_ids>", "at most 50", "<thread_id>",
          "<summary>"}},
        {"linear_issue",
         {"<account_key>", "<account>", "<team_id>", "<team>", "<title>", "<description>", "<priority>",
          "0 none, 1 urgent, 2 high, 3 medium, 4 low", "<priority_label>", "<assignee_id>", "<assignee>", "draft_tag"}},
        {"browser_handoff", {"<handoff_id>", "<site>", "<reason>"}},
        {"browser_approval", {"<site>", "<label>", "<total>", "<screenshot_file_id>", "5 minutes"}},
        {"vault_request", {"<site>", "<reason>", "<suggested_username>"}},
        {"calendar",
         {"<title>", "<attendees>", "<start>", "<end>", "<description>", "<context>", "<account>",
          "google | apple | microsoft", "<from_account>", "<events_card range=", "ISO 8601 with offset"}},
        {"drive",
         {"save | update | rename | move | delete | create_folder", "<name>", "<mime>", "<content_base64>", "25 MB",
          "<parent_id>", "<file_id>", "<new_name>", "<new_parent_id>", "<destination_folder_name>", "<from_account>",
          "<drive_file id=", "web_view_link=", "thumbnail_link=", "size_bytes=", "is_google_doc=", "true or false",
          "trash"}},
        {"remember",
         {"<contact>", "<key>", "preferred_channel | category | role | nickname", "<value>",
          "\"always\", \"from now on\", \"remember that\""}},
        {"reminder", {"<when>", "<message>", "<channel>", "apple_reminders | push | calendar | imessage", "<cron>"}},
        {"cron",
         {"<name>", "<schedule>", "5-field cron", "<prompt>", "<timezone>", "IANA", "<job_id>", "default-catchup",
          "0 8 * * 1-5"}},
        {"connect_integration",
         {"<id>", "<name>", "<host>", "<auth_kind>", "header | query", "<auth_name>", "<auth_template>", "{secret}",
          "<get_key_url>", "<instructions>", "<capability>", "<allowed_paths>", "<objective>", "<provider>",
          "google | microsoft | slack | linear | attio"}},
        {"integration_write",
         {"<connection>", "<method>", "POST | PUT | PATCH | DELETE", "<path>", "<summary>", "<body>"}},
        {"approval",
         {"<title>", "<summary>", "<action_label>", "Send | Create | Update | Apply", "<items_json>", "label", "value",
          "subtitle"}},
    };
    // A fragment added without a row here fails at once, so new tags cannot go unchecked. The cast
    // turns the vector's unsigned size into Qt's signed one before they are compared.
    ASSERT_EQ(qsizetype(rows.size()), ActionTagPrompt::fragmentTags().size());
    for (const Row &row : rows) {
        const QString fragment = ActionTagPrompt::fragment(QString::fromUtf8(row.tag));
        // The closing bracket belongs to the check: without it, a fragment that starts with
        // <gmail_modify> would also pass for gmail.
        EXPECT_TRUE(fragment.startsWith(u'<' + QString::fromUtf8(row.tag) + u'>')) << row.tag;
        // Pieces such as "<events_card range=" stop before the value, which leaves the fragment
        // free to choose its example and quotes.
        for (const QString &piece : row.taught)
            EXPECT_TRUE(fragment.contains(piece)) << row.tag << ": " << piece.toStdString();
    }
}

// The head holds the rules that apply across tags, so its phrases are checked apart from the
// fragments. Each phrase is reported on its own, which shows the missing rule directly.
TEST(ActionTagPrompt, HeadRulesAndRouting)
{
    const QString head = ActionTagPrompt::head();
    for (const char *phrase : {"This computer executes each tag locally.",
                               "Emit the tag inline at the natural moment.",
                               "Only emit a tag when the user explicitly asks you to act.",
                               "One action per tag. Multiple tags allowed in one reply.",
                               "Do not wrap tags in code fences.",
                               "After the tags, briefly summarize what you did in plain language.",
                               "Inferring <context> for routing:",
                               "Picking the right tag:",
                               "REDRAFTS — every revision needs a FRESH tag:",
                               "Available actions:",
                               "HARD RULE — recipient verification:",
                               "search_contacts",
                               "<contact_id>",
                               "<handle>",
                               "<attached>",
                               "<attached_channel>",
                               "mail | slack | imessage | outlook | teams | linear | notion",
                               "slack | imessage | email | outlook | teams",
                               "work | personal | family | unknown",
                               "\"→ Drafted to X · channel\"",
                               "\"_→ Drafted to X · channel ↗_\"",
                               "\"Drafted to X · Slack ↗\"",
                               "<task>",
                               "<ask>",
                               "<due_iso>",
                               "<attachment filename=",
                               "mime=",
                               "attach_file",
                               "1 MB",
                               "scroll up",
                               "see the card above",
                               "use the earlier draft",
                               "<imessage> or <message>"})
        EXPECT_TRUE(head.contains(QString::fromUtf8(phrase))) << phrase;
    EXPECT_FALSE(head.contains(QLatin1String("QSX")));
    // The search respects letter case and ignores word limits: "Machine" in the head would fail
    // here, while "machine" would not.
    EXPECT_FALSE(head.contains(QLatin1String("Mac")));
    // The head ends in exactly one blank line, so a fragment can follow it directly. A third
    // newline would show up as a wider gap.
    EXPECT_TRUE(head.endsWith(QLatin1String("\n\n")));
    EXPECT_FALSE(head.endsWith(QLatin1String("\n\n\n")));
}

// Joins the fragments in the order of fragmentTags, then follows the hotkey token from the
// assembled text into labelled texts.
TEST(ActionTagPrompt, AssemblyAndHotkey)
{
    QStringList parts;
    for (const QString &tag : ActionTagPrompt::fragmentTags())
        parts.append(ActionTagPrompt::fragment(tag));
    const QString assembled = ActionTagPrompt::assemble(parts);
    // The count covers the head and all fragments together. A further tag that mentions the hotkey
    // changes this number and the label counts below.
    EXPECT_EQ(assembled.count(ActionTagPrompt::promptToken), 3);
    for (const char *tag : {"calendar", "reminder", "cron"})
        EXPECT_TRUE(ActionTagPrompt::fragment(QString::fromUtf8(tag))
                        .contains(QLatin1String("click Approve in chat OR hold {{ASK_HOTKEY}} at the HUD")))
            << tag;
    // Asking for a name without a fragment gives empty text and no failure, so a caller can test
    // for emptiness.
    for (const char *tag : {"message", "imessage", "outlook", "teams"})
        EXPECT_TRUE(ActionTagPrompt::fragment(QString::fromUtf8(tag)).isEmpty()) << tag;
    // One blank line between the head and each fragment, none trailing.
    for (const QString &part : parts)
        EXPECT_TRUE(assembled.contains(QStringLiteral("\n\n") + part)) << part.left(20).toStdString();
    // Fragments must not begin or end with a newline: one trailing newline plus the two of the
    // separator would make three in a row.
    EXPECT_FALSE(assembled.contains(QLatin1String("\n\n\n")));
    EXPECT_TRUE(assembled.endsWith(parts.last()));

    const QString published = ActionTagPrompt::withHotkey(assembled, QStringLiteral("Right Alt"));
    EXPECT_FALSE(published.contains(ActionTagPrompt::promptToken));
    // Three labels for three tokens, and no token left, show that each one was replaced and that
    // the label occurs nowhere else.
    EXPECT_EQ(published.count(QStringLiteral("Right Alt")), 3);
    // A new label has to start from the assembled text. The one already labelled holds no tokens,
    // so a second replacement there would change nothing and keep Right Alt.
    const QString relabelled = ActionTagPrompt::withHotkey(assembled, QStringLiteral("F5"));
    EXPECT_FALSE(relabelled.contains(QStringLiteral("Right Alt")));
    // systemPrompt must match the same assembly with its fallback label, so it cannot drift from
    // what the fragments say.
    EXPECT_EQ(ActionTagPrompt::systemPrompt(),
              ActionTagPrompt::withHotkey(assembled, QStringLiteral("your Ondi hotkey")));
}

// Publishes twice in a row. If the second call worked on the stored text instead of the one with
// tokens, it would find nothing to replace, and F5 would occur 0 times instead of 3.
TEST(ActionTagPrompt, PublishingReplacesTheLabelEachTime)
{
    // Kept because the stored prompt outlives this test and others in the same process may read
    // it.
    const QString before = ChatSystemPrompts::actionTagPrompt();
    ActionTagPrompt::publish(QStringLiteral("Right Alt"));
    ActionTagPrompt::publish(QStringLiteral("F5"));
    const QString published = ChatSystemPrompts::actionTagPrompt();
    EXPECT_EQ(published.count(QStringLiteral("F5")), 3);
    EXPECT_FALSE(published.contains(QStringLiteral("Right Alt")));
    EXPECT_FALSE(published.contains(ActionTagPrompt::promptToken));
    // Failed EXPECT checks do not leave the function, so this line runs even when one of them
    // failed.
    ChatSystemPrompts::setActionTagPrompt(before);
}
