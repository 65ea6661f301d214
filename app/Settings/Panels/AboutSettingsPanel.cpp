/*
 * Builds the about tab once, in the constructor, as two sections of label and value rows. Facts
 * become selectable text, while links become buttons whose clicks pass through openURL to the
 * opener held in m_open. An address that could not be made is dropped there, so the buttons need
 * no checks of their own.
 */
#include "app/Settings/Panels/AboutSettingsPanel.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "app/Settings/SettingsSection.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "ui/DesignTokens.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quillstead {

namespace {

// One fixed width for every label lines the values up: with the row spacing of 16, each starts 94
// from the left.
constexpr int labelWidth = 78;

// Beside its "Copyright" label the text starts at its "©".
QString withoutLeadingCopyright(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^copyright\\s+(?=©|\\(c\\)|\\d)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString shown = text;
    shown.remove(word);
    return shown;
}

QLabel *lineLabel(const QString &text)
{
    QLabel *label = textLabel(text, AppFont::geist(12.5), AppColor::muted(), QStringLiteral("aboutLabel"));
    label->setFixedWidth(labelWidth);
    return label;
}

// A label and a value on one line, 16 apart, on the first baseline.
QHBoxLayout *line(const QString &label, QWidget *value)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(lineLabel(label), 0, Qt::AlignTop);
    row->addWidget(value, 0, Qt::AlignTop);
    row->addStretch();
    return row;
}

// Selectable by mouse and keyboard so that the text can be copied, for instance into a support
// mail.
QLabel *selectableValue(const QString &text, const QString &name)
{
    QLabel *value = textLabel(text, AppFont::geist(12.5), AppColor::fg(), name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAccessibleName(text);
    return value;
}

QVBoxLayout *stack()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    return column;
}

} // namespace

// An empty opener is replaced here, so m_open can be called without a test; calling an empty
// std::function would throw.
AboutSettingsPanel::AboutSettingsPanel(const std::optional<QString> &supportEmail, Opener open, QWidget *parent)
    : SettingsPanelScroll(28, parent)
    , m_open(open ? std::move(open) : Opener([](const QUrl &url) { SupportLinks::open(url); }))
{
    setObjectName(QStringLiteral("aboutSettingsPanel"));
    setAccessibleName(QStringLiteral("About"));

    auto *about = new SettingsSection(QStringLiteral("ABOUT"), std::nullopt,
                                      QStringLiteral("Check for updates from the tray icon."));
    QVBoxLayout *facts = stack();
    facts->addLayout(line(QStringLiteral("Product"),
                          selectableValue(AppVersion::productNameWithBuild(false), QStringLiteral("aboutProduct"))));
    facts->addLayout(
        line(QStringLiteral("Version"), selectableValue(AppVersion::current(), QStringLiteral("aboutVersion"))));
    facts->addLayout(
        line(QStringLiteral("Copyright"),
             selectableValue(withoutLeadingCopyright(AppVersion::copyright()), QStringLiteral("aboutCopyright"))));
    about->addContent(facts);
    addItem(about);

    auto *support = new SettingsSection(QStringLiteral("SUPPORT"));
    QVBoxLayout *links = stack();
    // Without an address the whole row is left out, label included. The mail URL is made now and
    // kept in the lambda, unlike the page URLs below, which are made at each click and so follow a
    // web base that is set later.
    if (supportEmail) {
        links->addLayout(line(QStringLiteral("Support"),
                              link(*supportEmail, QStringLiteral("aboutSupportMail"),
                                   [this, url = SupportLinks::supportMailtoURL(supportEmail)] { openURL(url); })));
    }
    // A row takes a single widget as its value, so the three links share a container. Its margins
    // are zero to keep the first link in line with the values above.
    auto *pages = new QWidget;
    auto *pageRow = new QHBoxLayout(pages);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->setSpacing(14);
    const std::pair<const char *, const char *> targets[]
        = {{"Help center", "/help"}, {"Privacy", "/privacy"}, {"Terms", "/terms"}};
    for (const auto &[title, path] : targets) {
        // Copied into each lambda, because the click comes long after the loop has ended. The path
        // also completes the object name, as in "aboutLink/help".
        const QString page = QString::fromLatin1(path);
        pageRow->addWidget(link(QString::fromLatin1(title), QStringLiteral("aboutLink") + page,
                                [this, page] { openURL(pageURL(page)); }),
                           0, Qt::AlignVCenter);
    }
    links->addLayout(line(QStringLiteral("Links"), pages));
    support->addContent(links);
    addItem(support);
}

std::optional<QUrl> AboutSettingsPanel::pageURL(const QString &path)
{
    return SupportLinks::webURL(SupportLinks::webBase(), path);
}

// The button is made without a parent, so the caller must place it in a layout that ends up on a
// widget. Using the panel as the connection's context ends the connection when the panel goes.
QAbstractButton *AboutSettingsPanel::link(const QString &text, const QString &name, std::function<void()> action)
{
    auto *button = new PlainTextButton(text, {AppFont::geist(12.5), AppColor::link()});
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

void AboutSettingsPanel::openURL(const std::optional<QUrl> &url) const
{
    // A link that cannot be made (no web base yet) does nothing and says nothing.
    if (url)
        m_open(*url);
}

} // namespace quillstead
