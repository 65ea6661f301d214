/*
 * Builds the starter library once and answers queries on it. Suggested automations become the
 * first category, and each helper category becomes another whose example requests are turned into
 * skills, with ids made by the slug function and titles cut by the short-name function. The flat
 * list, the entry count and any other reader go through the same cached list, so they agree on
 * content and order.
 */
#include "ui/LibraryCatalog.h"

#include "core/Actions/Skills/SuggestedAutomations.h"
#include "core/Services/Coding/HorizontalSpace.h"
#include "ui/HelperPlaceholders.h"

namespace quillstead {

// In the initialisers `summary`, `tile` and `icon` mean the member outside the parentheses and the
// parameter inside. The strings are moved from, so code added to the body must read the members.
LibrarySkill::LibrarySkill(QString id, QString title, QString summary, QString description, QString instructions,
                           AgentTile tile, QString icon, std::optional<QString> defaultCron,
                           std::optional<QString> cronPrompt)
    : skillId(std::move(id))
    , skillTitle(std::move(title))
    , summary(std::move(summary))
    , skillDescription(std::move(description))
    , skillInstructions(std::move(instructions))
    , tile(tile)
    , icon(std::move(icon))
    , cron(std::move(defaultCron))
    , prompt(std::move(cronPrompt))
{
}

QString LibrarySkill::chiefOfStaffSeed() const
{
    const QString text = (skillDescription.isEmpty() ? summary : skillDescription).trimmed();
    // With no text the title stands alone, so no dash is left hanging.
    if (text.isEmpty())
        return skillTitle;
    return skillTitle + QStringLiteral(" — ") + text;
}

QString LibrarySkill::shownTitle() const
{
    // Trimmed as shortName trims its result, so a mere final full stop does not count as a cut:
    // "Plan my week" from "Plan my week." gets no ellipsis.
    const QString phrase = trimCharacters(summary, u" .,;—–").toString();
    if (skillTitle.size() < phrase.size() && phrase.startsWith(skillTitle))
        return skillTitle + u'\u2026';
    return skillTitle;
}

namespace Library {

namespace {

QString trimmedOfPunctuation(const QString &text)
{
    return trimCharacters(text, u" .,;—–").toString();
}

AgentTile recommendedTile(const QString &id)
{
    static const QList<std::pair<QString, AgentTile>> tiles{
        {QStringLiteral("inbox-zero"), AgentTile::inbox},
        {QStringLiteral("follow-up-engine"), AgentTile::flag},
        {QStringLiteral("thank-you-after-calls"), AgentTile::doc},
        {QStringLiteral("meeting-brief"), AgentTile::doc},
        {QStringLiteral("document-summarizer"), AgentTile::doc},
        {QStringLiteral("calendar-assistant"), AgentTile::cal},
        {QStringLiteral("opportunity-scout"), AgentTile::target},
    };
    for (const auto &[name, tile] : tiles) {
        if (name == id)
            return tile;
    }
    // An automation without an entry above still gets a tile.
    return AgentTile::cos;
}

LibraryCategory recommended()
{
    LibraryCategory category{QStringLiteral("recommended"),
                             QStringLiteral("Recommended"),
                             AgentTile::target,
                             QStringLiteral("sparkles"),
                             {}};
    for (const SuggestedAutomation &automation : SuggestedAutomations::all()) {
        category.skills.append(LibrarySkill(automation.id(), automation.title(), automation.summary,
                                            automation.description(), automation.instructions(),
                                            recommendedTile(automation.id()), automation.icon, automation.defaultCron(),
                                            automation.cronPrompt()));
    }
    return category;
}

LibraryCategory fromHelperCategory(const HelperCategory &helper)
{
    const QString categorySlug = slug(helper.title);
    LibraryCategory category{QStringLiteral("cat-") + categorySlug, helper.title, helper.tile, helper.icon, {}};
    for (qsizetype i = 0; i < helper.examples.size(); ++i) {
        const HelperCatExample &example = helper.examples[i];
        // The id holds the example's position, as in "lib-sales-crm-0", so reordering examples
        // changes ids. A slug has no percent sign, so the second arg cannot take part of it for a
        // placeholder. The absent cron makes these skills not repeatable.
        category.skills.append(LibrarySkill(QStringLiteral("lib-%1-%2").arg(categorySlug).arg(i),
                                            shortName(example.text), example.text, example.text, example.seed,
                                            helper.tile, helper.icon, std::nullopt, std::nullopt));
    }
    return category;
}

} // namespace

const QList<LibraryCategory> &categories()
{
    // Initialised on the first call; the reference stays valid afterwards, so callers need no
    // copy.
    static const QList<LibraryCategory> library = [] {
        QList<LibraryCategory> all{recommended()};
        for (const HelperCategory &helper : HelperPrompts::categories())
            all.append(fromHelperCategory(helper));
        return all;
    }();
    return library;
}

QList<LibrarySkill> allSkills()
{
    QList<LibrarySkill> skills;
    for (const LibraryCategory &category : categories())
        skills += category.skills;
    return skills;
}

int entryCount()
{
    // Sums the sizes rather than calling allSkills, which would copy every skill.
    int count = 0;
    for (const LibraryCategory &category : categories())
        count += int(category.skills.size());
    return count;
}

bool matches(const LibrarySkill &skill, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // The query is one substring, inner blanks included: "inbox zero" does not find "inbox-zero".
    // Instructions are not searched.
    return skill.skillTitle.toLower().contains(needle) || skill.summary.toLower().contains(needle)
        || skill.skillDescription.toLower().contains(needle);
}

QString slug(const QString &text)
{
    QString out;
    bool pendingHyphen = false;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber()) {
            // The hyphen waits for the next kept character, so none leads or trails: "Sales &
            // CRM!" gives "sales-crm".
            if (pendingHyphen && !out.isEmpty())
                out += u'-';
            pendingHyphen = false;
            out += c;
        } else {
            pendingHyphen = true;
        }
    }
    return out;
}

QString shortName(const QString &text)
{
    QString cut = text;
    // The order of separators decides, not their place in the text: a dash wins over an earlier
    // comma.
    for (const QString &separator :
         {QStringLiteral(" — "), QStringLiteral(" – "), QStringLiteral(", "), QStringLiteral(" and ")}) {
        const qsizetype at = text.indexOf(separator);
        if (at >= 0) {
            cut = text.left(at);
            break;
        }
    }
    QString name = trimmedOfPunctuation(cut);
    // "Draft replies, then send them to me" is cut to "Draft replies", 13 characters, so the first
    // five words replace it: "Draft replies, then send them".
    if (name.size() <= 13) {
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        name = trimmedOfPunctuation(words.mid(0, 5).join(u' '));
    }
    // Text of punctuation alone trims to nothing and is returned as it came.
    return name.isEmpty() ? text : name;
}

} // namespace Library

} // namespace quillstead
