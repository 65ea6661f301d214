/*
 * Turns names in a message into Slack mentions, and finds readable mentions in a text for
 * `renderedMentionRanges`. Both first split the text into graphemes, and the mask, tokens,
 * replacements and ranges all hold indexes into that list, not UTF-16 offsets. `rewrite` expands
 * known markup if the style is readable, masks protected stretches, cuts the rest into tokens,
 * looks these up in an index built for the call, and applies the replacements together at the end.
 * The index points into the caller's directory, which must stay unchanged meanwhile.
 */
#include "core/Services/Contacts/SlackMentionTagger.h"

#include "core/Services/Coding/Graphemes.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace quillstead {

namespace SlackMentionPolicy {

// Decides whether names may be tagged without an "@" or a cue word. "#general" and " C012ABCDE "
// allow all names; "Mia", or the eight-character "C012ABCD", allows only explicit ones.
Policy forDestination(QStringView destination)
{
    qsizetype from = 0;
    qsizetype to = destination.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(destination[from]))
        ++from;
    while (to > from && blank(destination[to - 1]))
        --to;
    const QStringView trimmed = destination.sliced(from, to - from);
    // An empty view has no front character, so this must come before the test for "#".
    if (trimmed.isEmpty())
        return Policy::explicitOnly;
    if (trimmed.front() == QLatin1Char('#') || looksLikeSlackId(trimmed))
        return Policy::allNames;
    return Policy::explicitOnly;
}

} // namespace SlackMentionPolicy

namespace SlackMentionTagger {

namespace {

using Characters = QStringList;

// One string per grapheme, so a letter with a combining accent is a single element and no later
// index can split it. An element may hold several code units.
Characters charactersOf(const QString &text)
{
    const Graphemes graphemes(text);
    Characters result;
    result.reserve(graphemes.count());
    for (qsizetype i = 0; i < graphemes.count(); ++i)
        result.append(graphemes.mid(i, 1));
    return result;
}

char32_t firstCodePoint(const QString &character)
{
    if (character.isEmpty())
        return 0;
    // A surrogate pair is joined so that letters outside the basic plane are recognised. Combining
    // marks after the first code point play no part, and an empty string gives 0.
    if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isLetterOrNumber(const QString &character)
{
    return QChar::isLetterOrNumber(firstCodePoint(character));
}

// The four punctuation marks keep names such as "o'neil", "mary-ann" and "j.doe" in one token.
// `tokenize` later takes dots and hyphens off the end.
bool isWordCharacter(const QString &character)
{
    return isLetterOrNumber(character) || character == QLatin1String("'") || character == QLatin1String("-")
        || character == QLatin1String(".") || character == QLatin1String("_");
}

QString trimmedOfBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t')))
        ++from;
    while (to > from && (text[to - 1] == QLatin1Char(' ') || text[to - 1] == QLatin1Char('\t')))
        --to;
    return text.mid(from, to - from);
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Markup needs only the user id and so cannot fail. The readable form uses the display name, then
// the handle, and gives nothing when the entry has neither.
std::optional<QString> render(const SlackDirectoryEntry &entry, SlackMentionStyle style)
{
    if (style == SlackMentionStyle::markup)
        return QStringLiteral("<@") + entry.userId + QLatin1Char('>');
    const QString name = trimmedOfBlanks(entry.displayName);
    if (!name.isEmpty())
        return QLatin1Char('@') + name;
    if (present(entry.handle))
        return QLatin1Char('@') + *entry.handle;
    return std::nullopt;
}

QString joined(const Characters &characters, qsizetype from, qsizetype to)
{
    QString result;
    for (qsizetype i = from; i < to; ++i)
        result += characters[i];
    return result;
}

// Markup mentions of known members shown as readable ones.
QString expandIdMentions(const QString &text, const QList<SlackDirectoryEntry> &directory)
{
    if (!text.contains(QLatin1String("<@")))
        return text;
    QHash<QString, const SlackDirectoryEntry *> byId;
    // Ids are upper-cased here and at the lookup, so case does not matter. If an id occurs twice
    // in the directory, the later entry replaces the earlier one.
    for (const auto &entry : directory)
        byId.insert(entry.userId.toUpper(), &entry);

    const Characters characters = charactersOf(text);
    const qsizetype n = characters.size();
    QString result;
    qsizetype i = 0;
    while (i < n) {
        if (characters[i] == QLatin1String("<") && i + 2 < n && characters[i + 1] == QLatin1String("@")) {
            qsizetype close = i + 2;
            while (close < n && characters[close] != QLatin1String(">"))
                ++close;
            // Without a closing ">" the "<" is copied as an ordinary character and the scan goes
            // on right after it.
            if (close < n) {
                const QString inner = joined(characters, i + 2, close);
                // Markup may carry a label: "<@U012ABCDE|mia>" is looked up as "U012ABCDE". When
                // only bars stand inside, there are no pieces and the whole inner text is looked
                // up, which keeps `first()` off an empty list.
                const QStringList pieces = inner.split(QLatin1Char('|'), Qt::SkipEmptyParts);
                const QString id = pieces.isEmpty() ? inner : pieces.first();
                const auto found = byId.constFind(id.toUpper());
                const auto rendering = found != byId.constEnd() ? render(**found, SlackMentionStyle::readable)
                                                                 : std::nullopt;
                // A member who is unknown or has no readable name keeps the original markup,
                // brackets included.
                result += rendering ? *rendering : joined(characters, i, close + 1);
                i = close + 1;
                continue;
            }
        }
        result += characters[i];
        ++i;
    }
    return result;
}

// Code spans, e-mail-like runs and existing markup mentions: never part of a word.
QList<bool> maskedRanges(const Characters &characters)
{
    const qsizetype n = characters.size();
    QList<bool> masked(n, false);
    const auto protect = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k <= to; ++k)
            masked[k] = true;
    };
    // The bounds test lives here, so looking one or two characters ahead near the end of the text
    // is allowed and gives false.
    const auto isTick = [&](qsizetype k) { return k < n && characters[k] == QLatin1String("`"); };

