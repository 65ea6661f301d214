/*
 * Connects dictation to the desktop, the skills client and the contact memory. Reading, inserting
 * and replacing text go straight to the text inserter, and clean-up and corrections to the skills
 * client. The class itself works out which application is in front, builds the probe for a field
 * from a snapshot, and tags Slack names. Tagging depends on the front application's id and reads
 * the directory on a worker thread, so the calling thread is not blocked.
 */
#include "app/Coordinator/LiveDictationServices.h"

#include "app/Services/Voice/DictationSettings.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Contacts/ContactMemory.h"
#include "core/Services/Contacts/SlackMentionTagger.h"
#include "platform/Accessibility/Accessibility.h"
#include "platform/Desktop/FrontApplication.h"

namespace quillstead {

namespace {

// A plain function, not a coroutine lambda: its parameters are copied into the coroutine's frame,
// while a lambda's captures would be lost if the lambda were destroyed during the wait.
QCoro::Task<std::optional<QString>> readFieldText(Accessibility *accessibility, AccessibleRef element)
{
    co_return co_await accessibility->text(element);
}

QCoro::Task<bool> fieldStillFocused(Accessibility *accessibility, AccessibleRef element)
{
    co_return co_await accessibility->isStillFocused(element);
}

} // namespace

LiveDictationServices::LiveDictationServices(TextInserter &inserter, Accessibility &accessibility,
                                             const FrontApplicationWatcher &front, SkillsBackendClient &skills)
    : m_inserter(inserter)
    , m_accessibility(accessibility)
    , m_front(front)
    , m_skills(skills)
{
    // With a single thread, directory reads queue up one behind another instead of running side by
    // side.
    m_directoryReads.setMaxThreadCount(1);
}

// A missing id counts as not Slack, so an unknown front application gets no tagging. The short
// name matches in any case: "slack" and "SLACK" both pass.
bool LiveDictationServices::isSlack(const std::optional<QString> &appId)
{
    return appId
        && (appId->compare(QStringLiteral("Slack"), Qt::CaseInsensitive) == 0
            || *appId == QStringLiteral("com.tinyspeck.slackmacgap"));
}

std::optional<QString> LiveDictationServices::frontApplicationId()
{
    const std::optional<FrontApplication> front = m_front.current();
    // No front application, this program itself in front and an empty class name all give the same
    // answer, so callers need to handle only one "unknown" case.
    if (!front || front->isOwnProcess || front->appClass.isEmpty())
        return std::nullopt;
    return front->appClass;
}

QCoro::Task<std::optional<TextInserter::SurroundingContext>> LiveDictationServices::surroundingContext()
{
    co_return co_await m_inserter.surroundingContext();
}

QCoro::Task<bool> LiveDictationServices::focusRefusesDictation()
{
    co_return co_await m_inserter.focusRefusesDictation();
}

// The text is taken by value, so the coroutine owns it and the caller's string may go away while
// the insertion is waiting.
QCoro::Task<TextInsertOutcome> LiveDictationServices::insert(QString text)
{
    co_return co_await m_inserter.insert(std::move(text));
}

QCoro::Task<bool> LiveDictationServices::replaceLastInsertion(QString previous, QString replacement)
{
    co_return co_await m_inserter.replaceLastInsertion(std::move(previous), std::move(replacement));
}

QCoro::Task<std::optional<TextInserter::FieldSnapshot>> LiveDictationServices::snapshot()
{
    co_return co_await m_inserter.snapshot();
}

DictationFieldProbe LiveDictationServices::probe(const TextInserter::FieldSnapshot &field)
{
    // The probe's functions copy the pointer and the element, not this or the snapshot, so the
    // snapshot may be dropped before they are called. The accessibility object must outlive them.
    Accessibility *accessibility = &m_accessibility;
    const AccessibleRef element = field.element;
    return {[accessibility, element] { return readFieldText(accessibility, element); },
            [accessibility, element] { return fieldStillFocused(accessibility, element); }};
}

QCoro::Task<DictationCleanupOutcome> LiveDictationServices::clean(DictationCleanupWire::Request request,
                                                                  CancellationToken token)
{
    co_return co_await m_skills.cleanDictationOutcome(std::move(request), std::move(token));
}

QCoro::Task<void> LiveDictationServices::postCorrection(QJsonObject body)
{
    co_await m_skills.postDictationCorrection(std::move(body));
}

QCoro::Task<std::pair<QString, int>> LiveDictationServices::taggedForSlack(QString text)
{
    // The setting is tested first, so with tagging off the front application is not even looked
    // up. The text then comes back unchanged with a count of 0.
    if (!DictationSettings::shared().slackAutoTag() || !isSlack(frontApplicationId()))
        co_return std::pair{text, 0};
    // Read before the switch to the worker, so time spent waiting in the queue does not shift the
    // moment the query uses.
    const QDateTime now = Clock::shared().now();
    std::function<QList<SlackDirectoryEntry>()> read
        = [now] { return ContactMemory::shared().slackDirectory(now, std::nullopt); };
    const QList<SlackDirectoryEntry> directory
        = co_await runOffThread<QList<SlackDirectoryEntry>>(m_directoryReads, std::move(read));
    if (directory.isEmpty())
        co_return std::pair{text, 0};
    // Typed into Slack's own composer: the readable "@Name" form, and only names the user marked.
    const SlackMentionTagger::Rewrite rewrite
        = SlackMentionTagger::rewrite(text, directory, std::nullopt, std::nullopt, SlackMentionStyle::readable,
                                      SlackMentionPolicy::Policy::explicitOnly);
    // The count is the number of matches in the rewrite: two tagged names give the new text and 2.
    co_return std::pair{rewrite.text, int(rewrite.matches.size())};
}

} // namespace quillstead
