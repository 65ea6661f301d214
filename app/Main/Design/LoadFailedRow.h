#pragma once

// A load that failed, said where the list would stand: why, in the error colour, over an enabled
// Retry in the cards' ghost look. The row asks for the load again; its owner runs it.

#include <QWidget>

class QLabel;

namespace quillstead {

class CardButton;

namespace LoadFailedCopy {
inline const QString retry = QStringLiteral("Retry");
} // namespace LoadFailedCopy

class LoadFailedRow final : public QWidget
{
    Q_OBJECT

public:
    // `prefix` names the parts: "<prefix>ErrorText" and "<prefix>Retry".
    LoadFailedRow(const QString &reason, const QString &prefix, QWidget *parent = nullptr);

    void setReason(const QString &reason);
    QLabel *reasonLabel() const { return m_reason; }
    CardButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_reason;
    CardButton *m_retry;
};

} // namespace quillstead
