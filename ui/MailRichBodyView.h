#pragma once

#include "core/Actions/Mail/MailThread.h"

#include <QColor>
#include <QMap>
#include <QTextBrowser>
#include <QTextFormat>

#include <optional>

namespace quillstead {

// The body of one e-mail as rich text: read-only and selectable, links in the accent colour. It never
// follows a link by itself: a click on a safe http(s) link asks for an open through openUrlRequested,
// after a confirmation when the link's text names another site. Its height comes from a copy of the
// text laid out at the width offered, cached for up to eight widths.
class MailRichBodyView : public QTextBrowser
{
    Q_OBJECT

public:
    // Set on the characters of a linked run whose visible text names another site.
    static constexpr int mailLinkWarn = QTextFormat::UserProperty + 0x4d4c;
    // The width measured when none (or an infinite one) is offered.
    static constexpr qreal defaultWidth = 480;

    explicit MailRichBodyView(QWidget *parent = nullptr);

    // Replaces the text unless paragraphs and colours equal what is shown; a change empties the
    // height cache.
    void setContent(const MailRichParagraphs &paragraphs, const QColor &accent, const QColor &foreground);
    bool hasContent() const { return m_applied.has_value(); }

    // The height the text needs at a width (none: defaultWidth), rounded up to a whole pixel.
    // Cached once content is set; before that it is measured and not stored.
    int measuredHeight(std::optional<qreal> width);
    int cachedWidthCount() const { return int(m_measured.size()); }

    // The character index's link, opened the way a click opens it: nothing for another scheme, a
    // confirmation first for a warned link.
    void activateLink(const QUrl &url, int position);

    static QFont bodyFont();
    static QColor warningColour();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openUrlRequested(const QUrl &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Key
    {
        MailRichParagraphs paragraphs;
        QColor accent;
        QColor foreground;
        friend bool operator==(const Key &, const Key &) = default;
    };

    void build(QTextDocument &document, const Key &key) const;
    static int layoutHeight(const QTextDocument &document, qreal width);

    std::optional<Key> m_applied;
    QMap<qreal, int> m_measured;
    int m_activationPosition = -1;
};

} // namespace quillstead