    for (qsizetype i = 0; i < n;) {
        if (!isTick(i)) {
            ++i;
            continue;
        }
        // Three ticks need three to close, so the single tick inside "```a`b```" does not end the
        // span.
        const bool triple = isTick(i + 1) && isTick(i + 2);
        qsizetype closeEnd = -1;
        for (qsizetype j = triple ? i + 3 : i + 1; j < n; ++j) {
            if (triple ? (isTick(j) && isTick(j + 1) && isTick(j + 2)) : isTick(j)) {
                closeEnd = triple ? j + 2 : j;
                break;
            }
        }
        // A tick with no partner protects nothing by itself. Moving on by just one lets the second
        // tick of an unclosed triple be tried again as the start of a shorter span.
        if (closeEnd < 0) {
            ++i;
            continue;
        }
        protect(i, closeEnd);
        i = closeEnd + 1;
    }

    // An "@" counts as e-mail-like only directly after a word character, hence the start at 1. In
    // "to a.b@c now" characters 3 to 7 are protected, while "@mia" after a space stays open to
    // tagging.
    for (qsizetype i = 1; i < n;) {
        if (characters[i] != QLatin1String("@") || !isWordCharacter(characters[i - 1])) {
            ++i;
            continue;
        }
        qsizetype from = i - 1;
        while (from > 0 && isWordCharacter(characters[from - 1]))
            --from;
        qsizetype to = i;
        while (to + 1 < n && isWordCharacter(characters[to + 1]))
            ++to;
        protect(from, to);
        i = to + 1;
    }

    for (qsizetype i = 0; i + 1 < n;) {
        if (characters[i] != QLatin1String("<") || characters[i + 1] != QLatin1String("@")) {
            ++i;
            continue;
        }
        qsizetype close = i + 2;
        while (close < n && characters[close] != QLatin1String(">"))
            ++close;
        // If no ">" follows this opening, none follows a later one either, so the search can end.
        if (close >= n)
            break;
        // Keeps the id inside the markup from becoming a token that could be looked up and
        // replaced.
        protect(i, close);
        i = close + 1;
    }
    return masked;
}

struct Token
{
    QString text;
    qsizetype start = 0;
    qsizetype end = 0; // inclusive
};

QList<Token> tokenize(const Characters &characters, const QList<bool> &masked)
{
    QList<Token> tokens;
    const qsizetype n = characters.size();
    // A masked character ends a word just as a space does.
    const auto inWord = [&](qsizetype k) { return isWordCharacter(characters[k]) && !masked[k]; };
    for (qsizetype i = 0; i < n;) {
        if (!inWord(i)) {
            ++i;
            continue;
        }
        qsizetype after = i;
        while (after < n && inWord(after))
            ++after;
        qsizetype last = after - 1;
        // A dot or hyphen at the end is taken as punctuation: "mia." gives the token "mia" and the
        // dot stays in the text. At least one character is kept, so "..." yields ".".
        while (last > i && (characters[last] == QLatin1String(".") || characters[last] == QLatin1String("-")))
            --last;
        tokens.append({joined(characters, i, last + 1), i, last});
        // Continues after the trimmed punctuation too, so it does not start a token of its own.
        i = after;
    }
    return tokens;
}

// Entries by lower-cased key, each list in directory order without repeating a user id.
struct DirectoryIndex
{
    QHash<QString, QList<const SlackDirectoryEntry *>> singleWord;
    QHash<QString, QList<const SlackDirectoryEntry *>> multiWord;

