#pragma once

// People's names in a Slack message turned into mentions: "@" and the display name for the reader,
// or Slack's "<@U…>" markup for posting. Offsets count user-perceived characters (grapheme
// clusters). Pure functions.

#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/SlackIds.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quillstead {

namespace SlackMentionPolicy {

enum class Policy {
    allNames,     // every known name may be tagged
    explicitOnly, // only names written after "@" or the word "at"
};

// A channel ("#general") or a Slack id allows every name; a person's name, or nothing, explicit ones only.
Policy forDestination(QStringView destination);

} // namespace SlackMentionPolicy

enum class SlackMentionStyle {
    readable, // "@" + display name
    markup,   // "<@" + user id + ">"
};

struct SlackMentionMatch
{
    QString matchedText; // the name as written, without "@": one word, or two joined by one space
    QString userId;
    std::optional<QString> handle;
    bool wasExplicit = false; // written after "@" or a cue word

    bool operator==(const SlackMentionMatch &) const = default;
};

namespace SlackMentionTagger {

inline constexpr int maximumMentions = 5;

struct Rewrite
{
    QString text;
    QList<SlackMentionMatch> matches;
};

struct CharacterRange
{
    qsizetype start = 0; // first character
    qsizetype end = 0;   // one past the last

    bool operator==(const CharacterRange &) const = default;
};

Rewrite rewrite(const QString &text, const QList<SlackDirectoryEntry> &directory,
                const std::optional<QString> &selfUserId, const std::optional<QString> &recipientUserId,
                SlackMentionStyle style, SlackMentionPolicy::Policy policy);

// Where a readable body shows mentions ("@" and a known name), in text order, for highlighting.
QList<CharacterRange> renderedMentionRanges(const QString &text, const QList<SlackDirectoryEntry> &directory);

} // namespace SlackMentionTagger
} // namespace quillstead
