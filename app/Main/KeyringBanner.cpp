/*
 * Shows the keyring's state on a strip and runs its retry. The binder reads the store, pushes a
 * whole situation and the trying flag into the banner, and the banner's refresh() turns these into
 * texts, buttons and height. A press on Try again travels back as a signal to the binder, which
 * starts the store's operation and waits for settled() to learn how it ended.
 */
#include "app/Main/KeyringBanner.h"

#include "app/Main/BannerStrip.h"
#include "app/Main/Design/AccentPillButton.h"
#include "app/Main/Design/GlyphButton.h"
#include "core/Services/Keychain/KeychainStore.h"
#include "ui/DesignTokens.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>

namespace quillstead {

KeyringBanner::KeyringBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyringBanner"));
    QHBoxLayout *row = BannerStrip::row(this);
    BannerStrip::addIcon(row, this, QStringLiteral("lock.fill"));
    const BannerStrip::Texts texts = BannerStrip::addTexts(row, this, QStringLiteral("keyringBanner"));
    m_title = texts.title;
    m_body = texts.body;
    m_tryAgain = new AccentPillButton(KeyringCopy::tryAgain, AppFont::geist(12, QFont::DemiBold),
                                      QMargins(12, 5, 12, 5), this);
    m_tryAgain->setObjectName(QStringLiteral("keyringTryAgain"));
    m_tryAgain->setAccessibleName(KeyringCopy::tryAgain);
    m_dismiss = new GlyphButton({QStringLiteral("xmark"), 11, AppColor::muted()}, 18, this);
    m_dismiss->setObjectName(QStringLiteral("keyringDismiss"));
    m_dismiss->setAccessibleName(KeyringCopy::dismiss);
    row->addWidget(m_tryAgain);
    row->addWidget(m_dismiss);

    connect(m_tryAgain, &QAbstractButton::clicked, this, &KeyringBanner::tryAgainRequested);
    // Only the condition is remembered, so a new tool or a repeated failure under the same
    // condition leaves the strip hidden. One condition is held at a time: dismissing a second one
    // lets the first show again.
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        m_dismissedCondition = m_situation.condition;
        refresh();
    });
    refresh();
}

void KeyringBanner::setSituation(const KeyringCopy::Situation &situation)
{
    m_situation = situation;
    refresh();
}

// Changes the condition alone; the other parts of the last situation stay as they were.
void KeyringBanner::setCondition(KeychainCondition condition)
{
    KeyringCopy::Situation situation = m_situation;
    situation.condition = condition;
    setSituation(situation);
}

void KeyringBanner::setTrying(bool trying)
{
    m_trying = trying;
    refresh();
}

void KeyringBanner::refresh()
{
    const QString body = KeyringCopy::body(m_situation);
    // An empty body means there is nothing to tell. As m_dismissedCondition starts at unknown, an
    // unknown condition shows nothing until some other condition has been dismissed.
    m_showing = !body.isEmpty() && m_situation.condition != m_dismissedCondition;
    // Without a face the labels hold no words: a label at no height is still read out by a screen reader.
    m_title->setText(m_showing ? KeyringCopy::title(m_situation) : QString());
    m_body->setText(m_showing ? body : QString());
    m_title->setVisible(m_showing);
    m_body->setVisible(m_showing);
    m_tryAgain->setVisible(m_showing && KeyringCopy::offersTryAgain(m_situation.condition));
    m_tryAgain->setEnabled(!m_trying);
    m_dismiss->setVisible(m_showing);
    BannerStrip::setFolded(this, !m_showing);
}

void KeyringBanner::paintEvent(QPaintEvent *)
{
    if (!m_showing)
        return;
    BannerStrip::paint(this);
}

KeyringBannerBinder::KeyringBannerBinder(KeyringBanner &banner, KeychainStore &store)
    : QObject(&banner) // parent: the strip
    , m_banner(banner)
    , m_store(store)
{
    // The "still failing" note belonged to the old condition. m_trying is left alone, so the
    // settled() of a try under way is still taken as its end.
    connect(&store, &KeychainStore::conditionChanged, this, [this] {
        m_stillFailing = false;
        refresh();
    });
    connect(&store, &KeychainStore::settled, this, [this] {
        // settled() also ends operations that no press started; those only refresh the strip and
        // must not count as a failed try.
        if (m_trying) {
            m_trying = false;
            m_stillFailing = KeyringCopy::offersTryAgain(m_store.condition());
        }
        refresh();
    });
    connect(&banner, &KeyringBanner::tryAgainRequested, this, [this] {
        // The flags are set before the store is called, so that a settled() arriving from inside
        // that call would already find m_trying true and end the try.
        m_trying = true;
        m_stillFailing = false;
        refresh();
        // Every try hands the keyring an operation, so its end comes as settled().
        m_store.rememberAgain();
    });
    refresh();
    // The lookup may outlast the binder, so its result is posted to the application object. The
    // pointer is tested on the window's thread, where the binder is also destroyed, so it cannot
    // vanish between the test and the use. Until then m_tool stays at none.
    QThreadPool::globalInstance()->start([self = QPointer<KeyringBannerBinder>(this)] {
        const KeyringTool tool = KeyringTools::installed();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, tool] {
                if (!self)
                    return;
                self->m_tool = tool;
                self->refresh();
            },
            Qt::QueuedConnection);
    });
}

void KeyringBannerBinder::refresh()
{
    // The values are matched to the situation's fields by position, so their order matters.
    m_banner.setSituation({m_store.condition(), m_store.signInUnread(), m_tool, m_stillFailing});
    m_banner.setTrying(m_trying);
}

} // namespace quillstead
