#pragma once

#include <QScrollArea>

namespace quillstead {

enum class ScrollerChrome { automatic, dark };

// A vertical scroll area whose scroll bar can be drawn for a dark ground. The scroll bar palette is
// written only when the chrome changes.
class AppScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit AppScrollView(ScrollerChrome chrome, QWidget *content, QWidget *parent = nullptr);

    ScrollerChrome chrome() const { return m_chrome; }
    void setChrome(ScrollerChrome chrome);
    bool appliedDarkChrome() const { return m_appliedDarkChrome; }
    // How many times the scroll bar's palette was written (for tests of the write-on-change rule).
    int chromeWrites() const { return m_chromeWrites; }

    static QPalette darkScrollerPalette(const QPalette &base);
    // The room between the content and the scroll bar while the bar shows: without it a text that fills its
    // line runs into the bar.
    static constexpr int barGap = 8;

    // Asks for its content's whole height, following it as the content's layout changes: Qt's scroll
    // area asks for the content's first height, and for 24 lines at most, so a layout around it left it
    // scrolling with room to spare.
    void askForContentHeight();
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyChrome();
    void keepClearOfBar();

    ScrollerChrome m_chrome;
    bool m_appliedDarkChrome = false;
    int m_chromeWrites = 0;
    bool m_asksContentHeight = false;
};

} // namespace quillstead
