/*
 * Switches a stacked pane back and forth to show that the host calls its factory on being shown
 * and drops the screen on being hidden, so a later visit starts with a new screen.
 */
#include "app/Main/Design/FreshScreenHost.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace quillstead;

TEST(FreshScreenHost, EachShowingMakesANewScreenAndLeavingDeletesIt)
{
    int made = 0;
    QStackedWidget pane;
    auto *other = new QLabel(QStringLiteral("thread"));
    auto *host = new FreshScreenHost([&made](QWidget *parent) {
        ++made;
        return new QLabel(QStringLiteral("screen %1").arg(made), parent);
    });
    // The first widget added becomes the current one, so the host starts hidden.
    pane.addWidget(other);
    pane.addWidget(host);
    pane.show();
    EXPECT_EQ(made, 0) << "a pane never shown makes nothing";

    pane.setCurrentWidget(host);
    ASSERT_NE(host->screen(), nullptr);
    EXPECT_TRUE(host->screen()->isVisible());
    const QPointer<QWidget> first = host->screen();

    pane.setCurrentWidget(other);
    EXPECT_EQ(host->screen(), nullptr);
    // The host's screen() is null at once, but the widget itself is freed by a deferred delete,
    // which has to be delivered by hand because no event loop runs here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the screen and the work it started go with the pane";

    pane.setCurrentWidget(host);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(static_cast<QLabel *>(host->screen())->text(), QStringLiteral("screen 2"));
}
