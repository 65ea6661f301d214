#pragma once

// The lines a proposal card ends with: running, applied, failed and the organisation's notice; the
// chip that opens an outside address; and the receipt line with a chip beside it or under it.

#include "core/Chat/Payloads/CardKinds.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

namespace quillstead {

namespace CardStatusRow {

QWidget *executing(const QString &label, QWidget *parent = nullptr);
QWidget *applied(const QString &label, QWidget *parent = nullptr);
// The organisation's blocked text, exactly, becomes the policy notice.
QWidget *failed(const QString &message, QWidget *parent = nullptr);
QWidget *policyNotice(const QString &message, QWidget *parent = nullptr);
// Where a decided card's buttons were: "Discarded", "Dismissed"… in the quiet colour.
QLabel *rejected(const QString &text, QWidget *parent = nullptr);
// Marks the line that says how a card ended, or that it works: it is a Tab stop named with its words,
// read as text, and where the keyboard lands when the card's buttons go (ThreadFocus). Every line
// below is marked.
void markOutcome(QWidget *line, const QString &spoken);
bool isOutcome(const QWidget *widget);
// The row a decided or running card ends with, in the words given (working, done, discarded); none
// while it is under review or failed, where the card's form or error stands instead.
QWidget *forStatus(ProposalStatus status, const CardStatusWords &rows, QWidget *parent = nullptr);
// The rows' words of most cards: their own working and done lines, and "Discarded".
CardStatusWords endRows(const QString &working, const QString &done);
// The failed card's button: "Try again" after a lost answer (the card says it may have gone through,
// and only the person sends it again), else "Retry".
QString retryText(bool answerLost);

} // namespace CardStatusRow

// The strip under a card's action row: 12 by 15 points of inset, the full card width, on the
// softer ground with a hairline along its top. Takes `content` as its child.
class CardFooterWell : public QWidget
{
    Q_OBJECT
public:
    explicit CardFooterWell(QWidget *content, QWidget *parent = nullptr);
    // A well whose content is a row of buttons, left to right 8 points apart: made with `content()`
    // as their parent, then `add`ed in order.
    static CardFooterWell *buttonRow(QWidget *parent);
    QWidget *content() const { return m_content; }
    void add(QWidget *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};

class CardExternalLink;
// The "Open in …" chip of a receipt, or null when the address is empty or does not parse as an
// absolute URL.
CardExternalLink *externalLink(const QString &title, const QString &address, QWidget *parent);

// A link-coloured capsule that opens its address in the browser. Only web addresses open: a chip
// for any other scheme is disabled.
class CardExternalLink : public QAbstractButton
{
    Q_OBJECT
public:
    CardExternalLink(const QString &title, const QUrl &url, const std::optional<QString> &leadingIcon = std::nullopt,
                     QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setHovering(bool hovering);
    QString trailingMark() const;

    QUrl m_url;
    std::optional<QString> m_icon;
    bool m_hovering = false;
};

// The success line and its chip on one line when both fit, else the chip under the line.
class CardAppliedRow : public QWidget
{
    Q_OBJECT
public:
    CardAppliedRow(const QString &receipt, QWidget *link, QWidget *parent = nullptr);

    bool isStacked() const { return m_stacked; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int width);

    QWidget *m_receipt;
    QWidget *m_link;
    bool m_stacked = false;
};

} // namespace quillstead
