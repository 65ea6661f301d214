/*
 * Holds the texts and default schedules of the built-in automations as one constant list. The
 * first call of all() builds it, and later calls hand out the same list, so nothing here depends
 * on the user or on connected services. Each entry pairs what a person reads (title, summary,
 * icon, hue) with what a model is given (description, instructions and, for scheduled ones, a
 * prompt for the run). Changing an entry therefore can change behaviour as well as wording.
 */
#include "core/Actions/Skills/SuggestedAutomations.h"

namespace quillstead::SuggestedAutomations {

// Four entries come with a schedule and a prompt for it, and the other three pass std::nullopt for
// both. The schedules are five-field cron expressions: "0 9 * * 1-5" means 09:00 from Monday to
// Friday. Three of the scheduled prompts refer to their skill by its title in quotes, such as
// "Follow-up Engine", so a new title has to be carried into the prompt too. The same three ask for
// an exact no_output marker when there is nothing to report, while the scout's prompt asks for no
// output at all.
const QList<SuggestedAutomation> &all()
{
    // The constructor's arguments go by position: id, title, summary, icon, hue, description,
    // instructions, cron, cron prompt. Most are strings, so the compiler will not notice two that
    // are swapped. A long text is made of adjacent literals joined with nothing between them, so
    // the space at the end of a piece is what keeps two words apart. The time windows in the
    // prompts fit their schedules: a run at 18:00 that looks back 14 hours starts at 04:00 the
    // same day, and one at 07:00 that looks ahead 14 hours ends at 21:00.
    static const QList<SuggestedAutomation> automations{
        SuggestedAutomation{
            QStringLiteral("inbox-zero"), QStringLiteral("Daily Catchup"),
            QStringLiteral(
                "Sweeps Gmail, Slack, iMessage and more on a schedule, then drafts replies for you to send in "
                "minutes. Lands in the Catchup tab."),
            QStringLiteral("tray.full.fill"), 30,
            QStringLiteral(
                "Use to run the daily catchup briefing and draft replies across the user's connected channels."),
            QStringLiteral(
                "Each morning, sweep the user's connected channels (Gmail, Slack, iMessage, Outlook, Teams, Linear) "
                "for inbound messages they haven't responded to.\n\nFor each one worth a reply:\n- Draft the "
                "response in the user's voice — short, warm, no corporate filler.\n- Group by sender and channel so "
                "the user can move through them quickly.\n- Skip newsletters, transactional receipts, and FYI "
                "messages.\n- For asks with a deadline, include task_ask so the Tasks tab tracks it.\n\nOutput the "
                "drafts as a <catchup_drafts> JSON block per the Catchup contract — one draft per inbound that needs "
                "one. The Mac renders each into the Catchup tab as a card the user can edit + send."),
            std::nullopt, std::nullopt},
        SuggestedAutomation{
            QStringLiteral("follow-up-engine"), QStringLiteral("Follow-up Engine"),
            QStringLiteral(
                "An automated CRM. Tracks stalled threads, unmet promises, post-meeting obligations across every "
                "channel, and picks the right channel + moment to nudge."),
            QStringLiteral("arrow.uturn.forward.circle.fill"), 200,
            QStringLiteral("Use to detect stalled outbound threads and surface follow-ups the user owes other people."),
            QStringLiteral(
                "Scan the user's outbound threads on Gmail, Slack, Outlook, iMessage, and any connected note-taking "
                "tool for things they're waiting on or things they promised.\n\nFor each candidate, decide:\n- Is "
                "this actually worthy of a follow-up? Skip \"thanks, great chat\" tail-ends. Pursue threads with an "
                "open ask, a stated next step, or a missed deadline.\n- Has the person already replied on a "
                "different channel? If yes, suppress the nudge to avoid duplicates.\n- What's the next-best channel? "
                "Prefer where the conversation originated unless there's clear signal the contact is more responsive "
                "elsewhere.\n- What's the right tone? Match how the user previously addressed this "
                "person.\n\nOutput: a draft follow-up message in the chosen channel PLUS a suggested next review "
                "date if no response. Never just a one-time nudge — always include the review-date so the engine can "
                "loop back."),
            QStringLiteral("0 9 * * 1-5"),
            QStringLiteral(
                "Apply my \"Follow-up Engine\" skill now. Use gmail_search (and slack_search if connected) to find "
                "my OUTBOUND threads that are genuinely stalled — where I'm waiting on a reply, or I promised "
                "something and haven't delivered. Skip \"thanks, great chat\" tail-ends; suppress anything where the "
                "person already replied on another channel. For each thread that truly warrants a nudge, compose a "
                "short, warm follow-up EMAIL to that person.\n\nOUTPUT (strict): emit ONLY one "
                "<email_draft>...</email_draft> block per follow-up and NOTHING else — no preamble, no narration, no "
                "markdown, no <gmail> tags. Each block's contents must be a single valid JSON object: "
                "{\"to\":\"<email>\",\"display_name\":\"<their name>\",\"subject\":\"<subject — reuse the thread "
                "subject with a Re: prefix when replying>\",\"body\":\"<the full plain-text follow-up>\"}. If "
                "nothing genuinely needs a follow-up, output exactly <no_output/> and nothing else.")},
        SuggestedAutomation{
            QStringLiteral("thank-you-after-calls"), QStringLiteral("Auto Thank-You After Calls"),
            QStringLiteral(
                "Reads the meeting notes or transcript, drafts a context-specific thank-you with decisions, action "
                "items, owners, and next steps captured. Ready for approval within minutes of the call ending."),
            QStringLiteral("envelope.badge"), 100,
            QStringLiteral(
                "Use right after a call when the user has a meeting transcript or notes from Granola / Avoma / Otter "
                "/ Apple Notes available."),
            QStringLiteral(
                "When the user mentions a call just ended OR a meeting transcript/note lands in a connected source, "
                "draft a thank-you email to the other attendees.\n\nExtract from the transcript or notes:\n- "
                "Decisions made\n- Action items, with owners\n- Next steps and dates\n- Any explicit \"I'll send you "
                "X\" promises\n\nThe thank-you should:\n- Open with one specific moment from the call (not \"great "
                "chat\"). Tie it to something the other person said.\n- Cleanly restate decisions and action items "
                "so they have a record.\n- End with the user's specific next step + a target date.\n- Sound exactly "
                "like the user — match their tone from prior emails to this person.\n\nEmit as a <gmail> proposal "
                "with a clear task_ask if the user committed to deliver something. Wait for approval."),
            QStringLiteral("0 18 * * 1-5"),
            QStringLiteral(
                "Apply my \"Auto Thank-You After Calls\" skill now. Call list_calendar_events with time_min = 14 "
                "hours ago and time_max = the current moment (this window safely covers everything that happened "
                "today regardless of timezone). From the results, find meetings that have already ENDED and had at "
                "least one EXTERNAL attendee (someone outside my own email domain). For each, compose the thank-you "
                "the skill describes — use any available transcript/notes for decisions and action items, otherwise "
                "a concise context-aware note.\n\nOUTPUT (strict): emit ONLY one <email_draft>...</email_draft> "
                "block per thank-you and NOTHING else — no preamble, no narration, no markdown, no <gmail> tags. "
                "Each block's contents must be a single valid JSON object: {\"to\":\"<attendee "
                "email>\",\"display_name\":\"<their name>\",\"subject\":\"<subject line>\",\"body\":\"<the full "
                "plain-text email body>\"}. Example: "
                "<email_draft>{\"to\":\"renko@quillstead.example\",\"display_name\":\"Renko\",\"subject\":\"Thanks for "
                "today\",\"body\":\"Hi Renko,\\n\\n...\"}</email_draft>."
                " If there are NO qualifying meetings, output exactly <no_output/> and nothing else.")},
        SuggestedAutomation{
            QStringLiteral("meeting-brief"), QStringLiteral("Meeting Brief / Sales Prep"),
            QStringLiteral(
                "Auto-runs before customer or prospect meetings. Pulls CRM state, prior notes, slack mentions, "
                "recent emails, company news, likely objections — into a brief the user can scan in two minutes."),
            QStringLiteral("person.text.rectangle.fill"), 280,
            QStringLiteral("Use to assemble a pre-meeting brief before a calendar event with an external attendee."),
            QStringLiteral(
                "For an upcoming meeting with one or more external attendees, build a short brief.\n\nPull from "
                "connected sources:\n- Who's on the call: name, title, company, role on the account.\n- Latest CRM "
                "state if a CRM is connected.\n- Last 5 prior interactions across email, slack, and any notes "
                "app.\n- Recent company news (last 30 days) and product / funding / leadership signals.\n- Relevant "
                "LinkedIn / company-page updates if those tools are connected.\n\nDistill into a brief with this "
                "shape:\n- Two-sentence \"why this meeting matters now\"\n- Three bullets of context the user should "
                "walk in knowing\n- One concrete ask the user should make\n- One risk to watch for\n- Suggested "
                "3-bullet agenda\n\nKeep the default brief under 200 words. Offer to expand any section on request."),
            QStringLiteral("0 7 * * 1-5"),
            QStringLiteral(
                "Apply my \"Meeting Brief / Sales Prep\" skill now. Call list_calendar_events with time_min = the "
                "current moment and time_max = 14 hours from now (use a wide window like this so evening meetings "
                "are never dropped by a UTC end-of-day cutoff — do NOT cap time_max at 23:59 UTC). From the results, "
                "build a brief for each meeting that (a) has not started yet and (b) has at least one EXTERNAL "
                "attendee (someone outside my own email domain), pulling context from connected sources. A brief is "
                "for meetings I'm about to walk into, never ones that already happened. If no upcoming meeting in "
                "that window has an external attendee, output exactly <no_output/> and nothing else.")},
        SuggestedAutomation{
            QStringLiteral("document-summarizer"), QStringLiteral("Document Summarizer"),
            QStringLiteral(
                "Pasted text, URLs, files, transcripts, or natural-language references (\"summarize the pitch deck "
                "Talbot sent me\"). Resolves the source automatically and replies with an executive brief."),
            QStringLiteral("doc.text.magnifyingglass"), 340,
            QStringLiteral(
                "Use when the user asks to summarize a document, URL, file, transcript, or references one indirectly."),
            QStringLiteral(
                "Accept any of: pasted text, a URL, an attached file, a meeting transcript, or a natural-language "
                "reference to a document in a connected source (Gmail attachment, Drive doc, Slack file, Notion "
                "page). When the reference is indirect — \"summarize the pitch deck Talbot Greer sent me\", \"the Q3 "
                "board update in Drive\" — resolve the source first via the connected tool's search.\n\nDefault "
                "format (Executive Brief):\n- One-sentence TL;DR in plain language: what is this, and what does it "
                "mean for the user?\n- 3–5 bullets — each one a complete thought (a decision, a number, a risk, an "
                "action). No background, no scene-setting.\n- Target length: 80–120 words.\n- Below the bullets, "
                "offer expandable sections on tap: Key Details, Open Questions, Action Items, Risks. Don't include "
                "them by default — the user expands on demand.\n\nAlternate format the user can request: \"Bullet "
                "Breakdown\" — every section of the doc compressed into bullets, no prose.\n\nLead with the "
                "conclusion. Executives scan first, read second."),
            std::nullopt, std::nullopt},
        SuggestedAutomation{
            QStringLiteral("calendar-assistant"), QStringLiteral("Calendar Assistant"),
            QStringLiteral(
                "Reads your real availability and sends a clean inline booking link — the recipient picks a time in "
                "one click. Great for \"send them my availability for next week.\""),
            QStringLiteral("calendar.badge.clock"), 160,
            QStringLiteral(
                "Use when the user wants to share availability or book a meeting — directly (\"send Talbot a booking "
                "link\") or in reply to a scheduling email."),
            QStringLiteral(
                "When the user (or an inbound email) wants to schedule:\n- Compute the user's REAL open windows with "
                "compute_free_slots — never eyeball list_calendar_events, and never offer a time that isn't actually "
                "free.\n- Mint a booking link with create_booking_link scoped to those windows, then attach it via "
                "the <booking_token> field on the <gmail> reply so the recipient sees the inline time-chip picker "
                "(not a bare URL).\n- When replying to one person, the link pre-fills their name/email so booking is "
                "one tap.\n- Default meeting length to 30 min unless the user says otherwise; honor the user's "
                "working hours and timezone.\n- If no windows are open in the requested range, say so and propose "
                "the next range rather than inventing slots."),
            std::nullopt, std::nullopt},
        SuggestedAutomation{
            QStringLiteral("opportunity-scout"), QStringLiteral("Opportunity Scout"),
            QStringLiteral(
                "Once a day, reviews what you've been doing and proposes one new helper to take repetitive work "
                "off your plate — only when it finds something genuinely worth it."),
            QStringLiteral("lightbulb.max.fill"), 50,
            QStringLiteral(
                "Use to scan the user's recent activity once a day and suggest a single high-value automation they "
                "could save."),
            QStringLiteral(
                "Once a day, review the user's recent activity (recent chats, the kinds of tasks they delegated, "
                "repetitive asks, scheduled jobs they run) and look for ONE manual, repetitive, or annoying piece of "
                "work that a saved automation could take over.\n\nBar for surfacing: it must be specific and "
                "genuinely useful — a workflow you could describe in one or two sentences and that recurs. If "
                "nothing clears that bar, surface NOTHING (do not nag with a generic suggestion).\n\nWhen you do "
                "find one:\n- Describe the proposed automation in plain language: what it does, when it runs, what "
                "it touches.\n- Offer to save it as a skill (and a schedule if it's recurring) via save_skill_offer "
                "so the user can accept with one tap.\n- Keep it to a single best suggestion per day, not a list."),
            QStringLiteral("0 17 * * 1-5"),
            QStringLiteral(
                "Run the Opportunity Scout: review the user's recent activity and, ONLY if you find one genuinely "
                "useful repetitive workflow, describe it and offer to save it as a skill (and schedule if recurring) "
                "via save_skill_offer. If nothing clears the bar, output nothing.")},
    };
    // The reference stays valid until the program's static objects are destroyed, so callers may
    // keep it or pointers to its elements. The language makes the first initialisation happen once
    // even when several threads arrive together, and the list is const afterwards.
    return automations;
}

} // namespace quillstead::SuggestedAutomations
