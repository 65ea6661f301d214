#include "app/Main/Thread/DriveFileChip.h"

#include "app/Main/Thread/AttachmentFiles.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Async/Async.h"
#include "ui/ActivitySpinner.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillstead {

namespace {

const QString googleDocument = QStringLiteral("application/vnd.google-apps.document");
const QString googleSheet = QStringLiteral("application/vnd.google-apps.spreadsheet");

QCoro::Task<std::optional<QString>> driveUnavailable(DriveFileRef, std::optional<QString>)
{
    co_return QStringLiteral("Drive downloads are not available in this version");
}

class IconTile : public QWidget
{
public:
    IconTile(DriveChipIcon icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(std::move(icon))
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = m_icon.tint;
        ground.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        SymbolGlyphs::draw(painter, QRectF(rect()), m_icon.symbol, 16, m_icon.tint);
    }

private:
    DriveChipIcon m_icon;
};

QCoro::Task<void> runAttach(QPointer<DriveFileChip> chip, DriveAttach attach, DriveFileRef ref,
                            std::optional<QString> exportMime, std::function<void(std::optional<QString>)> finish)
{
    std::optional<QString> failure = co_await attach(std::move(ref), std::move(exportMime));
    if (failure)
        failure = QStringLiteral("Couldn't attach: ") + *failure;
    if (chip)
        finish(failure);
}

} // namespace

DriveChipIcon driveChipIcon(const QString &mimeType)
{
    if (mimeType == googleDocument)
        return {QStringLiteral("doc.richtext"), ChannelColor::bg(ThreadChannel::email)};
    if (mimeType == googleSheet)
        return {QStringLiteral("tablecells"), AppColor::good()};
    if (mimeType == u"application/vnd.google-apps.presentation")
        return {QStringLiteral("rectangle.on.rectangle"), AppColor::warnFg()};
    if (mimeType == u"application/vnd.google-apps.folder")
        return {QStringLiteral("folder.fill"), CardHue::calendar()};
    if (mimeType == u"application/pdf")
        return {QStringLiteral("doc.fill"), AppColor::dangerFg()};
    if (mimeType.startsWith(u"image/"))
        return {QStringLiteral("photo"), AppColor::fgSoft()};
    if (mimeType.startsWith(u"video/"))
        return {QStringLiteral("film"), AppColor::fgSoft()};
    if (mimeType.startsWith(u"audio/"))
        return {QStringLiteral("waveform"), AppColor::fgSoft()};
    return {QStringLiteral("doc"), AppColor::fgSoft()};
}

QList<std::pair<QString, QString>> driveExportChoices(const QString &mimeType)
{
    QList<std::pair<QString, QString>> choices{{QStringLiteral("PDF"), QStringLiteral("application/pdf")}};
    if (mimeType == googleDocument) {
        choices.append({QStringLiteral("Word (.docx)"),
                        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")});
        choices.append({QStringLiteral("Plain text"), QStringLiteral("text/plain")});
    } else if (mimeType == googleSheet) {
        choices.append({QStringLiteral("CSV"), QStringLiteral("text/csv")});
        choices.append({QStringLiteral("Excel (.xlsx)"),
                        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    }
    return choices;
}

DriveFileChip::DriveFileChip(DriveFileRef ref, DriveAttach attach, QWidget *parent)
    : RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), parent)
    , m_ref(std::move(ref))
    , m_attach(attach ? std::move(attach) : DriveAttach(driveUnavailable))
    , m_progress(new ActivitySpinner(14, this))
{
    setObjectName(QStringLiteral("driveFileChip"));
    setAccessibleName(m_ref.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    row->addWidget(new IconTile(driveChipIcon(m_ref.mimeType), this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(m_ref.name, AppFont::geist(12, QFont::Medium), AppColor::fgSoft(),
                               QStringLiteral("driveChipName"), this));
    auto *caption = new QHBoxLayout;
    caption->setSpacing(6);
    caption->addWidget(textLabel(QStringLiteral("Google Drive"), AppFont::geistMono(10), AppColor::muted2(),
                                 QStringLiteral("driveChipCaption"), this));
    if (m_ref.sizeBytes && *m_ref.sizeBytes > 0) {
        // Set apart as the other captions set their parts apart, so the size never reads as part of the name.
        caption->addWidget(textLabel(QStringLiteral("\u00B7"), AppFont::geistMono(10), AppColor::muted2(),
                                     QStringLiteral("driveChipCaptionDot"), this));
        caption->addWidget(textLabel(AttachmentFiles::formattedSize(*m_ref.sizeBytes), AppFont::geistMono(10),
                                     AppColor::muted2(), QStringLiteral("driveChipSize"), this));
    }
    caption->addStretch(1);
    texts->addLayout(caption);
    row->addLayout(texts);
    // Turning, so attaching never reads as a stop button or a ticked box (a small busy bar drew a
    // filled square).
    m_progress->setObjectName(QStringLiteral("driveChipProgress"));
    m_progress->setVisible(false);
    row->addWidget(m_progress);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refreshTooltip();
}

std::optional<QUrl> DriveFileChip::webLink() const
{
    if (!m_ref.webViewLink)
        return std::nullopt;
    const QUrl url(*m_ref.webViewLink, QUrl::StrictMode);
    if (!ExternalOpener::isWebLink(url))
        return std::nullopt;
    return url;
}

void DriveFileChip::refreshTooltip()
{
    setToolTip(m_attachError.value_or(idleTooltip));
}

std::unique_ptr<QMenu> DriveFileChip::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (const std::optional<QUrl> link = webLink())
        menu->addAction(tr("Open in Drive"), this, [link] { ExternalOpener::openWebLink(*link); });
    if (m_ref.isGoogleDoc) {
        QMenu *submenu = menu->addMenu(tr("Attach to next message as\u2026"));
        for (const auto &[title, exportMime] : driveExportChoices(m_ref.mimeType)) {
            const QString chosen = exportMime;
            submenu->addAction(title, this, [this, chosen] { attach(chosen); });
        }
    } else {
        menu->addAction(tr("Attach to next message"), this, [this] { attach(std::nullopt); });
    }
    return menu;
}

void DriveFileChip::attach(std::optional<QString> exportMime)
{
    if (m_attaching)
        return;
    m_attaching = true;
    m_attachError.reset();
    m_progress->setVisible(true);
    refreshTooltip();
    QPointer<DriveFileChip> self(this);
    detach(runAttach(self, m_attach, m_ref, std::move(exportMime),
                     [self](std::optional<QString> failure) {
                         self->m_attachError = std::move(failure);
                         self->m_attaching = false;
                         self->m_progress->setVisible(false);
                         self->refreshTooltip();
                         Q_EMIT self->attachFinished();
                     }),
           "DriveFileChip.attach");
}

void DriveFileChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (const std::optional<QUrl> link = webLink())
        ExternalOpener::openWebLink(*link);
}

void DriveFileChip::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

DriveFileChipFlow::DriveFileChipFlow(const QList<DriveFileRef> &files, DriveAttach attach, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("driveFileChips"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const DriveFileRef &ref : files)
        column->addWidget(new DriveFileChip(ref, attach, this), 0, Qt::AlignLeft);
}

} // namespace quillstead
