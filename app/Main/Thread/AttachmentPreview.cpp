/*
 * Shows one attachment as a block of widgets that is thrown away and built anew whenever its
 * situation changes. load() fetches the file in a detached coroutine, whose result lands in
 * m_localPath or m_loadError; state() is derived from these two, and rebuild() picks the
 * placeholder, the failure chip or the block for the file's kind. Parts of a block are found again
 * by object name, so those names are part of the logic as well as handles for styling. Reports
 * from inside a block that lead to a rebuild arrive queued, because the rebuild discards their
 * sender. The save button floats over the block outside its layout and is placed after each
 * rebuild.
 */
#include "app/Main/Thread/AttachmentPreview.h"

#include "app/Main/Thread/AttachmentMedia.h"
#include "app/Main/Thread/ImageLightbox.h"
#include "app/Main/Thread/ThreadViewParts.h"
#include "app/Services/Desktop/ExternalOpener.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Completion.h"
#include "platform/Media/MediaModule.h"
#include "platform/Media/MediaPlayback.h"
#include "ui/ActivitySpinner.h"
#include "ui/ChromeFade.h"
#include "ui/DesignTokens.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillstead {

namespace {

QLabel *symbol(const QString &name, qreal size, const QColor &colour, QWidget *parent)
{
    return textLabel(SymbolGlyphs::text(name), SymbolGlyphs::font(size), colour, QStringLiteral("symbol"), parent);
}

// The symbol a chip shows for a kind of file when the icon theme has no icon for its type (or the
// desktop has no icon theme at all).
QString kindSymbol(AttachmentFiles::Kind kind)
{
    switch (kind) {
    case AttachmentFiles::Kind::image:
        return QStringLiteral("photo");
    case AttachmentFiles::Kind::pdf:
        return QStringLiteral("doc.richtext");
    case AttachmentFiles::Kind::video:
        return QStringLiteral("film");
    case AttachmentFiles::Kind::audio:
        return QStringLiteral("waveform");
    case AttachmentFiles::Kind::text:
        return QStringLiteral("doc.text");
    case AttachmentFiles::Kind::file:
        break;
    }
    // Kind::file ends up here. With no default case in the switch, a compiler can warn when a new
    // kind is added without a symbol.
    return QStringLiteral("doc");
}

// Keeps the file read off the calling thread: a pool thread reads and completes `done`, while the
// coroutine is suspended in wait(). The path is taken by value because the coroutine can outlive
// the caller's string.
QCoro::Task<AttachmentFiles::Snippet> snippetOf(QString path)
{
    Completion<AttachmentFiles::Snippet> done;
    QThreadPool::globalInstance()->start([done, path] { done.complete(AttachmentFiles::readSnippet(path)); });
    co_return co_await done.wait();
}

// Takes its parameters by value: the coroutine frame then owns them across the suspension, and the
// copied source keeps its ensureCached function alive even if the preview is deleted meanwhile. A
// throw and an empty result both reach `finish` as no path, so the caller has one failure case to
// handle.
QCoro::Task<void> fetch(QPointer<AttachmentPreview> preview, AttachmentSource source, QString fileId,
                        std::function<void(std::optional<QString>)> finish)
{
    std::optional<QString> path;
    try {
        path = co_await source.ensureCached(fileId);
    } catch (...) {
        path.reset();
    }
    // The preview can be deleted during the wait, and `finish` uses its own pointer without a
    // check, so this test has to come first.
    if (preview)
        finish(path);
}

} // namespace

AttachmentPreview::AttachmentPreview(QString fileId, AttachmentSource source, QWidget *parent)
    : QWidget(parent)
    , m_fileId(std::move(fileId))
    , m_source(std::move(source))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("attachmentPreview"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    load();
}

// Asks the source anew on each call, so metadata that arrives later shows at the next rebuild. The
// fallback covers missing metadata and a missing filename; a filename that is present but empty is
// returned as it is, which the save dialog allows for.
QString AttachmentPreview::displayName() const
{
    const std::optional<ChatAttachmentMeta> meta = m_source.meta ? m_source.meta(m_fileId) : std::nullopt;
    return meta && meta->filename ? *meta->filename : AttachmentFiles::fallbackName;
}

