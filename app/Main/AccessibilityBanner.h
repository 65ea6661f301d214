#pragma once

#include "app/Services/Account/PermissionsService.h"

#include <QWidget>

class QLabel;

namespace quillstead {

class AccentPillButton;
class GlyphButton;
class GlyphIcon;

// The strip at the top of the main window that says why dictation cannot type into other
// applications: a warning while assistive technologies are off, or a relaunch prompt once they were
// switched on but this process cannot post key events before a restart. Takes no space otherwise.
class AccessibilityBanner : public QWidget
{
    Q_OBJECT

public:
    enum class Face { none, warning, relaunch };

    // The face for the inputs, in the order the rules are tried.
    static Face faceFor(bool didCompleteOnboarding, PermissionsService::Status accessibility, bool needsRelaunch,
                        bool dismissed);

    explicit AccessibilityBanner(QWidget *parent = nullptr);

    void setState(bool didCompleteOnboarding, PermissionsService::Status accessibility, bool needsRelaunch);
    Face face() const { return m_face; }
    bool isDismissed() const { return m_dismissed; }

Q_SIGNALS:
    void turnOnRequested();
    void relaunchRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshFace();

    bool m_didCompleteOnboarding = false;
    PermissionsService::Status m_accessibility = PermissionsService::Status::unknown;
    bool m_needsRelaunch = false;
    bool m_dismissed = false;
    Face m_face = Face::none;
    GlyphIcon *m_warningIcon;
    GlyphIcon *m_relaunchIcon;
    QLabel *m_title;
    QLabel *m_body;
    AccentPillButton *m_turnOn;
    AccentPillButton *m_relaunch;
    GlyphButton *m_dismiss;
};

} // namespace quillstead
