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

private:
    void applyChrome();

    ScrollerChrome m_chrome;
    bool m_appliedDarkChrome = false;
    int m_chromeWrites = 0;
};

} // namespace quillstead