QString AttachmentPreview::mimeType() const
{
    const std::optional<ChatAttachmentMeta> meta = m_source.meta ? m_source.meta(m_fileId) : std::nullopt;
    return meta ? meta->mimeType : AttachmentFiles::fallbackMime;
}

// The path is tested before the error. After a reload that fails, both are set and the answer is
// still ready, so the earlier file stays usable; failed needs an error and no path.
AttachmentPreview::State AttachmentPreview::state() const
{
    if (!m_localPath.isEmpty())
        return State::ready;
    return m_loadError ? State::failed : State::loading;
}

void AttachmentPreview::load()
{
    // Clearing the error first turns a failed preview back into the placeholder while the new
    // fetch runs. m_localPath is left alone, so a ready preview stays ready, though its block is
    // rebuilt and a running player is replaced with it.
    m_loadError.reset();
    rebuild();
    if (!m_source.ensureCached) {
        m_loadError = QStringLiteral("Couldn't load");
        rebuild();
        return;
    }
    QPointer<AttachmentPreview> self(this);
    detach(fetch(self, m_source, m_fileId,
                 [self](std::optional<QString> path) {
                     if (!path) {
                         self->m_loadError = QStringLiteral("Couldn't load");
                     } else {
                         const QString name = self->displayName();
                         // From here on the block, the lightbox, the default application and the
                         // save button all work from this one path. It is the named copy where one
                         // could be made, otherwise the cached file itself.
                         self->m_localPath = AttachmentFiles::correctlyNamedPath(
                             *path, name, self->m_fileId, self->mimeType(), self->m_source.copiesRoot);
                     }
                     self->rebuild();
                 }),
           "AttachmentPreview.load");
}

// Reuses the dimmed file chip and turns its size label into the failure line, so fileChip() must
// go on naming that label attachmentSize.
QWidget *AttachmentPreview::failedChip()
{
    QWidget *chip = fileChip(true);
    if (auto *size = chip->findChild<QLabel *>(QStringLiteral("attachmentSize"))) {
        size->setText(SymbolGlyphs::text(u"exclamationmark.circle") + QLatin1Char(' ')
                      + m_loadError.value_or(QStringLiteral("Couldn't load")));
        size->setFont(AppFont::geist(11));
        QPalette palette = size->palette();
        palette.setColor(QPalette::WindowText, AppColor::dangerFg());
        size->setPalette(palette);
        // Renamed so that a lookup of attachmentSize no longer finds a label that now holds an
        // error.
        size->setObjectName(QStringLiteral("attachmentFailure"));
        // fileChip() hides the label when the size is unknown, which would hide the failure text
        // too.
        size->setVisible(true);
    }
    auto *retry = new QToolButton(chip);
    retry->setObjectName(QStringLiteral("attachmentRetry"));
    retry->setText(tr("Retry"));
    retry->setAccessibleName(tr("Retry loading ") + displayName());
    retry->setCursor(Qt::PointingHandCursor);
    retry->setAutoRaise(true);
    retry->setFont(AppFont::geist(11.5, QFont::Medium));
    QPalette palette = retry->palette();
    palette.setColor(QPalette::ButtonText, AppColor::link());
    retry->setPalette(palette);
    // Queued: the press comes from a chip the reload replaces.
    connect(retry, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { load(); }, Qt::QueuedConnection);
    });
    // The static cast is unchecked: it relies on fileChip() giving the chip a QHBoxLayout as its
    // outer layout.
    static_cast<QHBoxLayout *>(chip->layout())->addWidget(retry, 0, Qt::AlignVCenter);
    return chip;
}

