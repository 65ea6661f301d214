#pragma once

#include "app/Settings/Panels/MemorySettingsModel.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quillstead {

class EffectivePolicyStore;
class LearnedFactRow;
class LearnedTermRow;
class MemoryGatherSection;
class SettingsPanelScroll;
class SettingsSection;

// The "What Ondi knows" tab: a spinner while the memory loads, "Couldn't load what Ondi knows." with
// "Try again" when it fails, else the learned facts by category, the learned spellings and the
// consent to read the user's accounts. Starts loading when first shown. The list is laid out again
// only when the working copy changes; busy and editing states update the rows in place.
class MemorySettingsPanel final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString emptyText
        = QStringLiteral("As you chat, Ondi picks up how you work — it'll show up here.");

    // `policy` (may be null) feeds the rows that show learning the organisation turned off.
    MemorySettingsPanel(MemoryViewSource source, MemorySettingsModel::Calls calls, EffectivePolicyStore *policy,
                        QWidget *parent = nullptr);

    MemorySettingsModel &model() { return *m_model; }

    QWidget *loadingPage() const { return m_loadingPage; }
    QWidget *failedPage() const { return m_failedPage; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }
    // Null until the memory first loaded; replaced whenever the list is laid out again.
    SettingsPanelScroll *loadedPage() const { return m_scroll; }
    // The loaded page's parts, rebuilt with the list.
    QLabel *headerTitle() const { return m_headerTitle; }
    QLabel *errorLabel() const { return m_error; }
    // The fact rows made so far: a long list gets its later rows after the first frame.
    const QList<LearnedFactRow *> &factRows() const { return m_factRows; }
    const QList<LearnedTermRow *> &termRows() const { return m_termRows; }
    // The section headings in order, as shown.
    QStringList sectionTitles() const;
    MemoryGatherSection *gatherSection() const { return m_gather; }
    LearnedFactRow *factRow(const QString &id) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PendingRow
    {
        SettingsSection *section;
        QVBoxLayout *rows;
        LearnedFact fact;
        bool divider;
    };
    // Rows made with the list; the rest follow in batches after the first frame.
    static constexpr qsizetype firstRows = 30;
    static constexpr qsizetype rowBatch = 60;

    void addFactRow(const PendingRow &pending);
    void addPendingRows(quint64 generation);
    void showPhase();
    void rebuild();
    void refreshRows();
    void refreshError();
    void confirmDelete();

    MemorySettingsModel *m_model; // parent: this
    EffectivePolicyStore *m_policy;
    bool m_started = false;
    QStackedLayout *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_failedPage;
    QPushButton *m_tryAgain;
    SettingsPanelScroll *m_scroll = nullptr;
    QLabel *m_headerTitle = nullptr;
    QLabel *m_error = nullptr;
    MemoryGatherSection *m_gather = nullptr;
    QList<LearnedFactRow *> m_factRows;
    QList<LearnedTermRow *> m_termRows;
    QList<SettingsSection *> m_sections;
    QList<PendingRow> m_pendingRows;
    quint64 m_buildGeneration = 0;
};

} // namespace quillstead
