#pragma once

// Holds a pane's screen and makes it afresh each time the pane is shown: the screen's own state
// (filters, open forms, folded groups) starts over, and its appearance work runs again. Leaving the
// pane deletes the screen, which ends that work.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillstead {

class FreshScreenHost final : public QWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    explicit FreshScreenHost(Factory factory, QWidget *parent = nullptr);

    // Null while the pane is hidden.
    QWidget *screen() const { return m_screen; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Factory m_factory;
    QPointer<QWidget> m_screen;
};

} // namespace quillstead