QWidget *AttachmentPreview::fileChip(bool dimmed)
{
    auto *chip = new RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), this);
    chip->setObjectName(QStringLiteral("attachmentFileChip"));
    auto *row = new QHBoxLayout(chip);
    // A ready chip keeps its trailing corner clear for the save button that lies over it.
    row->setContentsMargins(10, 8, dimmed ? 10 : std::max(10, saveButtonSize().width()), 8);
    row->setSpacing(10);
    // The file's own icon once it is here; a generic document when the fetch failed.
    const QMimeDatabase types;
    // mimeTypeForFile() can look at the file's name and content, so the icon may be more exact
    // than the stored type. The stored type is used when the file is not on disk, and the invalid
    // type of a dimmed chip leads to the generic icon below.
    const QMimeType type = dimmed        ? QMimeType()
        : QFileInfo::exists(m_localPath) ? types.mimeTypeForFile(m_localPath)
                                         : types.mimeTypeForName(mimeType());
    auto *icon = new QLabel(chip);
    icon->setObjectName(QStringLiteral("attachmentIcon"));
    // The second argument is what fromTheme() returns when the theme lacks the exact icon. If that
    // one is missing as well, the pixmap is null and a symbol glyph takes its place.
    QIcon themed = QIcon::fromTheme(
        type.isValid() ? type.iconName() : QString(),
        QIcon::fromTheme(type.isValid() ? type.genericIconName() : QStringLiteral("text-x-generic")));
    QPixmap picture = themed.pixmap(28, 28);
    if (picture.isNull()) {
        const QString symbolName = dimmed ? QStringLiteral("doc") : kindSymbol(AttachmentFiles::kindOf(mimeType()));
        picture = SymbolGlyphs::icon(symbolName, 28, AppColor::muted()).pixmap(28, 28);
    }
    icon->setPixmap(picture);
    icon->setFixedSize(28, 28);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(displayName(), AppFont::geist(12, QFont::Medium), AppColor::fgSoft(),
                               QStringLiteral("attachmentName"), chip));
    const std::optional<ChatAttachmentMeta> meta = m_source.meta ? m_source.meta(m_fileId) : std::nullopt;
    QLabel *size = textLabel(AttachmentFiles::formattedSize(meta ? meta->sizeBytes : 0), AppFont::geistMono(10),
                             AppColor::muted2(), QStringLiteral("attachmentSize"), chip);
    // Without a size the name stands alone beside the icon, not over an empty line.
    size->setVisible(!size->text().isEmpty());
    texts->addWidget(size);
    row->addLayout(texts);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (dimmed) {
        fadeChrome(*chip, 0.7);
        chip->setProperty("dimmed", true);
    }
    return chip;
}

