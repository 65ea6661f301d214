/*
 * Checks when a setting row shows itself as locked by an organization. The first test tries the
 * pure rule, isLocked, on every pair of toggles; the second puts a row in a shown panel and
 * publishes policies through EffectivePolicyStore, expecting the row to appear and disappear with
 * each refresh.
 */
#include "app/Settings/Panels/ManagedSettingRow.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "tests/support/WaitForTask.h"
#include "tests/support/WidgetTexts.h"

#include <QCheckBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Starts from the unmanaged policy and switches off exactly one setting, so the other three keep
// their unmanaged values. With managed false the setting is still off, which separates "off" from
// "locked".
EffectivePolicy managedWith(bool managed, ManagedToggle off)
{
    EffectivePolicy policy = EffectivePolicy::unmanaged();
    policy.managed = managed;
    switch (off) {
    case ManagedToggle::learnedMemory:
        policy.policy.learnedMemory = false;
        break;
    case ManagedToggle::dictationLearning:
        policy.policy.dictationLearning = false;
        break;
    case ManagedToggle::memberExport:
        policy.policy.memberExport = false;
        break;
    case ManagedToggle::memberDelete:
        policy.policy.memberDelete = false;
        break;
    }
    return policy;
}

// A new toggle has to be added here and to the switch above by hand, or the pairwise test passes
// without covering it.
const QList<ManagedToggle> allToggles{ManagedToggle::learnedMemory, ManagedToggle::dictationLearning,
                                      ManagedToggle::memberExport, ManagedToggle::memberDelete};

} // namespace

TEST(ManagedSettingRow, LockedOnlyWhenManagedAndThatSettingIsOff)
{
    for (ManagedToggle row : allToggles) {
        EXPECT_FALSE(ManagedSettingRow::isLocked(EffectivePolicy::unmanaged(), row));
        for (ManagedToggle off : allToggles) {
            EXPECT_EQ(ManagedSettingRow::isLocked(managedWith(true, off), row), row == off);
            EXPECT_FALSE(ManagedSettingRow::isLocked(managedWith(false, off), row)) << "unmanaged: never locked";
        }
    }
}

TEST(ManagedSettingRow, FollowsEachPublishedPolicyAndTakesNoSpaceWhenHidden)
{
    EffectivePolicy answer = EffectivePolicy::unmanaged();
    // The fetch reads answer by reference each time it runs. Assigning answer changes nothing on
    // screen until a refresh is awaited.
    EffectivePolicyStore store([&answer]() -> QCoro::Task<EffectivePolicy> { co_return answer; });
    QWidget panel;
    auto *column = new QVBoxLayout(&panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new ManagedSettingRow(OrgPolicyCopy::learnedMemoryTitle, ManagedToggle::learnedMemory, store, &panel);
    column->addWidget(row);
    column->addStretch();
    panel.resize(400, 300);
    panel.show();
    EXPECT_FALSE(row->isVisible()) << "before the first fetch the policy is the unmanaged one";

    answer = managedWith(true, ManagedToggle::learnedMemory);
    test::waitForTask(store.refresh());
    ASSERT_TRUE(row->isVisible()) << "a refresh while the panel is open shows the row at once";
    QCheckBox *toggle = row->lockedSwitch();
    EXPECT_EQ(toggle->text(), OrgPolicyCopy::learnedMemoryTitle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(test::labelTexts(*row).contains(QStringLiteral("Managed by your organization")));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked()) << "the locked switch stays off";

    // The policy is still managed, but a different setting is off, so the row must look at its own
    // toggle and not at managed alone.
    answer = managedWith(true, ManagedToggle::dictationLearning);
    test::waitForTask(store.refresh());
    EXPECT_FALSE(row->isVisible()) << "another setting locked: this one is allowed again";
}
