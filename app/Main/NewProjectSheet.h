#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace quillstead {

class AccentPillButton;
class ModalScope;
class OpacityFade;
class RoundedPanel;

// The modal card, over a dimmed backdrop covering the whole window, in which the user names a new
// project. Emits the trimmed name to create, or a dismissal; the host lowers the flag either way.
// The onboarding tokens are not built yet, so the main window's stand in for them. It enters and
// leaves with a 0.2 s ease-in-out fade; a sheet on its way out takes no input. While in, it holds the
// keyboard (Tab cycles its controls, Escape dismisses) and gives the focus back as it leaves.
class NewProjectSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxCardWidth = 460;
    static constexpr int edgeMargin = 28;
    static constexpr int fadeMs = 200;

    explicit NewProjectSheet(QWidget *parent = nullptr);

    // The name to create: trimmed of white space and newlines, none when nothing is left.
    static std::optional<QString> creatableName(const QString &name);

    QLineEdit *nameField() const { return m_name; }
    AccentPillButton *createButton() const { return m_create; }
    RoundedPanel *card() const { return m_card; }
    // Runs the creation (the button and Return in the field): nothing for a blank name.
    void create();
    // The backdrop, the close button and Escape.
    void dismiss();

    // Shows the sheet and fades it in, from where a fade out had got to.
    void enter();
    // Fades the sheet out; `gone` runs once it is invisible, unless enter() turned it back first.
    void leave(std::function<void()> gone);
    // Fading out, or faded out and waiting to go.
    bool isLeaving() const;
    OpacityFade *fade() const { return m_fade; }
    ModalScope *scope() const { return m_scope; }

Q_SIGNALS:
    void createRequested(const QString &name);
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeCard();

    RoundedPanel *m_card;
    QLineEdit *m_name;
    AccentPillButton *m_create;
    OpacityFade *m_fade; // parent: this
    ModalScope *m_scope; // parent: this
};

} // namespace quillstead
