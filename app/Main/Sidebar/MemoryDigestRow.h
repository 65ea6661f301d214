#pragma once

#include "core/Services/Memory/ContextGather.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace quillstead {

class AppCoordinator;
class Clock;
class Defaults;
class GlyphButton;
class LearnedMemoryDigest;

struct MemoryDigestRowDependencies
{
    Defaults *defaults = nullptr;                      // Defaults::shared()
    Clock *clock = nullptr;                            // Clock::shared()
    ContextGatherAnalytics::Capture capture;           // the shared analytics
    std::function<std::optional<QString>()> accountId; // AccountScope::currentId
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The weekly notice of what the assistant learned, above the account row: shown while the digest
// holds new things and the user has not hidden it this ISO week (markers per account in the
// defaults); "memory_digest_shown" goes once per week and account. Opening asks for the settings
// sheet at the memory tab from the digest; every activation of the application asks the digest to
// refresh (it fetches at most every six hours).
class MemoryDigestRow final : public QWidget
{
    Q_OBJECT
public:
    using Dependencies = MemoryDigestRowDependencies;

    MemoryDigestRow(AppCoordinator &coordinator, LearnedMemoryDigest &model, Dependencies dependencies = {},
                    QWidget *parent = nullptr);

    QLabel *line() const { return m_line; }
    QString dismissedKey() const;
    QString shownKey() const;
    QString currentWeek() const;
    // Evaluates the showing rule and shows or hides the row.
    void render();
    void open();
    void dismiss();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void emitShownIfNeeded(qint64 newCount);

    AppCoordinator &m_coordinator;
    LearnedMemoryDigest &m_model;
    Dependencies m_deps;
    QLabel *m_line = nullptr;
};

} // namespace quillstead
