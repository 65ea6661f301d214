/*
 * Shows a strip with a link that could not be opened and lets the person copy it. show() fills and
 * unfolds the strip and announces it; fold() empties it again and runs after copying, after
 * dismissing and once at construction. The stored URL doubles as the showing flag, so isShowing()
 * and painting follow from whether it is empty.
 */
#include "app/Main/LinkNotOpenedBanner.h"

#include "app/Main/BannerStrip.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/GlyphButton.h"
#include "ui/Announcer.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// The link as a person reads it: no scheme, at most a line.
QString shownLink(const QUrl &url)
{
    constexpr qsizetype longest = 90;
    // Expects a link with a host, whose text starts with "//" once the scheme is gone. User names
    // and passwords are dropped here, so they are neither shown nor read out.
    QString text = url.toDisplayString(QUrl::RemoveScheme | QUrl::RemoveUserInfo).mid(2); // past "//"
    // A text of 120 characters becomes 89 plus the ellipsis, 90 in all; one of exactly 90 stays
    // whole.
    if (text.size() > longest)
        text = text.left(longest - 1) + QChar(0x2026);
    return text;
}

} // namespace

LinkNotOpenedBanner::LinkNotOpenedBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("linkNotOpenedBanner"));
    QHBoxLayout *row = BannerStrip::row(this);
    BannerStrip::addIcon(row, this, QStringLiteral("link"));
    const BannerStrip::Texts texts = BannerStrip::addTexts(row, this, QStringLiteral("linkNotOpened"));
    m_title = texts.title;
    m_body = texts.body;
    m_link = new QLabel(this);
    m_link->setObjectName(QStringLiteral("linkNotOpenedLink"));
    m_link->setFont(AppFont::geist(12, QFont::Medium));
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // By default a label guesses the format, and a link with tag-like text could be drawn as
    // markup.
    m_link->setTextFormat(Qt::PlainText);
    // Takes the row's last item, which has to be the text column: this must come after addTexts()
    // and before the buttons are added.
    if (auto *column = qobject_cast<QVBoxLayout *>(row->itemAt(row->count() - 1)->layout()))
        column->addWidget(m_link);
    m_copy = new AccentPillButton(LinkNotOpenedCopy::copy, AppFont::geist(12, QFont::DemiBold), QMargins(12, 5, 12, 5),
                                  this);
    m_copy->setObjectName(QStringLiteral("linkNotOpenedCopy"));
    m_copy->setAccessibleName(LinkNotOpenedCopy::copyName);
    m_dismiss = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted()}, 18, this);
    m_dismiss->setObjectName(QStringLiteral("linkNotOpenedDismiss"));
    m_dismiss->setAccessibleName(LinkNotOpenedCopy::dismiss);
    row->addWidget(m_copy);
    row->addWidget(m_dismiss);
    m_announcer = new Announcer(this);

    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Copies the full encoded URL, not the shortened text on the label. It must run before
        // fold(), which clears m_url.
        QGuiApplication::clipboard()->setText(m_url.toString(QUrl::FullyEncoded));
        fold();
    });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { fold(); });
    fold();
}

// Hides QWidget::show() by name. A second call while the strip is up replaces the link, so only
// the latest can be copied.
void LinkNotOpenedBanner::show(const QUrl &url, bool noOpener)
{
    m_url = url;
    m_title->setText(LinkNotOpenedCopy::title);
    m_body->setText(noOpener ? LinkNotOpenedCopy::noOpener : LinkNotOpenedCopy::failed);
    m_link->setText(shownLink(url));
    for (QWidget *part :
         {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_body), static_cast<QWidget *>(m_link),
          static_cast<QWidget *>(m_copy), static_cast<QWidget *>(m_dismiss)})
        part->setVisible(true);
    BannerStrip::setFolded(this, false);
    m_announcer->announce(LinkNotOpenedCopy::title + QStringLiteral(". ") + m_body->text() + u' ' + m_link->text());
}

void LinkNotOpenedBanner::fold()
{
    // Asked before anything is hidden, since hiding the focused button moves the focus. With no
    // focused widget this is false.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    m_url.clear();
    // Without a face the labels hold no words: a label at no height is still read out by a screen reader.
    for (QLabel *label : {m_title, m_body, m_link}) {
        label->clear();
        label->setVisible(false);
    }
    m_copy->setVisible(false);
    m_dismiss->setVisible(false);
    BannerStrip::setFolded(this, true);
    // Gives the keyboard a place to go on from once the pressed button is gone.
    if (hadFocus && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void LinkNotOpenedBanner::paintEvent(QPaintEvent *)
{
    if (isShowing())
        BannerStrip::paint(this);
}

} // namespace quillstead
