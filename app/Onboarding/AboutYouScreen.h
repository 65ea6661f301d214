#pragma once

#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "core/Services/Account/OnboardingProfile.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace quillstead {

class AppCoordinator;
class OnbButton;
class OnbTextLink;

// What the about-you screen reaches outside itself.
struct AboutYouServices
{
    // Sends a settings update; the HTTP status, or none when nothing was sent or no answer came.
    std::function<QCoro::Task<std::optional<int>>(QJsonObject)> save;
    // The account finished onboarding before (on any computer).
    std::function<bool()> alreadyOnboarded;
    // The signed-in account's first name, read from the local session.
    std::function<std::optional<QString>()> firstName;

    // Over the shared settings store and the application's sign-in.
    static AboutYouServices live(AppCoordinator &app);
};

// The frame around every text input of the screen: a white rounded field outlined in the strong hairline,
// accent-outlined with a soft halo while the input has focus.
class OnbInputChrome : public QWidget
{
    Q_OBJECT

public:
    OnbInputChrome(QWidget *input, int vPad, QWidget *parent = nullptr);

    bool focused() const { return m_focused; }
    QWidget *input() const { return m_input; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_input;
    bool m_focused = false;
};

// The about-you step: an optional profile (name, role, work or personal use, company, links, a few words,
// how the user heard of the product). Continue checks the links, saves, and moves on only when the save is
// accepted (2xx); any other outcome keeps the draft and says so. Skip saves an empty profile without
// waiting and moves on. A save's answer moves the flow only from the step it was made on, while the
// screen is still the one shown; a late answer after Skip, leaving or sign-out changes only its flags.
class AboutYouScreen : public QWidget
{
    Q_OBJECT

public:
    static const QString saveFailedText;
    static const QString linkErrorText;

    AboutYouScreen(OnboardingCoordinator &onboarding, AboutYouServices services, QWidget *parent = nullptr);

    const OnboardingProfileDraft &draft() const { return m_draft; }
    const std::optional<OnboardingProfileDraft::InvalidField> &invalid() const { return m_invalid; }
    bool saving() const { return m_saving; }
    bool saveRejected() const { return m_saveRejected; }
    bool prefilled() const { return m_prefilled; }

    void submit();
    void skip();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> runSave(QPointer<AboutYouScreen> self, QPointer<OnboardingCoordinator> onboarding,
                                     std::function<QCoro::Task<std::optional<int>>(QJsonObject)> save, QJsonObject body,
                                     OnboardingCoordinator::Step madeOn);
    static QCoro::Task<void> runSkip(std::function<QCoro::Task<std::optional<int>>(QJsonObject)> save);

    QWidget *buildContent();
    QWidget *buildFooter();
    QWidget *field(const QString &label, QWidget *control, QLabel **error = nullptr, QLabel **title = nullptr);
    QLineEdit *input(const QString &label, const QString &example, int limit,
                     std::function<void(const QString &)> write, QWidget **framed);
    void addLinkRow();
    void orderTabs();
    void draftChanged();
    void refresh();
    void advanceFlow();

    OnboardingCoordinator &m_onboarding;
    AboutYouServices m_services;
    OnboardingProfileDraft m_draft;
    std::optional<OnboardingProfileDraft::InvalidField> m_invalid;
    bool m_prefilled = false;
    bool m_saving = false;
    bool m_saveRejected = false;
    // Skipped or moved on: a late answer no longer moves the flow.
    bool m_left = false;

    QLineEdit *m_firstName = nullptr;
    QWidget *m_companyRow = nullptr;
    QLabel *m_websiteError = nullptr;
    QList<QWidget *> m_usageSegments;
    QWidget *m_linksField = nullptr;
    QLabel *m_linksTitle = nullptr;
    QVBoxLayout *m_linkRows = nullptr;
    QList<QLineEdit *> m_linkInputs;
    QList<QLabel *> m_linkErrors;
    OnbTextLink *m_addLink = nullptr;
    QPlainTextEdit *m_about = nullptr;
    QLabel *m_counter = nullptr;
    QList<QWidget *> m_chips;
    QWidget *m_otherField = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_rejected = nullptr;
    OnbButton *m_skip = nullptr;
    OnbButton *m_continue = nullptr;
};

} // namespace quillstead
