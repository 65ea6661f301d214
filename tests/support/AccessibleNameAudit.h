#pragma once

#include "ui/AccessibleNames.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillstead::test {

// Fails when an interactive widget under root, shown with it, has no name for assistive technology:
//   EXPECT_TRUE(test::everyInteractiveWidgetIsNamed(&view));
inline ::testing::AssertionResult everyInteractiveWidgetIsNamed(QWidget *root)
{
    const QStringList unnamed = AccessibleNames::unnamedInteractive(root);
    if (unnamed.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "interactive widgets without an accessible name:\n  "
                                         << unnamed.join(QStringLiteral("\n  ")).toStdString();
}

// Fails when a node under root, shown with it, would be misread (AccessibleNames::misreadNodes).
inline ::testing::AssertionResult everyNodeReadsAsWhatItIs(QWidget *root)
{
    const QStringList misread = AccessibleNames::misreadNodes(root);
    if (misread.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "nodes a screen reader misreads:\n  "
                                         << misread.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace quillstead::test
