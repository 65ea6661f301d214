#include "app/Onboarding/OnboardingChrome.h"

#include "app/Services/Diagnostics/SupportLinks.h"
#include "ui/Ground.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quillstead {

qreal onbProgressFillWidth(int step, int totalSteps, qreal width)
{
    if (totalSteps < 1)
        return 0;
    const qreal fraction = std::clamp(qreal(step) / qreal(totalSteps), qreal(0), qreal(1));
    return fraction * width;
}

// ---- OnbTitleBar

OnbTitleBar::OnbTitleBar(const QString &title, const std::optional<QString> &supportEmail, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("onbWindowTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(OnbFont::sans(12.5));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, OnbColor::muted());
    m_title->setPalette(palette);
    m_help = new OnbHelpLink(supportEmail, this);
    m_help->raise();
    setTitle(title);
}

void OnbTitleBar::setTitle(const QString &title)
{
    m_fullTitle = title;
    m_title->setAccessibleName(title);
    // Shortened only once the bar has its width; until then it holds the whole title.
    if (m_placed)
        placeTitle();
    else
        m_title->setText(title);
}

void OnbTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize help = m_help->sizeHint();
    m_help->setGeometry(width() - 16 - help.width(), (height - help.height()) / 2, help.width(), help.height());
    m_placed = true;
    placeTitle();
}

void OnbTitleBar::placeTitle()
{
    // Centred on the whole bar and kept as clear of the left edge as of the help link, so a long
    // title ends in "…" instead of running under the link.
    const int side = 16 + m_help->sizeHint().width() + titleGap;
    const int room = std::max(0, width() - 2 * side);
    m_title->setGeometry(side, 0, room, height - 1);
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, room));
}

void OnbTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, OnbColor::titlebarTop());
    gradient.setColorAt(1, OnbColor::titlebarBot());
    painter.fillRect(rect(), gradient);
    painter.fillRect(hairline(), OnbColor::hairline());
}

// ---- OnbProgressBar

OnbProgressBar::OnbProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OnbProgressBar::setProgress(int step, int totalSteps)
{
    m_step = step;
    m_totalSteps = totalSteps;
    update();
}

QRectF OnbProgressBar::fillRect() const
{
    return QRectF(0, 0, onbProgressFillWidth(m_step, m_totalSteps, width()), height);
}

void OnbProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), OnbColor::soft());
    const QRectF fill = fillRect();
    if (fill.width() <= 0)
        return;
    // Square on the left, a semicircular cap on the right: a capsule whose left half is covered by a
    // rectangle.
    const qreal radius = std::min(fill.height(), fill.width()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(fill, radius, radius);
    shape.addRect(QRectF(fill.left(), fill.top(), std::max<qreal>(0, fill.width() - radius), fill.height()));
    shape.setFillRule(Qt::WindingFill);
    painter.fillPath(shape, OnbColor::accent());
}

// ---- OnbContentArea

OnbContentArea::OnbContentArea(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void OnbContentArea::setContent(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    place();
    content->show();
    updateGeometry();
}

QSize OnbContentArea::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize();
}

QSize OnbContentArea::minimumSizeHint() const
{
    return m_content ? m_content->minimumSizeHint() : QSize();
}

bool OnbContentArea::hasHeightForWidth() const
{
    return m_content && m_content->hasHeightForWidth();
}

int OnbContentArea::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return QWidget::heightForWidth(width);
    // Never less than its plain hints: a row of columns can measure its wrapped lines short at one width.
    return std::max({m_content->heightForWidth(contentWidth(width)), m_content->sizeHint().height(),
                     m_content->minimumSizeHint().height()});
}

int OnbContentArea::contentWidth(int width) const
{
    return std::clamp(width, m_content->minimumWidth(), m_content->maximumWidth());
}

bool OnbContentArea::event(QEvent *event)
{
    // The content asks again when it grows (a note shown): no layout of ours hears it, so place it here
    // and pass the question on to the window.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void OnbContentArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnbContentArea::place()
{
    if (!m_content)
        return;
    // As large as the content may be within the area, in its middle, and never shorter than its texts
    // need at that width (a note added later wraps onto lines of its own).
    QSize size = this->size().boundedTo(m_content->maximumSize()).expandedTo(m_content->minimumSize());
    if (m_content->hasHeightForWidth())
        size.setHeight(std::max(size.height(), heightForWidth(size.width())));
    m_content->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

// ---- OnbWindow

OnbWindow::OnbWindow(int step, int totalSteps, const QString &title, QWidget *content, QWidget *parent)
    : OnbWindow(step, totalSteps, title, content, SupportLinks::supportEmail(), parent)
{
}

OnbWindow::OnbWindow(int step, int totalSteps, const QString &title, QWidget *content,
                     const std::optional<QString> &supportEmail, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_totalSteps(totalSteps)
{
    setObjectName(QStringLiteral("onbWindow"));
    setGround(this, OnbColor::bg());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar = new OnbTitleBar(title, supportEmail, this);
    m_progress = new OnbProgressBar(this);
    m_progress->setProgress(step, totalSteps);
    m_layout->addWidget(m_titleBar);
    m_layout->addWidget(m_progress);
    m_area = new OnbContentArea(this);
    m_layout->addWidget(m_area, 1);
    connect(m_titleBar->helpLink(), &QAbstractButton::clicked, this, &OnbWindow::helpRequested);
    setContent(content);
}

void OnbWindow::setProgress(int step, int totalSteps)
{
    m_step = step;
    m_totalSteps = totalSteps;
    m_progress->setProgress(step, totalSteps);
}

void OnbWindow::setTitle(const QString &title)
{
    m_titleBar->setTitle(title);
}

void OnbWindow::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content.data();
    if (!content)
        content = new QWidget;
    m_content = content;
    m_area->setContent(content);
}

} // namespace quillstead
