#pragma once

#include "app/Services/Diagnostics/FeedbackClient.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;

namespace quillstead {

class Announcer;
class Clock;
class PlainTextButton;

// The texts and limits of the help and feedback sheet.
namespace FeedbackSheetCopy {
QString kindTitle(FeedbackKind kind);
QString summaryPlaceholder(FeedbackKind kind);
QString messagePlaceholder(FeedbackKind kind);
// The over-limit hint for the trimmed texts, the summary's first; none within the limits.
std::optional<QString> lengthHint(const QString &summary, const QString &message);
QString failureCopy(const FeedbackClient::SubmitError &error);
inline const QString footnote
    = QStringLiteral("We include your app version, operating system version and account email so we can follow up.");
} // namespace FeedbackSheetCopy

// One segment of the kind picker: the kind's title, checked while selected.
class FeedbackKindSegment final : public QAbstractButton
{
    Q_OBJECT
public:
    FeedbackKindSegment(FeedbackKind kind, QWidget *parent = nullptr);
    FeedbackKind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FeedbackKind m_kind;
};

// The modal "Help & feedback" sheet, 560 × 640: e-mail (copy the address, open a prepared mail), the
// help pages, the diagnostics window, and, when signed in, a short note sent to the backend. Without a
// support address nothing offers mail. Escape closes; Ctrl+Return sends; Return is Done once sent.
// Each presentation starts afresh.
class FeedbackSheet final : public QDialog
{
    Q_OBJECT
public:
    enum class Status { failed, idle, submitting, sent };
    enum class CopyTarget { tile, failure };
    using Submit = std::function<QCoro::Task<void>(FeedbackKind kind, QString title, QString message)>;

    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 640;
    static constexpr std::chrono::milliseconds copiedFor{1600};

    // `submit` and `clock` default to the shared feedback client and clock.
    FeedbackSheet(bool isSignedIn, std::optional<QString> supportEmail, QWidget *parent = nullptr, Submit submit = {},
                  Clock *clock = nullptr);

    Status status() const { return m_status; }
    const QString &failureText() const { return m_failureText; }
    std::optional<CopyTarget> copiedTarget() const { return m_copiedTarget; }
    FeedbackKind kind() const { return m_kind; }
    bool canSend() const;

    QLineEdit *summaryField() const { return m_summary; }
    QPlainTextEdit *messageField() const { return m_message; }
    PlainTextButton *sendButton() const { return m_send; }
    PlainTextButton *doneButton() const { return m_done; }
    Announcer &announcer() const { return *m_announcer; }

    void send();
    void copyEmail(CopyTarget target);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKind(FeedbackKind kind);
    void setStatus(Status status, const QString &failure = {});
    void refresh();
    // Scrolls the failure and the Send it answers into view once the sheet is laid out.
    void revealFailure();
    QWidget *buildForm(QWidget *parent);
    QWidget *buildSent(QWidget *parent);
    static QCoro::Task<void> runSend(QPointer<FeedbackSheet> self, Submit submit, FeedbackKind kind, QString title,
                                     QString message);
    static QCoro::Task<void> endCopied(QPointer<FeedbackSheet> self, Clock *clock, CopyTarget target);

    bool m_isSignedIn;
    std::optional<QString> m_supportEmail;
    Submit m_submit;
    Clock *m_clock;
    FeedbackKind m_kind = FeedbackKind::bug;
    Status m_status = Status::idle;
    QString m_failureText;
    std::optional<CopyTarget> m_copiedTarget;

    QScrollArea *m_scroll = nullptr;
    bool m_revealPending = false;
    QStackedLayout *m_noteStack = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_sent = nullptr;
    QList<FeedbackKindSegment *> m_segments;
    QLineEdit *m_summary = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_messagePlaceholder = nullptr;
    QWidget *m_failureBanner = nullptr;
    QLabel *m_failureLabel = nullptr;
    QLabel *m_footnote = nullptr;
    PlainTextButton *m_send = nullptr;
    PlainTextButton *m_done = nullptr;
    Announcer *m_announcer = nullptr; // parent: this
    PlainTextButton *m_tileCopy = nullptr;
    PlainTextButton *m_failureCopy = nullptr;
};

} // namespace quillstead
