/*
 * Builds the blocking update screen as one centred column and passes its button clicks on as
 * signals without acting on them. bindUpdateRequiredView then ties those signals to the update
 * service and to a function that opens a URL. Whether a download page exists reaches the view as a
 * flag and the binder as an optional URL, so a caller has to derive both from the same value.
 */
#include "app/Main/UpdateRequiredView.h"

#include "app/Services/Updates/UpdateService.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead {

// Takes the same flag as the constructor's button row, so the text mentions a download exactly
// when the button for it is there.
QString UpdateRequiredView::explanation(bool offersDownload)
{
    if (!offersDownload)
        return QStringLiteral("This version of Ondi is out of date and can't carry on. Update now looks for the latest "
                              "version.");
    return QStringLiteral("This version of Ondi is out of date and can't carry on. Update now looks for the latest "
                          "version, or download it yourself.");
}

UpdateRequiredView::UpdateRequiredView(bool offersDownload, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("updateRequiredView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    // This stretch and its twin at the end share the spare height equally, which keeps the column
    // in the vertical middle.
    outer->addStretch();
    auto *stack = new QVBoxLayout;
    stack->setSpacing(16);

    QLabel *heading
        = textLabel(title, AppFont::geist(22, QFont::DemiBold), AppColor::fg(), QStringLiteral("updateTitle"), this);
    heading->setAlignment(Qt::AlignCenter);
    stack->addWidget(heading, 0, Qt::AlignHCenter);

    QLabel *text = textLabel(explanation(offersDownload), AppFont::geist(13), AppColor::muted(),
                             QStringLiteral("updateExplanation"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setMaximumWidth(380);
    // Between stretches rather than aligned, so the label wraps at the width it is given; it takes the
    // room first, up to its 380, or it would share it evenly with the stretches and wrap in a narrow column.
    // The wrapped label's height follows its width; a new policy must say so again, or the row takes
    // the height of the narrow hint and leaves a gap around the text.
    QSizePolicy textPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    textPolicy.setHeightForWidth(true);
    text->setSizePolicy(textPolicy);
    auto *textRow = new QHBoxLayout;
    textRow->addStretch();
    textRow->addWidget(text, 1);
    textRow->addStretch();
    stack->addLayout(textRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_updateNow = new QPushButton(QStringLiteral("Update now"), this);
    m_updateNow->setObjectName(QStringLiteral("updateNowButton"));
    m_updateNow->setAccessibleName(m_updateNow->text());
    m_updateNow->setDefault(true);
    buttons->addWidget(m_updateNow);
    // Without the flag m_download keeps its null initialiser, so a caller of downloadButton() has
    // to check the result.
    if (offersDownload) {
        m_download = new QPushButton(QStringLiteral("Download the latest version"), this);
        m_download->setObjectName(QStringLiteral("downloadButton"));
        m_download->setAccessibleName(m_download->text());
        m_download->setFlat(true);
        m_download->setCursor(Qt::PointingHandCursor);
        // The palette is copied, changed in one role and set back, so the button's other colours
        // stay as they were.
        QPalette link = m_download->palette();
        link.setColor(QPalette::ButtonText, AppColor::link());
        m_download->setPalette(link);
        buttons->addWidget(m_download);
        connect(m_download, &QPushButton::clicked, this, &UpdateRequiredView::downloadRequested);
    }
    stack->addLayout(buttons);
    // The alignment is set after addLayout because the layout looks the row up among its own items
    // and would not find it earlier.
    stack->setAlignment(buttons, Qt::AlignHCenter);

    outer->addLayout(stack);
    outer->addStretch();

    connect(m_updateNow, &QPushButton::clicked, this, &UpdateRequiredView::updateNowRequested);
}

void UpdateRequiredView::paintEvent(QPaintEvent *)
{
    // A child widget has no background of its own by default; without this fill the window's
    // content would show through.
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}

void bindUpdateRequiredView(UpdateRequiredView &view, UpdateService &service, const std::optional<QUrl> &downloadURL,
                            std::function<void(const QUrl &)> openUrl)
{
    // The default has to be in place before openUrl is moved into the connection below.
    if (!openUrl)
        openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    QObject::connect(&view, &UpdateRequiredView::updateNowRequested, &service, &UpdateService::checkForUpdates);
    if (downloadURL) {
        // The lambda holds its own copy of the URL, so downloadURL need not outlive this call.
        // With the view as context, the connection ends when the view does.
        QObject::connect(&view, &UpdateRequiredView::downloadRequested, &view,
                         [openUrl = std::move(openUrl), url = *downloadURL] { openUrl(url); });
    }
}

} // namespace quillstead
