#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;

namespace quillstead {

class PlainTextButton;

namespace TourMarkdown {

// Inline markdown as rich text for a label: bold, italics, code and strikethrough; everything else
// shows as written, escaped.
QString html(const QString &markdown);

} // namespace TourMarkdown

// The dim over the window: black at 0.5, with an optional rounded cut-out (odd-even fill).
void paintTourScrim(QPainter &painter, const QRectF &area, const std::optional<QRectF> &hole, qreal radius);

// The card beside a spotlight: progress, title, message and the row of Skip, Back and the primary
// button (each only when given). The primary button is described by the step's progress, title and
// message, as a screen reader says them.
class TourCallout : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;
        QString message; // inline markdown
        std::optional<QString> progress;
        std::optional<QString> primaryLabel;
        std::function<void()> onPrimary;
        std::function<void()> onBack;
        std::function<void()> onSkip;
    };

    explicit TourCallout(Content content, QWidget *parent = nullptr);

    // The primary action (Return), when there is one.
    PlainTextButton *primaryButton() const { return m_primary; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlainTextButton *m_primary = nullptr;
};

// The welcome card, centred 420 wide: a symbol in a tinted circle, title, message, the primary button
// and an optional "Skip tour".
class TourIntroCard : public QWidget
{
    Q_OBJECT

public:
    struct Content
    {
        QString systemImage;
        QString title;
        QString message; // inline markdown
        QString primaryLabel;
        std::function<void()> onPrimary;
        std::function<void()> onSkip;
    };

    static constexpr int width = 420;

    explicit TourIntroCard(Content content, QWidget *parent = nullptr);

    PlainTextButton *primaryButton() const { return m_primary; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PlainTextButton *m_primary = nullptr;
};

} // namespace quillstead
