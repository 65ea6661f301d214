#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Contacts/SlackMentionTagger.h"

#include <QDateTime>
#include <QLabel>

#include <memory>
#include <optional>

namespace quillstead {

class Clock;
struct SlackDirectoryEntry;

// Who the Slack body's mention lookup knows: every Slack member of the contact memory. Read off the
// GUI thread (the query blocks).
class SlackDirectorySource
{
public:
    virtual ~SlackDirectorySource() = default;
    virtual QList<SlackDirectoryEntry> entries(const QDateTime &now) = 0;

    // The contact memory's members of every team.
    static std::shared_ptr<SlackDirectorySource> contactMemory();
    // Nobody: messages show without highlights.
    static std::shared_ptr<SlackDirectorySource> empty();
};

// A Slack message waiting for approval: wrapped, selectable plain text whose recognised mentions are
// tinted once the directory lookup, started when the text is set, comes back.
class SlackApprovalBody : public QLabel
{
    Q_OBJECT
public:
    // #6BB5FF: the mention tint (its background at 16 %).
    static QColor tint();

    SlackApprovalBody(std::shared_ptr<SlackDirectorySource> directory, Clock &clock, QWidget *parent = nullptr);
    ~SlackApprovalBody() override;

    // Shows the text plain and looks its mentions up again; an earlier lookup's answer is dropped.
    void setMessage(const QString &text);
    const QString &message() const { return m_text; }
    const QList<SlackMentionTagger::CharacterRange> &spans() const { return m_spans; }
    // How many directory reads this body started (none for an empty text).
    int lookups() const { return m_lookups; }

    // The text as rich text with the ranges (in characters) tinted; ranges outside the text are
    // skipped. Everything else is escaped: the message is never read as markup.
    static QString attributed(const QString &text, const QList<SlackMentionTagger::CharacterRange> &spans);

Q_SIGNALS:
    void spansChanged();

private:
    void applySpans(QList<SlackMentionTagger::CharacterRange> spans);

    std::shared_ptr<SlackDirectorySource> m_directory;
    Clock &m_clock;
    QString m_text;
    QList<SlackMentionTagger::CharacterRange> m_spans;
    std::optional<CancellationSource> m_lookup;
    int m_lookups = 0;
};

} // namespace quillstead
