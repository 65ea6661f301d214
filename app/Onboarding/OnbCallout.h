#pragma once

#include <QWidget>

class QLabel;

namespace quillstead {

// A notice on an onboarding screen: its mark, a title and a wrapping body on the soft fill, so that it
// reads as something to act on and not as more of the screen's text.
class OnbCallout final : public QWidget
{
public:
    enum class Mark { notice, relaunch };

    OnbCallout(const QString &objectName, QWidget *parent);

    void set(Mark mark, const QString &title, const QString &body);
    QLabel *title() const { return m_title; }
    QLabel *body() const { return m_body; }

private:
    QLabel *m_mark;
    QLabel *m_title;
    QLabel *m_body;
};

} // namespace quillstead
