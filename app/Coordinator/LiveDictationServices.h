#pragma once

#include "app/Coordinator/CoordinatorServices.h"

#include <QThreadPool>

namespace quillstead {

class Accessibility;
class FrontApplicationWatcher;
class SkillsBackendClient;

// Dictation with the desktop live: the inserter over AT-SPI and XTest, the watcher of the
// application in front, the skills client's clean-up and correction calls, and Slack mentions read
// from the contact memory on a worker thread.
class LiveDictationServices final : public DictationServices
{
public:
    // Each outlives this object.
    LiveDictationServices(TextInserter &inserter, Accessibility &accessibility, const FrontApplicationWatcher &front,
                          SkillsBackendClient &skills);

    // The class names under which the Slack desktop application shows, compared without case.
    static bool isSlack(const std::optional<QString> &appId);

    std::optional<QString> frontApplicationId() override;
    QCoro::Task<std::optional<TextInserter::SurroundingContext>> surroundingContext() override;
    QCoro::Task<bool> focusRefusesDictation() override;
    QCoro::Task<TextInsertOutcome> insert(QString text) override;
    void prepareInsertion() override { m_inserter.prepare(); }
    QCoro::Task<bool> replaceLastInsertion(QString previous, QString replacement) override;
    QCoro::Task<std::optional<TextInserter::FieldSnapshot>> snapshot() override;
    DictationFieldProbe probe(const TextInserter::FieldSnapshot &field) override;
    QCoro::Task<DictationCleanupOutcome> clean(DictationCleanupWire::Request request, CancellationToken token) override;
    QCoro::Task<void> postCorrection(QJsonObject body) override;
    QCoro::Task<std::pair<QString, int>> taggedForSlack(QString text) override;

private:
    TextInserter &m_inserter;
    Accessibility &m_accessibility;
    const FrontApplicationWatcher &m_front;
    SkillsBackendClient &m_skills;
    QThreadPool m_directoryReads; // the contact memory's query blocks
};

} // namespace quillstead
