/*
 * Supplies the built-in texts that suggest helpers and words the message that asks for one. Three
 * accessors each build their list in a function-local static and return a const reference to it,
 * so later calls hand back the same list. The chips and the catalogue pair a short wording with a
 * seed, a separate wording of the same request. Two small factories assemble the catalogue and
 * draw an id for each entry. helperBuildInstruction stands apart: it reads none of the lists and
 * takes any request string.
 */
#include "ui/HelperPlaceholders.h"

namespace quillstead::HelperPrompts {

namespace {

// Makes one catalogue entry from its wording and its seed. Each call draws a random id, so two
// entries with the same words still differ, and the id says nothing of an entry's position or
// content. Code that has to recognise an entry after a restart needs the text for that.
HelperCatExample example(const QString &text, const QString &seed)
{
    // The braces fill the struct in the order its members are declared. text and seed are both
    // QString, so exchanging them here or in the struct still compiles and puts each wording in
    // the other's place. The optional last member starts empty, and as the catalogue is const, it
    // stays empty there.
    return {QUuid::createUuid(), text, seed, std::nullopt};
}

// Wraps a finished list of examples into a category. count is free text and not a number: the
// catalogue passes phrases such as "drafts & docs" or "runs itself", so it can be neither parsed
// nor compared with the list. The number of examples is examples.size().
HelperCategory category(const QString &title, AgentTile tile, const QString &icon, const QString &count,
                        QList<HelperCatExample> examples)
{
    // The list arrives by value and is moved on, so the one made in the call ends up in the
    // category without a copy. The strings are copied, which is cheap because QString shares its
    // data until one copy is changed. title, icon and count are all QString and are matched by
    // position only, so an exchanged pair would compile.
    return {QUuid::createUuid(), title, tile, icon, count, std::move(examples)};
}

} // namespace

// Returns nine prompts as bare strings. Unlike chips and categories they carry no id and no seed,
// so a caller can tell them apart only by index or text. Code that cycles through them does best
// to take the length from size(): (8 + 1) % 9 leads from the last prompt back to the first, and a
// prompt added here then needs no change elsewhere.
const QStringList &rotating()
{
    // A local static is initialised when control first reaches it, and the language makes other
    // threads that arrive meanwhile wait until it is complete. QStringLiteral lays out the UTF-16
    // data at compile time, so filling the list converts no text at run time.
    static const QStringList prompts{
        QStringLiteral("Build a monthly fashion-trends deck with pieces to buy"),
        QStringLiteral("Run 5 A/B-tested Facebook ads a day, kill the losers, scale the winners"),
        QStringLiteral("Write and schedule our posts across X, Instagram, and Facebook"),
        QStringLiteral("Set me up on Apollo and cold-email 300 leads a day"),
        QStringLiteral("Keep my CRM updated after every call"),
        QStringLiteral("Send an invoice after every service meeting"),
        QStringLiteral("Summarize every contract before I sign and flag the risky clauses"),
        QStringLiteral("Brief me the moment a competitor ships something new"),
        QStringLiteral("Turn my meeting notes into follow-ups and send them"),
    };
    // The list lives until the program ends, so a caller may keep the reference. It is const
    // because all callers share it: one that wants to shuffle or filter the prompts takes a copy,
    // which leaves this list as it is.
    return prompts;
}

// Returns five chips, each with a short label and a longer seed: "Send my invoices" goes with
// "Send a polished invoice after every service meeting". Nothing derives one from the other, so a
// change of meaning has to be made in both. Several seeds resemble prompts in rotating(), but
// those are separate strings too, and an edit to one does not reach the other.
const QList<HelperExample> &examples()
{
    // Each entry lists id, label, dot and seed in the order of HelperExample. The one-argument
    // fromRgb reads 0xRRGGBB and ignores the alpha bits, so 0x2F6FE5 is red 47, green 111, blue
    // 229 and opaque although its top byte is zero. The first dot comes from CardHue::email()
    // instead of a constant: it is read once, while the list is built, and keeps that value for
    // the rest of the run.
    static const QList<HelperExample> chips{
        {QUuid::createUuid(), QStringLiteral("Build a trends deck"), CardHue::email(),
         QStringLiteral("Every month, scout the season's biggest fashion trends and build me a presentation with "
                        "specific pieces to buy")},
        {QUuid::createUuid(), QStringLiteral("Run my ad campaigns"), QColor::fromRgb(0x2F6FE5),
         QStringLiteral("Run a Facebook ad campaign — 5 new ads a day across demographics, A/B tested, killing the "
                        "worst performers and scaling the best")},
        {QUuid::createUuid(), QStringLiteral("Run our socials"), QColor::fromRgb(0x6E59C7),
         QStringLiteral("Write and schedule our posts across X, Instagram, and Facebook a few times a week")},
        {QUuid::createUuid(), QStringLiteral("Cold-email leads"), QColor::fromRgb(0x2E844A),
         QStringLiteral("Set me up on Apollo and cold-email 300 new leads a day")},
        {QUuid::createUuid(), QStringLiteral("Send my invoices"), QColor::fromRgb(0x8C7B4F),
         QStringLiteral("Send a polished invoice after every service meeting")},
    };
    // Every call returns the same objects, so an id taken from one call can be looked up in the
    // list that a later call returns.
    return chips;
}

// Returns eleven categories with 49 examples in all, in the order written below. A category holds
// between four and seven examples, so a layout cannot count on equal lengths. Tiles repeat:
// AgentTile::tasks and AgentTile::target each stand on three categories and AgentTile::doc on two.
// A category is therefore told apart by its id or title and not by its tile.
const QList<HelperCategory> &categories()
{
    // In each example the text may address the reader while the seed speaks for them: "Prioritize
    // your roadmap using structured analysis" has the seed "Prioritize my roadmap using structured
    // analysis." The seeds also end in a full stop, which the texts do not. Where both wordings
    // agree otherwise, the seed is still written out, because example() derives nothing. A new
    // entry needs both strings, with "your" turned into "my" in the seed.
    static const QList<HelperCategory> catalogue{
        category(
            QStringLiteral("Productivity & Communication"), AgentTile::doc, QStringLiteral("doc.text.fill"),
            QStringLiteral("drafts & docs"),
            {
                example(QStringLiteral("Draft, edit and polish emails, memos and proposals"),
                        QStringLiteral("Draft, edit and polish my emails, memos and proposals.")),
                example(QStringLiteral("Summarize reports — flagging risks, opportunities and recommendations"),
                        QStringLiteral("Summarize my reports, flagging risks, opportunities and recommendations.")),
                example(QStringLiteral("Generate meeting agendas, notes and action items"),
                        QStringLiteral("Generate agendas, notes and action items for my meetings.")),
                example(QStringLiteral("Write, proofread and rewrite content in any tone or style"),
                        QStringLiteral("Write, proofread and rewrite content in any tone or style I ask for.")),
            }),
        category(
            QStringLiteral("Operations & Automation"), AgentTile::tasks, QStringLiteral("gearshape.2.fill"),
            QStringLiteral("runs itself"),
            {
                example(QStringLiteral(
                            "Automate routine tasks — from invoice approvals and data entry to report generation"),
                        QStringLiteral(
                            "Automate routine tasks — from invoice approvals and data entry to report generation.")),
                example(QStringLiteral("Handle customer inquiries and support tickets around the clock"),
                        QStringLiteral("Handle customer inquiries and support tickets around the clock.")),
                example(QStringLiteral("Process, classify and route documents automatically"),
                        QStringLiteral("Process, classify and route my documents automatically.")),
                example(QStringLiteral("Integrate seamlessly with your existing tools and workflows"),
                        QStringLiteral("Integrate seamlessly with my existing tools and workflows.")),
            }),
        category(QStringLiteral("HR & People"), AgentTile::cos, QStringLiteral("person.2.fill"),
                 QStringLiteral("hiring & policy"),
                 {
                     example(QStringLiteral("Screen resumes and shortlist candidates against role criteria"),
                             QStringLiteral("Screen resumes and shortlist candidates against my role criteria.")),
                     example(QStringLiteral("Generate onboarding plans, training materials and policy docs"),
                             QStringLiteral("Generate onboarding plans, training materials and policy docs.")),
                     example(QStringLiteral("Draft and structure performance reviews consistently"),
                             QStringLiteral("Draft and structure performance reviews consistently.")),
                     example(QStringLiteral("Answer employee policy questions instantly, 24/7"),
                             QStringLiteral("Answer employee policy questions instantly, 24/7.")),
                 }),
        category(QStringLiteral("Finance & Budgeting"), AgentTile::tasks, QStringLiteral("dollarsign.circle.fill"),
                 QStringLiteral("books & budgets"),
                 {
                     example(QStringLiteral("Process invoices, reconcile expenses and flag discrepancies"),
                             QStringLiteral("Process invoices, reconcile expenses and flag discrepancies.")),
                     example(QStringLiteral("Analyze budget variances and surface cost-saving opportunities"),
                             QStringLiteral("Analyze my budget variances and surface cost-saving opportunities.")),
                     example(QStringLiteral("Build financial models and scenario plans on demand"),
                             QStringLiteral("Build financial models and scenario plans on demand.")),
                     example(QStringLiteral("Generate board-ready financial summaries and commentary"),
                             QStringLiteral("Generate board-ready financial summaries and commentary.")),
                 }),
        category(QStringLiteral("Product & Strategy"), AgentTile::target, QStringLiteral("lightbulb.fill"),
                 QStringLiteral("roadmap & ideas"),
                 {
                     example(QStringLiteral("Gather competitive intelligence on an ongoing basis"),
                             QStringLiteral("Gather competitive intelligence on an ongoing basis.")),
                     example(QStringLiteral("Generate new product and line extension ideas"),
                             QStringLiteral("Generate new product and line extension ideas.")),
                     example(QStringLiteral("Prioritize your roadmap using structured analysis"),
                             QStringLiteral("Prioritize my roadmap using structured analysis.")),
                     example(QStringLiteral("Write feature briefs, requirements docs and go-to-market options"),
                             QStringLiteral("Write feature briefs, requirements docs and go-to-market options.")),
                     example(QStringLiteral("Model scenarios — flagging advantages and disadvantages of each"),
                             QStringLiteral("Model scenarios, flagging advantages and disadvantages of each.")),
                 }),
        category(
            QStringLiteral("IT & Security"), AgentTile::flag, QStringLiteral("lock.shield.fill"),
            QStringLiteral("tickets & monitoring"),
            {
                example(QStringLiteral("Triage and route IT support tickets automatically"),
                        QStringLiteral("Triage and route IT support tickets automatically.")),
                example(QStringLiteral("Summarize incidents and generate post-mortem reports"),
                        QStringLiteral("Summarize incidents and generate post-mortem reports.")),
                example(QStringLiteral("Draft runbooks, technical documentation and standard operating procedures"),
                        QStringLiteral("Draft runbooks, technical documentation and standard operating procedures.")),
                example(
                    QStringLiteral("Maintain IT security through continuous monitoring and proactive threat detection"),
                    QStringLiteral(
                        "Maintain IT security through continuous monitoring and proactive threat detection.")),
                example(QStringLiteral("Support audit preparation and security policy compliance"),
                        QStringLiteral("Support audit preparation and security policy compliance.")),
            }),
        category(
            QStringLiteral("Research & Intelligence"), AgentTile::doc, QStringLiteral("magnifyingglass"),
            QStringLiteral("reads for you"),
            {
                example(QStringLiteral("Research any topic and deliver clear, structured summaries"),
                        QStringLiteral("Research any topic and deliver clear, structured summaries.")),
                example(QStringLiteral(
                            "Compare options, vendors or strategies with objective analysis and recommendations"),
                        QStringLiteral(
                            "Compare options, vendors or strategies with objective analysis and recommendations.")),
                example(QStringLiteral("Monitor trends and surface relevant industry insights"),
                        QStringLiteral("Monitor trends and surface relevant industry insights.")),
                example(QStringLiteral("Answer complex questions with cited, reliable responses"),
                        QStringLiteral("Answer complex questions with cited, reliable responses.")),
            }),
        category(
            QStringLiteral("Data & Decision Support"), AgentTile::target, QStringLiteral("chart.bar.fill"),
            QStringLiteral("reports & forecasts"),
            {
                example(
                    QStringLiteral(
                        "Analyze performance — flagging outperformers, lagging areas and delivering recommendations"),
                    QStringLiteral(
                        "Analyze performance, flagging outperformers, lagging areas and delivering recommendations.")),
                example(QStringLiteral("Build reports, forecasts and scenario models on demand"),
                        QStringLiteral("Build reports, forecasts and scenario models on demand.")),
                example(QStringLiteral("Translate findings into plain-language executive summaries"),
                        QStringLiteral("Translate findings into plain-language executive summaries.")),
                example(QStringLiteral("Flag anomalies, opportunities and risks proactively"),
                        QStringLiteral("Flag anomalies, opportunities and risks proactively.")),
            }),
        category(QStringLiteral("Legal & Compliance"), AgentTile::tasks, QStringLiteral("checkmark.seal.fill"),
                 QStringLiteral("contracts & policy"),
                 {
                     example(QStringLiteral("Review contracts and flag non-standard clauses and risk areas"),
                             QStringLiteral("Review contracts and flag non-standard clauses and risk areas.")),
                     example(QStringLiteral("Summarize regulatory updates and their operational impact"),
                             QStringLiteral("Summarize regulatory updates and their operational impact.")),
                     example(QStringLiteral("Draft policies, NDAs and standard agreements"),
                             QStringLiteral("Draft policies, NDAs and standard agreements.")),
                     example(QStringLiteral("Maintain audit trails and flag compliance gaps proactively"),
                             QStringLiteral("Maintain audit trails and flag compliance gaps proactively.")),
                 }),
        category(
            QStringLiteral("Sales, Revenue & Customer Success"), AgentTile::target,
            QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("pipeline & CRM"),
            {
                example(QStringLiteral("Keep CRM records clean, current and enriched automatically"),
                        QStringLiteral("Keep my CRM records clean, current and enriched automatically.")),
                example(QStringLiteral("Score and prioritize leads based on behavior and fit"),
                        QStringLiteral("Score and prioritize leads based on behavior and fit.")),
                example(QStringLiteral("Draft personalized outreach, proposals and follow-ups"),
                        QStringLiteral("Draft personalized outreach, proposals and follow-ups.")),
                example(QStringLiteral(
                            "Track pipeline activity, flag deals at risk of stalling and detect early churn signals"),
                        QStringLiteral(
                            "Track pipeline activity, flag deals at risk of stalling and detect early churn signals.")),
                example(QStringLiteral("Surface upsell and expansion opportunities from usage data"),
                        QStringLiteral("Surface upsell and expansion opportunities from usage data.")),
                example(QStringLiteral("Analyze customer sentiment across reviews, tickets and surveys"),
                        QStringLiteral("Analyze customer sentiment across reviews, tickets and surveys.")),
                example(
                    QStringLiteral("Prepare and deliver quarterly business reviews with insights and recommendations"),
                    QStringLiteral(
                        "Prepare and deliver quarterly business reviews with insights and recommendations.")),
            }),
        category(QStringLiteral("Marketing & Growth"), AgentTile::inbox, QStringLiteral("megaphone.fill"),
                 QStringLiteral("campaigns & social"),
                 {
                     example(QStringLiteral("Write marketing copy, campaign messaging and brand content"),
                             QStringLiteral("Write marketing copy, campaign messaging and brand content.")),
                     example(QStringLiteral("Create and schedule social media posts across desired platforms"),
                             QStringLiteral("Create and schedule social media posts across my desired platforms.")),
                     example(QStringLiteral("Draft, test and optimize paid advertising copy to maximize ROI"),
                             QStringLiteral("Draft, test and optimize paid advertising copy to maximize ROI.")),
                     example(QStringLiteral("Analyze campaign performance and recommend improvements"),
                             QStringLiteral("Analyze campaign performance and recommend improvements.")),
                 }),
    };
    // The examples are held inside the categories of this one static, so references to a category
    // or to one of its examples stay valid as long as the list does. A copied category keeps its
    // id and can still be matched with the original, and it shares the example list until one side
    // changes it.
    return catalogue;
}

// Accepts any request and does not judge its content. An empty request, or one of whitespace only,
// yields just the instruction with its two leading line breaks, so a caller that needs a real
// request has to test for that before the call.
QString helperBuildInstruction(const QString &request)
{
    // Trimming first makes the gap the same for every request: whatever line breaks it ended with,
    // exactly one blank line separates it from the instruction. "  Send my invoices \n" becomes
    // "Send my invoices", two line breaks and then the instruction. Whitespace inside the request
    // is kept. The compiler joins the adjacent literals into one string without adding anything
    // between them, so each piece but the last has to end with its own space, as "if it should "
    // does before "recur".
    return request.trimmed()
        + QStringLiteral(
               "\n\nSet this up as a reusable helper for me — a skill you can run again, on a schedule if it should "
               "recur or on demand if not. Before you build it, ask me whatever you still need (the schedule, the "
               "exact output, who or what it touches) instead of assuming. If it needs an app or service you're not "
               "connected to yet, tell me where to get the API key and wire up the connection first. Once you have "
               "enough, save it as a reusable helper and schedule it if it's recurring.");
}

} // namespace quillstead::HelperPrompts
