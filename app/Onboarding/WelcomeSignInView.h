#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quillstead {

class OnbWindow;
class TestimonialColumnView;
class TestimonialPhotoCache;

// What the sign-in screen shows.
struct WelcomeSignInViewState
{
    QString primaryTitle;
    std::optional<QString> error;
    bool showSSO = false;
    bool continueEnabled = false;
    int stepCount = 5;
    qint64 cycle = 0; // the testimonial rotation
    // When the browser did not show the sign-in page: why, and the link to open by hand.
    QString linkNotice;
    QString signInLink;
    // The dictation-only path: the subtitle says what is being set up.
    bool dictationOnly = false;
    // "Contact support" after a failure only when there is a mailbox to write to.
    bool canContactSupport = true;

    bool operator==(const WelcomeSignInViewState &) const = default;
};

// The sign-in screen's face: the welcome column (title, subtitle, the primary button, the single
// sign-on link or work e-mail row, the agreement line, when no browser showed the page the link to
// select or copy, and after a failure the error and "Contact support") beside the 520-point
// testimonial column. Values in, intents out.
class WelcomeSignInView final : public QWidget
{
    Q_OBJECT
public:
    // `photos` holds the testimonial portraits and outlives the view.
    explicit WelcomeSignInView(TestimonialPhotoCache &photos, QWidget *parent = nullptr);

    void setState(const WelcomeSignInViewState &state);
    const WelcomeSignInViewState &state() const { return m_state; }
    TestimonialColumnView *testimonialColumn() const { return m_testimonials; }

Q_SIGNALS:
    void primaryClicked();
    void ssoRequested();
    void workEmailEdited(const QString &text);
    void continueClicked();
    void contactSupportClicked();
    void copyLinkClicked();

private:
    void render();

    WelcomeSignInViewState m_state;
    OnbWindow *m_window = nullptr;         // parent: this
    QAbstractButton *m_primary = nullptr;  // parent: the column
    QAbstractButton *m_ssoLink = nullptr;  // parent: the column
    QWidget *m_ssoRow = nullptr;           // parent: the column
    QLineEdit *m_workEmail = nullptr;      // parent: the row
    QAbstractButton *m_continue = nullptr; // parent: the row
    QWidget *m_linkBox = nullptr;          // parent: the column
    QLabel *m_linkNotice = nullptr;        // parent: the box
    QLineEdit *m_link = nullptr;           // parent: the box
    QLabel *m_error = nullptr;
    QLabel *m_subtitle = nullptr;                    // parent: the column                       // parent: the column
    QAbstractButton *m_support = nullptr;            // parent: the column
    TestimonialColumnView *m_testimonials = nullptr; // parent: the content
};

} // namespace quillstead
