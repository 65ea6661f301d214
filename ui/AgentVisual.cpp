/*
 * Picks a helper's tile and symbol through two separate keyword chains over one shared key. No
 * state is kept, so the order of the rows alone settles a key that holds several keywords.
 */
#include "ui/AgentVisual.h"

#include <initializer_list>

namespace quillstead {

namespace AgentVisual {

namespace {

QString keyOf(const QString &id, const QString &name)
{
    // The space stops a keyword forming across the join: "no" and "tes" would otherwise give
    // "note". Lower-casing matters because the search is case-sensitive.
    return (id + QLatin1Char(' ') + name).toLower();
}

bool containsAny(const QString &key, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (key.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

AgentTile tile(const QString &id, const QString &name)
{
    const QString key = keyOf(id, name);
    if (containsAny(key, {"inbox", "catchup", "email"}))
        return AgentTile::inbox;
    // Comes before the task row, so "task-reminder" gets the bell.
    if (containsAny(key, {"remind"}))
        return AgentTile::bell;
    if (containsAny(key, {"task"}))
        return AgentTile::tasks;
    if (containsAny(key, {"follow", "flag"}))
        return AgentTile::flag;
    if (containsAny(key, {"meeting", "brief", "thank", "note"}))
        return AgentTile::doc;
    // Keywords match inside longer words: "notebook" never reaches "book" here, as "note" above
    // takes it.
    if (containsAny(key, {"calendar", "avail", "book"}))
        return AgentTile::cal;
    if (containsAny(key, {"scout", "opportun", "lead"}))
        return AgentTile::target;
    if (containsAny(key, {"morning"}))
        return AgentTile::clock;
    return AgentTile::cos;
}

QString icon(const QString &id, const QString &name, const std::optional<QString> &fallback)
{
    const QString key = keyOf(id, name);
    if (containsAny(key, {"inbox", "catchup"}))
        return QStringLiteral("tray.full.fill");
    if (containsAny(key, {"remind"}))
        return QStringLiteral("bell.fill");
    if (containsAny(key, {"task"}))
        return QStringLiteral("checklist");
    if (containsAny(key, {"follow"}))
        return QStringLiteral("arrow.uturn.forward.circle.fill");
    if (containsAny(key, {"meeting", "brief"}))
        return QStringLiteral("doc.text.fill");
    // An "email brief" has already matched "brief" above and gets the document symbol, though its
    // tile is the inbox.
    if (containsAny(key, {"thank", "email"}))
        return QStringLiteral("envelope.fill");
    if (containsAny(key, {"calendar", "book", "avail"}))
        return QStringLiteral("calendar");
    if (containsAny(key, {"scout", "opportun"}))
        return QStringLiteral("target");
    // A fallback that is present but empty is returned as it is.
    return fallback.value_or(QStringLiteral("sparkles"));
}

} // namespace AgentVisual

} // namespace quillstead
