#include "tests/support/RunAllTests.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run offscreen: no display, no window manager.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QApplication::setApplicationName(QStringLiteral("QuillsteadTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return quillstead::test::runAllTestsThenSettle();
}
