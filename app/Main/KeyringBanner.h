#pragma once

#include "core/Services/Keychain/KeychainCondition.h"

#include <QWidget>

class QLabel;

namespace quillstead {

class AccentPillButton;
class GlyphButton;

// The strip at the top of the main window that says the keyring could not keep the sign-in, why, and
// what to do; the session goes on meanwhile. Takes no space while the keyring keeps it or once dismissed
// (until the keyring fails in another way).
class KeyringBanner : public QWidget
{
    Q_OBJECT

public:
    explicit KeyringBanner(QWidget *parent = nullptr);

    void setCondition(KeychainCondition condition);
    // Whether the strip shows.
    bool isShowing() const { return m_showing; }

Q_SIGNALS:
    void tryAgainRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    KeychainCondition m_condition = KeychainCondition::unknown;
    KeychainCondition m_dismissedCondition = KeychainCondition::unknown;
    bool m_showing = false;
    QLabel *m_title;
    QLabel *m_body;
    AccentPillButton *m_tryAgain;
    GlyphButton *m_dismiss;
};

} // namespace quillstead
