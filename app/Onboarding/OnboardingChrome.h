#pragma once

#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingLook.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillstead {

// How much of the bar the fill covers: step ÷ totalSteps of the width, held within the bar.
qreal onbProgressFillWidth(int step, int totalSteps, qreal width);

// The 36-point title bar: the screen's title centred across the whole bar (a long one ends in "…" short
// of the help link, which it never pushes), the help link 16 from the right edge, a 1-point hairline
// along the bottom.
class OnbTitleBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 36;

    OnbTitleBar(const QString &title, const std::optional<QString> &supportEmail, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    OnbHelpLink *helpLink() const { return m_help; }
    QRect hairline() const { return QRect(0, height - 1, width(), 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int titleGap = 12;

    void placeTitle();

    QString m_fullTitle;
    bool m_placed = false;
    QLabel *m_title = nullptr;     // parent: this
    OnbHelpLink *m_help = nullptr; // parent: this
};

// The 3-point progress bar: a soft track and an accent fill square on the left and round on the right.
class OnbProgressBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 3;

    explicit OnbProgressBar(QWidget *parent = nullptr);

    void setProgress(int step, int totalSteps);
    QRectF fillRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = 0;
    int m_totalSteps = 1;
};

// The area under the bars: the content as large as it may be, in the middle of what is left.
class OnbContentArea : public QWidget
{
    Q_OBJECT

public:
    explicit OnbContentArea(QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The content's, so a host asks for the height its wrapped texts need at the width it gives.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int contentWidth(int width) const;

    QPointer<QWidget> m_content;
};

// The frame of every onboarding screen: title bar, progress bar and the screen's content filling the rest
// on the onboarding background (content smaller than the area sits in its middle). It knows nothing of
// the flow: each screen passes its title and position. The help link's click comes out as helpRequested.
class OnbWindow : public QWidget
{
    Q_OBJECT

public:
    OnbWindow(int step, int totalSteps, const QString &title, QWidget *content, QWidget *parent = nullptr);
    // The help link names `supportEmail`; the first form names the product's own.
    OnbWindow(int step, int totalSteps, const QString &title, QWidget *content,
              const std::optional<QString> &supportEmail, QWidget *parent = nullptr);

    int step() const { return m_step; }
    int totalSteps() const { return m_totalSteps; }
    void setProgress(int step, int totalSteps);
    void setTitle(const QString &title);
    // Replaces the content; the window takes ownership and deletes the old one.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    OnbTitleBar *titleBar() const { return m_titleBar; }
    OnbProgressBar *progressBar() const { return m_progress; }

Q_SIGNALS:
    void helpRequested();

private:
    int m_step;
    int m_totalSteps;
    OnbTitleBar *m_titleBar = nullptr;    // parent: this
    OnbProgressBar *m_progress = nullptr; // parent: this
    QVBoxLayout *m_layout = nullptr;      // parent: this
    OnbContentArea *m_area = nullptr;     // parent: this
    QPointer<QWidget> m_content;
};

} // namespace quillstead