QWidget *AttachmentPreview::readyBlock()
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString type = mimeType();
    const std::optional<ChatAttachmentMeta> meta = m_source.meta ? m_source.meta(m_fileId) : std::nullopt;
    const QString size = AttachmentFiles::formattedSize(meta ? meta->sizeBytes : 0);
    // Adds a row with symbol, name and size to the column. Call order matters: the text block
    // calls this first and gets the spacer for the save button, while the PDF and video blocks
    // call it after their frame, when the column is no longer empty, and get none.
    const auto caption = [&](const QString &symbolName) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(symbol(symbolName, 11, AppColor::muted(), block));
        row->addWidget(textLabel(displayName(), AppFont::geist(11.5), AppColor::muted(),
                                 QStringLiteral("attachmentCaption"), block));
        row->addWidget(
            textLabel(size, AppFont::geistMono(10), AppColor::muted2(), QStringLiteral("attachmentSize"), block));
        row->addStretch(1);
        // A caption on the block's top row ends before the save button that lies over its trailing corner,
        // and is as tall as the button, so that the button stands centred on it.
        if (column->isEmpty())
            row->addItem(new QSpacerItem(saveButtonSize().width(), saveButtonSize().height(), QSizePolicy::Fixed,
                                         QSizePolicy::Fixed));
        column->addLayout(row);
    };
    switch (AttachmentFiles::kindOf(type)) {
    case AttachmentFiles::Kind::image: {
        auto *image = new ThumbnailImage(
            QUrl::fromLocalFile(m_localPath), 620, [this] { return fileChip(false); },
            m_source.thumbnails ? m_source.thumbnails : ThumbnailLoader(&decodeThumbnail), 10, block);
        image->setObjectName(QStringLiteral("attachmentImage"));
        // The picture is wider or narrower than its placeholder: the save button follows its corner.
        connect(image, &ThumbnailImage::stateChanged, this, &AttachmentPreview::placeSaveButton, Qt::QueuedConnection);
        column->addWidget(image, 0, Qt::AlignLeft);
        break;
    }
    case AttachmentFiles::Kind::text: {
        caption(QStringLiteral("doc.text"));
        auto *box = new RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), block);
        box->setMaximumWidth(480);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(10, 10, 10, 10);
        QLabel *text = textLabel(QString(), AppFont::geistMono(11), AppColor::fgSoft(),
                                 QStringLiteral("attachmentSnippet"), box);
        text->setWordWrap(true);
        inner->addWidget(text);
        column->addWidget(box);
        QLabel *more = textLabel(QStringLiteral("\u2026truncated \u00b7 click to open"), AppFont::geistMono(10),
                                 AppColor::muted2(), QStringLiteral("attachmentTruncated"), block);
        more->hide();
        column->addWidget(more);
        // The snippet label is the context of this connection, so a result that arrives after the
        // block was replaced is dropped. `more` belongs to the same block and is deleted along
        // with it, so the captured pointers are valid whenever the callback runs. Until then the
        // box is empty.
        QCoro::connect(snippetOf(m_localPath), text, [text, more](const AttachmentFiles::Snippet &snippet) {
            text->setText(snippet.text);
            more->setVisible(snippet.truncated);
        });
        break;
    }
    case AttachmentFiles::Kind::audio: {
        auto *panel = new RoundedPanel(AppColor::soft(), 8, AppColor::hairline(), block);
        auto *row = new QHBoxLayout(panel);
        // The save button stands in the top-right corner: the row ends clear of it, as the file chip does.
        row->setContentsMargins(10, 8, std::max(10, saveButtonSize().width()), 8);
        row->setSpacing(8);
        row->addWidget(symbol(QStringLiteral("waveform"), 14, AppColor::fgSoft(), panel));
        row->addWidget(textLabel(displayName(), AppFont::geist(12, QFont::Medium), AppColor::fgSoft(),
                                 QStringLiteral("attachmentName"), panel));
        row->addStretch(1);
        QLabel *sizeLabel
            = textLabel(size, AppFont::geistMono(10), AppColor::muted2(), QStringLiteral("attachmentSize"), panel);
        row->addWidget(sizeLabel);
        column->addWidget(panel);
        // Says why there is no player, as a clip does; the save button is the way to hear it.
        if (m_mediaUnplayable || !VideoPreview::backendAvailable()) {
            sayCantPlay(*sizeLabel, tr("can't play here, save it to listen"));
            break;
        }
        // A round glyph in the accent, as the video's own control: it follows the player, so a memo that
        // played to its end offers Play again.
        auto *play = new QToolButton(panel);
        play->setObjectName(QStringLiteral("attachmentPlay"));
        play->setFont(SymbolGlyphs::font(16));
        play->setFixedSize(28, 28);
        play->setCursor(Qt::PointingHandCursor);
        play->setStyleSheet(QStringLiteral("QToolButton { color: white; background: %1; border: none;"
                                           " border-radius: 14px; } QToolButton:hover { background: %2; }")
                                .arg(AppColor::accent().name(), AppColor::accent().darker(112).name()));
        // backendAvailable() was true just above, which also means that the module pointer is not
        // null. The player is a child of the button, so replacing the block ends it too.
        MediaPlayback *player = MediaModule::get()->playback(m_localPath, false, play);
        const auto showState = [player, play] {
            const bool playing = player->isPlaying();
            play->setText(SymbolGlyphs::text(playing ? u"pause.fill" : u"play.fill"));
            play->setAccessibleName(playing ? tr("Pause") : tr("Play"));
            play->setToolTip(play->accessibleName());
        };
        // Sets the first glyph by hand, since playingChanged reports only later changes.
        showState();
        connect(player, &MediaPlayback::playingChanged, play, showState);
        // Queued: the player that reports is among the widgets the rebuild replaces.
        connect(
            player, &MediaPlayback::failed, this,
            [this] {
                // The flag sends the next readyBlock() down the branch without a player. If it
                // were not set, the rebuild would make a new player for the same file, which could
                // fail and cause another rebuild. The exchange lets only the first of several
                // queued reports rebuild.
                if (std::exchange(m_mediaUnplayable, true))
                    return;
                rebuild();
            },
            Qt::QueuedConnection);
        connect(play, &QToolButton::clicked, player,
                [player] { player->isPlaying() ? player->pause() : player->play(); });
        row->addWidget(play);
        break;
    }
    case AttachmentFiles::Kind::pdf:
        // The preview is made without a parent; mediaFrame() takes it over. The caption follows
        // the frame, so the save button stays in the frame's corner.
        column->addWidget(mediaFrame(new PdfPagePreview(m_localPath, displayName()), QSize(360, 400), block));
        caption(QStringLiteral("doc.richtext"));
        break;
    case AttachmentFiles::Kind::video:
        if (m_mediaUnplayable || !VideoPreview::backendAvailable()) {
            // Says why there is no player; the save button is the way to watch it.
            QWidget *chip = fileChip(false);
            if (auto *size = chip->findChild<QLabel *>(QStringLiteral("attachmentSize")))
                sayCantPlay(*size, tr("can't play here, save it to watch"));
            column->addWidget(chip);
            break;
        }
        {
            auto *video = new VideoPreview(m_localPath);
            // Queued: the preview that reports is among the widgets the rebuild replaces.
            connect(
                video, &VideoPreview::unplayable, this,
                [this] {
                    // Must be set before rebuild(), which reads it through readyBlock() and then
                    // shows the file chip in place of another VideoPreview.
                    m_mediaUnplayable = true;
                    rebuild();
                },
                Qt::QueuedConnection);
            column->addWidget(mediaFrame(video, QSize(420, 236), block));
            caption(QStringLiteral("film"));
        }
        break;
    case AttachmentFiles::Kind::file:
        column->addWidget(fileChip(false));
        break;
    }
    // The save button above the block's top-right corner.
    QToolButton *save = saveButton(block);
    // The handler reads the name and path when it is pressed, not when the button was made.
    connect(save, &QToolButton::clicked, this, [this] {
        QString proposed = displayName();
        if (proposed.isEmpty())
            proposed = m_fileId;
        const QString target = QFileDialog::getSaveFileName(this, tr("Save\u2026"), proposed);
        // A cancelled dialog returns an empty string.
        if (target.isEmpty())
            return;
        QFile source(m_localPath);
        QFile out(target);
        // The order of the two opens matters: the target is created or truncated only once the
        // source has been opened, so a cached file that has gone does not empty an existing
        // target.
        if (source.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(source.readAll());
    });
    save->raise();
    return block;
}

