#pragma once

#include "app/Services/Account/KeyringCopy.h"

#include <QObject>
#include <QWidget>

class QLabel;

namespace quillstead {

class AccentPillButton;
class GlyphButton;
class KeychainStore;

// The strip at the top of the main window that says the keyring could not keep the sign-in, or could
// not give it back, why, and what to do. Takes no space while the keyring keeps it or once dismissed
// (until the keyring fails in another way).
class KeyringBanner : public QWidget
{
    Q_OBJECT

public:
    explicit KeyringBanner(QWidget *parent = nullptr);

    void setSituation(const KeyringCopy::Situation &situation);
    void setCondition(KeychainCondition condition);
    // While a try is out its button stays pressed down: disabled, so a second press asks nothing more.
    void setTrying(bool trying);
    // Whether the strip shows.
    bool isShowing() const { return m_showing; }

Q_SIGNALS:
    void tryAgainRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    KeyringCopy::Situation m_situation;
    KeychainCondition m_dismissedCondition = KeychainCondition::unknown;
    bool m_showing = false;
    bool m_trying = false;
    QLabel *m_title;
    QLabel *m_body;
    AccentPillButton *m_tryAgain;
    GlyphButton *m_dismiss;
};

// Shows the token store's keyring on a strip and carries out its Try again: the strip is told when a
// try ends whether the keyring failed again. The desktop's keyring program is looked up once, off the
// window's thread. A child of the strip, so it goes with it.
class KeyringBannerBinder final : public QObject
{
    Q_OBJECT

public:
    KeyringBannerBinder(KeyringBanner &banner, KeychainStore &store);

private:
    void refresh();

    KeyringBanner &m_banner;
    KeychainStore &m_store;
    KeyringTool m_tool = KeyringTool::none;
    bool m_trying = false;
    bool m_stillFailing = false;
};

} // namespace quillstead
