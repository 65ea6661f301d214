#include "tests/support/RunAllTests.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Core tests need an event loop (replies, timers, awaited futures) but no display.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillstead"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillsteadTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return quillstead::test::runAllTestsThenSettle();
}
