#pragma once

#include "core/Actions/Mail/BookingViewSource.h"
#include "core/Services/Async/Cancellation.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quillstead {

// A small rendition of the user's booking page inside a message that links to it: the open slots
// in the page's own zone, the first one suggested. Read-only. Without a snapshot it fetches one the
// first time it is shown, once in its life (a failure keeps the loading look; nothing retries), and
// the fetch is cancelled when the preview goes.
class BookingLinkPreview : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { full, compact };

    BookingLinkPreview(const QString &token, const std::optional<QString> &recipientFirstName, Mode mode,
                       const std::optional<BookingView> &snapshot = std::nullopt,
                       BookingViewSource &source = BookingViewSource::shared(), QWidget *parent = nullptr);
    ~BookingLinkPreview() override;
    // A preview for a link found in a text; null when it has no token or an empty one.
    static BookingLinkPreview *fromUrl(const QString &url, const std::optional<QString> &recipientFirstName, Mode mode,
                                       QWidget *parent = nullptr);

    const QString &token() const { return m_token; }
    Mode mode() const { return m_mode; }
    const std::optional<BookingView> &snapshot() const { return m_view; }
    bool didFetch() const { return m_didFetch; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> runFetch(QPointer<BookingLinkPreview> self, BookingViewSource *source, QString token,
                                      CancellationToken cancel);
    void rebuild();
    void buildFull(QWidget *content);
    void buildCompact(QWidget *content);

    QString m_token;
    std::optional<QString> m_firstName;
    Mode m_mode;
    std::optional<BookingView> m_view;
    bool m_didFetch = false;
    BookingViewSource &m_source;
    CancellationSource m_lifetime;
    QWidget *m_content = nullptr;
};

} // namespace quillstead