    // Keys with a space go into `multiWord`, to be compared with pairs of tokens. Display name
    // "Mia Park", handle "mpark", given name "Mia" and family name "Park" give the single words
    // "mpark" and "mia" and the pair "mia park", which is added twice but listed once.
    explicit DirectoryIndex(const QList<SlackDirectoryEntry> &directory)
    {
        for (const auto &entry : directory) {
            if (present(entry.handle))
                add(entry.handle->toLower(), entry, singleWord);
            if (present(entry.givenName))
                add(entry.givenName->toLower(), entry, singleWord);
            const QString display = entry.displayName.toLower();
            if (!display.isEmpty())
                add(display, entry, display.contains(QLatin1Char(' ')) ? multiWord : singleWord);
            const QString given = entry.givenName.value_or(QString()).toLower();
            const QString family = entry.familyName.value_or(QString()).toLower();
            if (!given.isEmpty() && !family.isEmpty())
                add(given + QLatin1Char(' ') + family, entry, multiWord);
        }
    }

    static void add(const QString &key, const SlackDirectoryEntry &entry,
                    QHash<QString, QList<const SlackDirectoryEntry *>> &map)
    {
        auto &list = map[key];
        // An entry listed twice under one key would tie with itself in `best` and never be found.
        if (std::none_of(list.begin(), list.end(), [&](const auto *e) { return e->userId == entry.userId; }))
            list.append(&entry);
    }

    // The highest rank wins only when it is strictly above the next one.
    static const SlackDirectoryEntry *best(const QHash<QString, QList<const SlackDirectoryEntry *>> &map,
                                           const QString &key)
    {
        const auto found = map.constFind(key);
        if (found == map.constEnd() || found->isEmpty())
            return nullptr;
        QList<const SlackDirectoryEntry *> ranked = *found;
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto *a, const auto *b) { return a->rank > b->rank; });
        // Two people called "mia" with ranks 5 and 3 give the first; with 5 and 5 the name is
        // ambiguous and nobody is tagged.
        if (ranked.size() == 1 || ranked[0]->rank > ranked[1]->rank)
            return ranked[0];
        return nullptr;
    }
};

struct Replacement
{
    qsizetype start = 0;
    qsizetype end = 0; // inclusive
    QString text;
};

// The replacements must be in ascending order and must not overlap, since the text between them is
// copied from a cursor that only moves forward. `rewrite` ensures this by stepping past the tokens
// it has used.
QString apply(const QList<Replacement> &replacements, const Characters &characters)
{
    QString result;
    qsizetype cursor = 0;
    for (const auto &replacement : replacements) {
        result += joined(characters, cursor, replacement.start);
        result += replacement.text;
        cursor = replacement.end + 1;
    }
    result += joined(characters, cursor, characters.size());
    return result;
}

const QSet<QString> &reserved()
{
    static const QSet<QString> words{QStringLiteral("channel"), QStringLiteral("here"), QStringLiteral("everyone")};
    return words;
}

bool isGreeting(const QString &lowered)
{
    static const QSet<QString> words{QStringLiteral("hey"), QStringLiteral("hi"),   QStringLiteral("hello"),
                                     QStringLiteral("ok"),  QStringLiteral("okay"), QStringLiteral("yo")};
    return words.contains(lowered);
}

// "at-mention" can be compared as one word because the tokenizer keeps hyphens inside words.
bool isCue(const QString &lowered)
{
    return lowered == QLatin1String("at") || lowered == QLatin1String("at-mention")
        || lowered == QLatin1String("atmention");
}

} // namespace

