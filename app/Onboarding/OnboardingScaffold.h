#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quillstead {

class AppScrollView;

// One run of a headline: its text in its font.
struct OnbTextRun
{
    QString text;
    QFont font;
    std::optional<QColor> colour; // the label's own colour when absent
};

// Runs as rich text for a label (each run escaped, in its own font).
QString onbRunsHtml(const QList<OnbTextRun> &runs);

// A scrolling column of centred items, 18 apart, padded 56 left and right, 28 above and 32 below. When
// centred, a short column sits in the vertical middle of the area; a tall one scrolls from the top.
class OnbScreenScaffold : public QWidget
{
    Q_OBJECT

public:
    explicit OnbScreenScaffold(bool centered, QWidget *parent = nullptr);

    bool centered() const { return m_centered; }
    // Appends an item to the column; the scaffold takes ownership.
    void addItem(QWidget *item);
    QWidget *column() const { return m_column; }
    AppScrollView *scrollView() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_centered;
    AppScrollView *m_scroll = nullptr; // parent: this
    QWidget *m_column = nullptr;       // parent: the scroll view
    QVBoxLayout *m_items = nullptr;    // parent: the column
};

// A top-aligned screen: content at the top, footer pinned to the bottom below a flexible gap of at least
// 12, padded 56 left and right, 36 above and 28 below.
class V3Body : public QWidget
{
    Q_OBJECT

public:
    V3Body(QWidget *content, QWidget *footer, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QWidget *footer() const { return m_footer; }

private:
    QWidget *m_content; // parent: this
    QWidget *m_footer;  // parent: this
};

// The left-aligned heading of a V3Body screen: the title with an optional serif italic tail, and an
// optional muted subtitle up to 560 wide.
class V3Head : public QWidget
{
    Q_OBJECT

public:
    V3Head(const QString &title, const std::optional<QString> &italic = std::nullopt,
           const std::optional<QString> &sub = std::nullopt, QWidget *parent = nullptr);

    static QList<OnbTextRun> titleRuns(const QString &title, const std::optional<QString> &italic);

    QLabel *titleLabel() const { return m_title; }
    // Null without a subtitle.
    QLabel *subtitleLabel() const { return m_sub; }

private:
    QLabel *m_title = nullptr; // parent: this
    QLabel *m_sub = nullptr;   // parent: this
};

// A centred headline "<head> <italic>[ <tail>]" with the middle in serif italic, at most size × 18 wide.
class CenteredHeadline : public QLabel
{
    Q_OBJECT

public:
    CenteredHeadline(const QString &head, const QString &italic, const std::optional<QString> &tail, qreal size,
                     QWidget *parent = nullptr);
    // The same headline with other words, for a screen whose state changes what it says.
    void setWords(const QString &head, const QString &italic, const std::optional<QString> &tail = std::nullopt);

    static QList<OnbTextRun> runs(const QString &head, const QString &italic, const std::optional<QString> &tail,
                                  qreal size);

private:
    qreal m_size = 0;
};

// The muted subtitle under a centred headline, at most 540 wide.
class CenteredSubtitle : public QLabel
{
    Q_OBJECT

public:
    explicit CenteredSubtitle(const QString &text, QWidget *parent = nullptr);
};

} // namespace quillstead
