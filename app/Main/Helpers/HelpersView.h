#pragma once

// The Helpers screen: a header, then either the starter library (while open) or the Discover and
// Running tabs under a segmented control. Discover invites the user to describe a helper (sent to
// the assistant thread), offers example chips and the library door; Running lists what works for
// the user. Each appearance refreshes the scheduled jobs, then the skills. Main thread.

#include "app/Main/Helpers/RunningPane.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace quillstead {

class HelperAskBar;
class LibraryDoor;
class MotionValue;
class OutlinePill;

enum class HelperTab { discover, running };

class HelpersView : public QWidget
{
    Q_OBJECT
public:
    // Builds the starter library; `onBack` leaves it.
    using LibraryFactory = std::function<QWidget *(QWidget *parent, std::function<void()> onBack)>;

    struct Services
    {
        // Sends a request to the assistant thread (which trims it and ignores a blank one).
        std::function<void(const QString &)> ask;
        std::function<void()> openCatchup;
        ScheduledStore *scheduled = nullptr; // not owned
        SavedSkillsStore *skills = nullptr;  // not owned
        // Without it the door opens a plain page with only its way back.
        LibraryFactory library;
        RunningPane::SkillEditor editSkill;
        // The header's trailing control (the team invitation); none without it.
        std::function<QWidget *(QWidget *parent)> headerAccessory;
    };

    // How long the screen's changes take (ease-out); none when the desktop asks for less motion.
    static constexpr int tabMs = 160;
    static constexpr int libraryOpenMs = 200;
    static constexpr int libraryCloseMs = 180;
    static constexpr int doorScrollMs = 300;

    explicit HelpersView(Services services, QWidget *parent = nullptr);
    ~HelpersView() override;

    HelperTab tab() const { return m_tab; }
    // The new tab fades in over `motionMs`.
    void setTab(HelperTab tab, int motionMs = tabMs);
    bool isLibraryOpen() const { return m_library != nullptr; }
    // The library moves in from the trailing edge, or back out, fading; over `motionMs` when given,
    // else the door's own time. The state changes at once.
    void setLibraryOpen(bool open, std::optional<int> motionMs = std::nullopt);
    // The assistant key's label ("Right ⌥") for the key caps.
    void setAssistantKeyLabel(const QString &label);
    // Scheduled jobs plus on-call skills.
    int runningCount() const;
    // Sends the ask bar's text to the assistant thread and clears the field.
    void submitAsk();

    HelperAskBar *askBar() const { return m_askBar; }
    QAbstractButton *discoverSegment() const { return m_discoverSeg; }
    QAbstractButton *runningSegment() const { return m_runningSeg; }
    LibraryDoor *libraryDoor() const { return m_door; }
    QList<QAbstractButton *> exampleChips() const { return m_chips; }
    RunningPane *runningPane() const { return m_running; }
    QWidget *library() const { return m_library; }
    QLabel *hintKeycap() const { return m_keycap; }
    QScrollArea *discoverScroll() const { return m_discoverScroll; }
    // Scrolls the Discover tab so the library door sits at the bottom of the visible area.
    void scrollDoorIntoView();
    // The tab page fading in and the scroll to the door; what a test drives to their ends.
    MotionValue *pageFade() const { return m_pageFade; }
    MotionValue *doorScroll() const { return m_doorScroll; }

Q_SIGNALS:
    void tabChanged(quillstead::HelperTab tab);
    void libraryOpenChanged(bool open);
    // The Discover tab scrolled or the library moved: controls are elsewhere on screen now.
    void contentMoved();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildDiscover();
    void renderSegments();
    void showSegments(bool animate, int motionMs);
    void fadeInPage(QWidget *page, int motionMs);

    Services m_services;
    // Read once per screen: its changes animate.
    bool m_animate;
    HelperTab m_tab = HelperTab::discover;
    quint64 m_appearances = 0;
    QStackedWidget *m_pages;
    QWidget *m_tabs;
    QStackedWidget *m_tabPages;
    QAbstractButton *m_discoverSeg;
    QAbstractButton *m_runningSeg;
    HelperAskBar *m_askBar = nullptr;
    LibraryDoor *m_door = nullptr;
    QLabel *m_keycap = nullptr;
    QScrollArea *m_discoverScroll = nullptr;
    QList<QAbstractButton *> m_chips;
    RunningPane *m_running;
    QWidget *m_library = nullptr;
    MotionValue *m_pageFade;   // parent: this
    MotionValue *m_doorScroll; // parent: this; 0 to 1 from where the scroll started
    QPointer<QWidget> m_fadingPage;
    int m_scrollFrom = 0;
    int m_scrollTo = 0;
};

} // namespace quillstead