Rewrite rewrite(const QString &text, const QList<SlackDirectoryEntry> &directory,
                const std::optional<QString> &selfUserId, const std::optional<QString> &recipientUserId,
                SlackMentionStyle style, SlackMentionPolicy::Policy policy)
{
    if (text.isEmpty() || directory.isEmpty())
        return {text, {}};
    // Markup expanded here becomes "@Name" and then goes through the matching below like typed
    // text. In markup style it stays as it is and is masked. From here on all positions refer to
    // `working`, which is also returned when nothing matches.
    const QString working = style == SlackMentionStyle::readable ? expandIdMentions(text, directory) : text;
    const Characters characters = charactersOf(working);
    const QList<Token> tokens = tokenize(characters, maskedRanges(characters));
    if (tokens.isEmpty())
        return {working, {}};

    const DirectoryIndex index(directory);
    QList<Replacement> replacements;
    QList<SlackMentionMatch> matches;
    // Names beyond the limit stay plain text. Each path through the body must advance `i`, or the
    // loop would not end.
    for (qsizetype i = 0; i < tokens.size() && matches.size() < maximumMentions;) {
        const Token &word = tokens[i];
        const bool explicitAt = word.start > 0 && characters[word.start - 1] == QLatin1String("@");
        // Slack's broadcast words stay untouched after an "@", even if a member has such a name.
        if (explicitAt && reserved().contains(word.text.toLower())) {
            ++i;
            continue;
        }
        // The cue word itself stays in the text: "ask at mia" becomes "ask at @Mia" in readable
        // style.
        const bool cue = explicitAt || (i > 0 && isCue(tokens[i - 1].text.toLower()));
        if (policy == SlackMentionPolicy::Policy::explicitOnly && !cue) {
            ++i;
            continue;
        }

        const SlackDirectoryEntry *entry = nullptr;
        qsizetype end = word.end;
        qsizetype consumed = 1;
        QString matched = word.text;
        // The pair is tried before the single word so that "mia park" is not cut down to "mia".
        // The two must be separated by exactly one space: with "mia" ending at 2, "park" has to
        // start at 4.
        if (i + 1 < tokens.size()) {
            const Token &next = tokens[i + 1];
            if (next.start == word.end + 2 && characters[word.end + 1] == QLatin1String(" ")) {
                const QString pair = word.text + QLatin1Char(' ') + next.text;
                if ((entry = DirectoryIndex::best(index.multiWord, pair.toLower()))) {
                    end = next.end;
                    consumed = 2;
                    matched = pair;
                }
            }
        }
        // Also reached when the pair was ambiguous, so the first word may still match alone.
        if (!entry)
            entry = DirectoryIndex::best(index.singleWord, word.text.toLower());
        if (!entry) {
            ++i;
            continue;
        }
        // Without a cue a bot is tagged only as the first word or right after an opening greeting,
        // as in "hey helper", and the sender and the recipient are left alone. An "@" or a cue
        // word lifts these limits.
        if (!cue) {
            const bool botAllowed = i == 0 || (i == 1 && isGreeting(tokens[0].text.toLower()));
            const bool isSelfOrRecipient = (selfUserId && entry->userId == *selfUserId)
                || (recipientUserId && entry->userId == *recipientUserId);
            if ((entry->isBot && !botAllowed) || isSelfOrRecipient) {
                // Skips both words of a matched pair, so its second word is not looked up on its
                // own afterwards.
                i += consumed;
                continue;
            }
        }
        const auto rendering = render(*entry, style);
        if (!rendering) {
            i += consumed;
            continue;
        }
        // The rendering brings its own "@" or markup, so a typed "@" is included in the replaced
        // stretch; otherwise "@mia" would become "@@Mia".
        replacements.append({explicitAt ? word.start - 1 : word.start, end, *rendering});
        matches.append({matched, entry->userId, entry->handle, cue});
        i += consumed;
    }
    if (replacements.isEmpty())
        return {working, {}};
    return {apply(replacements, characters), matches};
}

// The returned ranges exclude their end, unlike `Token` and `Replacement`: "hi @mia" gives 3 and
// 7. They are in text order and do not overlap.
QList<CharacterRange> renderedMentionRanges(const QString &text, const QList<SlackDirectoryEntry> &directory)
{
    if (text.isEmpty() || directory.isEmpty())
        return {};
    QStringList names;
    const auto addName = [&](const QString &name) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    for (const auto &entry : directory) {
        addName(trimmedOfBlanks(entry.displayName).toLower());
        if (present(entry.handle))
            addName(entry.handle->toLower());
    }
    if (names.isEmpty())
        return {};
    QList<Characters> nameCharacters;
    for (const QString &name : names)
        nameCharacters.append(charactersOf(name));
    // Longest names first, so "@mia park" is covered whole when both "mia" and "mia park" are
    // known.
    std::stable_sort(nameCharacters.begin(), nameCharacters.end(),
                     [](const Characters &a, const Characters &b) { return a.size() > b.size(); });

    const Characters characters = charactersOf(text);
    const qsizetype n = characters.size();
    QList<CharacterRange> ranges;
    for (qsizetype u = 0; u < n;) {
        if (characters[u] != QLatin1String("@")) {
            ++u;
            continue;
        }
        bool found = false;
        for (const Characters &name : nameCharacters) {
            const qsizetype length = name.size();
            // The last character of the name would stand at `u + length`, which must still lie
            // inside the text.
            if (u + length >= n)
                continue;
            bool equal = true;
            for (qsizetype k = 0; k < length && equal; ++k)
                equal = characters[u + 1 + k].toLower() == name[k];
            if (!equal)
                continue;
            // "mia" is refused in "@miami" but accepted in "@mia." and "@mia's", since only a
            // letter or number continues a name. After a refusal the shorter names are still
            // tried.
            if (u + 1 + length < n && isLetterOrNumber(characters[u + 1 + length]))
                continue;
            ranges.append({u, u + 1 + length});
            u += 1 + length;
            found = true;
            break;
        }
        if (!found)
            ++u;
    }
    return ranges;
}

} // namespace SlackMentionTagger
} // namespace quillstead
