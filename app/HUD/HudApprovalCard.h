#pragma once

#include "app/Coordinator/HudApprovalRequest.h"
#include "app/HUD/HudCards.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class AppScrollView;
class SlackDirectorySource;

// The compact preview of the user's booking page for a token; none until the booking preview exists.
using BookingPreviewFactory
    = std::function<QWidget *(const QString &token, const std::optional<QString> &firstName, QWidget *parent)>;

// The hold-to-approve progress: a faint track and an accent gradient filling it.
class HudProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit HudProgressBar(QWidget *parent = nullptr);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The fill's width for a track width: 0 for a negative or undefined product.
    static qreal fillWidth(qreal trackWidth, double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};

// The approval card: the kind's icon tile, headline and body in a dark scroll view, the hint row
// ("Hold", the key cap, the hint) and the progress bar. It reports the height of its content row,
// rounded up, to the state; the controller sizes the panel from it.
class HudApprovalCard : public HudCard
{
    Q_OBJECT
public:
    HudApprovalCard(HudState &state, const HudApprovalRequest &request, const QString &assistantKeyLabel,
                    std::shared_ptr<SlackDirectorySource> directory, Clock &clock,
                    const BookingPreviewFactory &bookingPreview, QWidget *parent = nullptr);

    void refresh() override;
    void setAssistantKeyLabel(const QString &label) override;

    QWidget *contentRow() const { return m_content; }
    AppScrollView *scrollView() const { return m_scroll; }
    HudProgressBar *progressBar() const { return m_progress; }
    // The content row's height, rounded up to a whole pixel.
    int measuredContentHeight() const;
    // Reports the measured height when it differs from the last report.
    void reportContentHeight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    HudState &m_state;
    QWidget *m_content;
    AppScrollView *m_scroll;
    HudKeyCap *m_keyCap;
    HudProgressBar *m_progress;
    std::optional<int> m_reported;
};

} // namespace quillstead
