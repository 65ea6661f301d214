#include "app/Main/AccessibilityBanner.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;
using Face = AccessibilityBanner::Face;
using Status = PermissionsService::Status;

namespace {

// The words the banner's labels hold, of the shown ones only or of every one.
QStringList labelTexts(const AccessibilityBanner &banner, bool shownOnly)
{
    QStringList texts;
    for (const QLabel *label : banner.findChildren<QLabel *>()) {
        if ((!shownOnly || label->isVisibleTo(&banner)) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

TEST(AccessibilityBanner, ChoosesItsFace)
{
    struct Row
    {
        const char *name;
        bool onboarded;
        Status accessibility;
        bool needsRelaunch, dismissed;
        Face face;
    };
    const Row rows[] = {
        {"before onboarding, whatever the permission", false, Status::denied, true, false, Face::none},
        {"granted, relaunch needed", true, Status::granted, true, false, Face::relaunch},
        {"relaunch shows although the warning was dismissed", true, Status::granted, true, true, Face::relaunch},
        {"granted, nothing to do", true, Status::granted, false, false, Face::none},
        {"denied", true, Status::denied, false, false, Face::warning},
        {"unknown counts as not granted", true, Status::unknown, false, false, Face::warning},
        {"dismissed warning", true, Status::denied, false, true, Face::none},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AccessibilityBanner::faceFor(row.onboarded, row.accessibility, row.needsRelaunch, row.dismissed),
                  row.face);
    }
}

TEST(AccessibilityBanner, DismissingHidesOnlyTheWarning)
{
    AccessibilityBanner banner;
    banner.resize(900, 60);
    banner.show();
    EXPECT_EQ(banner.face(), Face::none);
    EXPECT_EQ(banner.maximumHeight(), 0);

    int turnOns = 0, relaunches = 0;
    QObject::connect(&banner, &AccessibilityBanner::turnOnRequested, [&] { ++turnOns; });
    QObject::connect(&banner, &AccessibilityBanner::relaunchRequested, [&] { ++relaunches; });
    banner.setState(true, Status::denied, false);
    ASSERT_EQ(banner.face(), Face::warning);
    EXPECT_GT(banner.sizeHint().height(), 0);
    auto *turnOn = banner.findChild<QAbstractButton *>(QStringLiteral("accessibilityTurnOn"));
    auto *dismiss = banner.findChild<QAbstractButton *>(QStringLiteral("accessibilityDismiss"));
    auto *relaunch = banner.findChild<QAbstractButton *>(QStringLiteral("accessibilityRelaunch"));
    ASSERT_TRUE(turnOn && dismiss && relaunch);
    EXPECT_FALSE(relaunch->isVisibleTo(&banner));
    turnOn->click();
    EXPECT_EQ(turnOns, 1);

    dismiss->click();
    EXPECT_EQ(banner.face(), Face::none);
    EXPECT_EQ(banner.maximumHeight(), 0);
    banner.setState(true, Status::denied, false); // a refresh keeps it dismissed
    EXPECT_EQ(banner.face(), Face::none);

    // Granted, and the service asks for a relaunch: shown although dismissed, with no dismiss button.
    banner.setState(true, Status::granted, true);
    ASSERT_EQ(banner.face(), Face::relaunch);
    EXPECT_FALSE(dismiss->isVisibleTo(&banner));
    EXPECT_TRUE(relaunch->isVisibleTo(&banner));
    EXPECT_EQ(banner.findChild<QLabel *>(QStringLiteral("accessibilityBannerTitle"))->text(),
              QStringLiteral("Ondi needs to relaunch to finish turning this on"));
    relaunch->click();
    EXPECT_EQ(relaunches, 1);
}

// A returning user whose desktop had accessibility on meets no banner: not on the screen, and no words of
// one left in the strip for a screen reader to come across (it reads a label at no height too, and may
// make something of a hidden one).
TEST(AccessibilityBanner, WithoutAFaceNoWordsAreLeftToRead)
{
    AccessibilityBanner banner;
    banner.resize(900, 60);
    banner.show();
    const auto shown = [&] { return labelTexts(banner, true); };
    const auto held = [&] { return labelTexts(banner, false); };
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(held(), QStringList{});
    banner.setState(true, Status::granted, false);
    EXPECT_EQ(held(), QStringList{});
    banner.setState(true, Status::denied, false);
    EXPECT_FALSE(shown().isEmpty());
    EXPECT_EQ(held().size(), 2);
    banner.setState(true, Status::granted, false);
    EXPECT_EQ(shown(), QStringList{});
    EXPECT_EQ(held(), QStringList{});
    banner.setState(true, Status::granted, true);
    EXPECT_TRUE(held().contains(QStringLiteral("Ondi needs to relaunch to finish turning this on")));
}

} // namespace