void AttachmentPreview::sayCantPlay(QLabel &size, const QString &reason)
{
    // The reason is added after a known size with a dot between them, and stands alone when the
    // size is empty.
    size.setText(size.text().isEmpty() ? reason : size.text() + QStringLiteral(" \u00b7 ") + reason);
    // Needed for the chip, whose empty size label was hidden when it was built.
    size.setVisible(true);
}

QToolButton *AttachmentPreview::saveButton(QWidget *parent)
{
    auto *save = new QToolButton(parent);
    save->setObjectName(QStringLiteral("attachmentSave"));
    save->setAccessibleName(tr("Save\u2026"));
    save->setToolTip(tr("Save\u2026"));
    save->setText(SymbolGlyphs::text(QStringLiteral("arrow.down.circle.fill")));
    save->setFont(SymbolGlyphs::font(15));
    save->setAutoRaise(true);
    return save;
}

// Rows are laid out before their save button exists, so the room it needs is measured on a
// throwaway button with the same font and glyph. The static inside the function delays this until
// the first call, when the application object a widget requires is there, and then keeps the
// result.
QSize AttachmentPreview::saveButtonSize()
{
    static const QSize size = [] {
        const std::unique_ptr<QToolButton> probe(saveButton(nullptr));
        return probe->sizeHint();
    }();
    return size;
}

QWidget *AttachmentPreview::mediaFrame(QWidget *media, QSize size, QWidget *parent)
{
    auto *frame = new RoundedPanel(AppColor::soft(), 10, AppColor::hairline(), parent);
    frame->setObjectName(QStringLiteral("attachmentMediaFrame"));
    frame->setFixedSize(size);
    auto *inner = new QVBoxLayout(frame);
    // The one-pixel margin leaves the panel's edge uncovered. A video frame of 420 by 236 thus
    // gives its content at most 418 by 234.
    inner->setContentsMargins(1, 1, 1, 1);
    media->setParent(frame);
    inner->addWidget(media);
    return frame;
}

