#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

namespace quillstead {

class AccentPillButton;
class Announcer;
class GlyphButton;

namespace LinkNotOpenedCopy {
inline const QString title = QStringLiteral("No browser opened the link");
inline const QString failed = QStringLiteral("Copy it and open it in your browser:");
inline const QString noOpener
    = QStringLiteral("This computer has no program to open web pages with (xdg-open). Copy the link and open it "
                     "in a browser:");
inline const QString copy = QStringLiteral("Copy link");
inline const QString copyName = QStringLiteral("Copy the link that didn't open");
inline const QString dismiss = QStringLiteral("Dismiss the link notice");
} // namespace LinkNotOpenedCopy

// The strip at the top of the main window that says a link the person clicked opened nowhere (no
// browser, or nothing to open web pages with), shows it and offers to copy it; it goes once copied or
// dismissed. Takes no space otherwise.
class LinkNotOpenedBanner : public QWidget
{
    Q_OBJECT

public:
    explicit LinkNotOpenedBanner(QWidget *parent = nullptr);

    void show(const QUrl &url, bool noOpener);
    bool isShowing() const { return !m_url.isEmpty(); }
    QUrl link() const { return m_url; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fold();

    QUrl m_url;
    QLabel *m_title;
    QLabel *m_body;
    QLabel *m_link;
    AccentPillButton *m_copy;
    GlyphButton *m_dismiss;
    Announcer *m_announcer;
};

} // namespace quillstead