void AttachmentPreview::rebuild()
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Hidden now: until it is deleted it would lie under the new content.
        m_content->hide();
        // Deletion waits for the event loop, so a handler that was called from a widget in the old
        // block can still return through it.
        m_content->deleteLater();
        m_content = nullptr;
    }
    setAccessibleName(displayName());
    switch (state()) {
    case State::ready:
        m_content = readyBlock();
        setCursor(Qt::PointingHandCursor);
        break;
    case State::failed:
        m_content = failedChip();
        unsetCursor();
        break;
    case State::loading: {
        auto *chip = new RoundedPanel(AppColor::softer(), 8, std::nullopt, this);
        chip->setObjectName(QStringLiteral("attachmentPlaceholder"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(8);
        auto *spinner = new ActivitySpinner(12, chip);
        spinner->setObjectName(QStringLiteral("attachmentSpinner"));
        row->addWidget(spinner);
        row->addWidget(
            textLabel(displayName(), AppFont::geist(11.5), AppColor::muted(), QStringLiteral("attachmentName"), chip));
        chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_content = chip;
        unsetCursor();
        break;
    }
    }
    m_layout->addWidget(m_content, 0, Qt::AlignLeft);
    // Comes after the new content is in the layout, because the position is worked out from that
    // content's size hint.
    placeSaveButton();
    // Emitted on each rebuild, even when state() has not changed, as when a clip turns out to be
    // unplayable and the preview goes from ready to ready.
    Q_EMIT stateChanged();
}

// Can run several times on the same button, since an image reports its state changes here, so each
// branch sets the full style and size. The placeholder and the failure chip have no save button
// and return early.
void AttachmentPreview::placeSaveButton()
{
    if (!m_content)
        return;
    QToolButton *save = m_content->findChild<QToolButton *>(QStringLiteral("attachmentSave"));
    if (!save)
        return;
    const auto *image = m_content->findChild<ThumbnailImage *>(QStringLiteral("attachmentImage"));
    // A picture that failed counts as an ordinary row, so the button gets the plain look and is
    // centred.
    const bool onPicture = image && image->state() != ThumbnailImage::State::failed;
    // On a picture the glyph needs a ground of its own: a dark photo would swallow it.
    constexpr int backedSide = 26;
    constexpr int pictureInset = 8;
    if (onPicture) {
        save->setStyleSheet(
            QStringLiteral("QToolButton#attachmentSave { background: %1; border: none;"
                           " border-radius: %2px; color: %3; }")
                .arg(AppColor::bgElev().name(), QString::number(backedSide / 2), AppColor::fgSoft().name()));
        save->setFixedSize(backedSide, backedSide);
    } else {
        save->setStyleSheet(QString());
        // Undoes setFixedSize() from an earlier pass over the picture; with those limits still in
        // place adjustSize() could not return the button to its natural size.
        save->setMinimumSize(0, 0);
        save->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        save->adjustSize();
    }
    // The hint is used because the layout may not have given new content its width yet. With a
    // hint of 300 and the 26-pixel button, a picture puts it at x = 300 - 26 - 8 = 266 and y = 8.
    // Content narrower than the button is held at x = 0.
    const int right = m_content->sizeHint().width();
    int x = std::max(0, right - save->width());
    int y = 0;
    if (onPicture) {
        x = std::max(0, right - save->width() - pictureInset);
        y = pictureInset;
    } else if (const QLayout *column = m_content->layout(); column && column->count() > 0) {
        // Centred on the block's top row (the chip, the audio player or the caption it belongs to); a page
        // or a video frame keeps it in its corner.
        QLayoutItem *top = column->itemAt(0);
        // A caption row is a layout, so widget() is null and it counts as no frame. A row 44 high
        // with a button 24 high gives y = 10; a button taller than its row stays at 0.
        const bool frame = top->widget() && top->widget()->objectName() == QLatin1String("attachmentMediaFrame");
        if (!frame)
            y = std::max(0, (top->sizeHint().height() - save->height()) / 2);
    }
    save->move(x, y);
    save->raise();
}

void AttachmentPreview::open()
{
    // Callers outside can ask at any time; without a local file there is nothing to open.
    if (m_localPath.isEmpty())
        return;
    // Tests the prefix of the stored type rather than kindOf(), so each type under image/ goes to
    // the lightbox.
    if (mimeType().startsWith(u"image/"))
        ImageLightbox::present(QUrl::fromLocalFile(m_localPath));
    else
        ExternalOpener::openFile(m_localPath);
}

void AttachmentPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the preview, so dragging off before letting go cancels the
    // click. Save, Play and Retry are buttons that accept their own left clicks, so pressing them
    // does not open the file as well.
    if (event->button() == Qt::LeftButton && state() == State::ready && rect().contains(event->position().toPoint()))
        open();
}

} // namespace quillstead
