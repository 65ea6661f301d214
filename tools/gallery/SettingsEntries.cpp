/*
 * Fills the gallery with the settings sheet at its general, model and about tabs, and with its
 * building blocks on their own. sheetAt opens a sheet whose table holds just the panel for the
 * chosen tab; generalSheet and modelSheet call it with fixed models, whose starting values and
 * write outcomes come from the entry. All of this runs when an entry is built, not when it is
 * registered.
 */
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/SettingsFixtures.h"
#include "tools/gallery/fixtures/SupportAddress.h"

#include "app/Settings/Panels/AboutSettingsPanel.h"
#include "app/Settings/Panels/GeneralSettingsModel.h"
#include "app/Settings/Panels/GeneralSettingsPanel.h"
#include "app/Settings/Panels/ManagedSettingRow.h"
#include "app/Settings/Panels/ModelSettingsModel.h"
#include "app/Settings/Panels/ModelSettingsPanel.h"
#include "app/Settings/SettingsRadioRow.h"
#include "app/Settings/SettingsSection.h"
#include "app/Settings/SettingsSheet.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillstead::gallery {

namespace {

using Kind = SettingsWriteOutcome::Kind;
using fixtures::FixedGeneralSettings;
using fixtures::FixedModelSettings;
using fixtures::modelRoster;

// The sheet at a tab whose panel the factory makes; the panel's model lives as long as the sheet.
std::unique_ptr<QWidget> sheetAt(SettingsTab tab, SettingsPanelFactory factory)
{
    // Only the requested tab gets a factory, so the table has no panel for the other tabs.
    SettingsPanelTable table;
    table[tab] = std::move(factory);
    auto sheet = std::make_unique<SettingsSheet>(SettingsSheetRequest{tab, MemoryViewSource::settings}, table);
    // The roster arrives on the next turn of the event loop.
    QCoreApplication::processEvents();
    return sheet;
}

// The seed is what the panel starts from, and outcomes says, by field, how a write to it ends; an
// empty map names no field. Both are captured by value, so the factory does not depend on this
// call's parameters.
std::unique_ptr<QWidget> generalSheet(GeneralSettingsModel::Seed seed, std::map<QString, SettingsWriteOutcome> outcomes)
{
    return sheetAt(SettingsTab::general, [seed, outcomes](const SettingsPanelContext &context, QWidget *parent) {
        // The panel needs the model in its constructor, so the model is made first, without a
        // parent, and given to the panel afterwards. Qt deletes children in the base QObject
        // destructor, so the model is still alive while the panel's own destructor runs.
        auto *model = new FixedGeneralSettings(seed, outcomes, nullptr);
        auto *panel = new GeneralSettingsPanel(*model, context.viewReminders, nullptr, parent);
        model->setParent(panel);
        return panel;
    });
}

// Without models the panel has no roster yet, which is the loading state. Without a chat model
// nothing has been chosen, which is the default state once a roster is present.
std::unique_ptr<QWidget> modelSheet(std::optional<QList<ModelRosterEntry>> models, std::optional<QString> chat,
                                    std::map<QString, SettingsWriteOutcome> outcomes = {})
{
    return sheetAt(SettingsTab::model, [models, chat, outcomes](const SettingsPanelContext &, QWidget *parent) {
        // The same ownership order as in generalSheet: model first, then the panel that refers to
        // it, then the panel as its parent.
        auto *model = new FixedModelSettings(models, chat, outcomes, nullptr);
        auto *panel = new ModelSettingsPanel(*model, parent);
        model->setParent(panel);
        return panel;
    });
}

// The building blocks alone: a section with every text and two radio rows, and a locked row.
std::unique_ptr<QWidget> chrome()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(28);
    auto *section = new SettingsSection(
        QStringLiteral("SECTION"),
        QStringLiteral(
            "A description that explains the setting and wraps onto a second line when the column is narrow."),
        QStringLiteral("A smaller note, above the controls."));
    section->addContent(new SettingsRadioRow(true, QStringLiteral("Chosen"), QStringLiteral("The selected row")));
    section->addContent(new SettingsRadioRow(false, QStringLiteral("Other"), QStringLiteral("A row not chosen")));
    layout->addWidget(section);
    // A managed policy that turns learning from conversations off.
    static EffectivePolicyStore locked([]() -> QCoro::Task<EffectivePolicy> {
        // Starts from the unmanaged policy so that a single setting is locked down and the rest
        // keep their unmanaged values.
        EffectivePolicy policy = EffectivePolicy::unmanaged();
        policy.managed = true;
        policy.policy.learnedMemory = false;
        co_return policy;
    });
    // The row below is built from this store, so the policy has to be loaded first; waitFor blocks
    // until the refresh is done. The store is static because the row outlives this function, and
    // each further call refreshes the same store.
    QCoro::waitFor(locked.refresh());
    auto *row = new ManagedSettingRow(OrgPolicyCopy::learnedMemoryTitle, ManagedToggle::learnedMemory, locked, column);
    layout->addWidget(row);
    return framed(column);
}

} // namespace

void registerSettingsViews(GalleryRegistry &registry)
{
    // Taken from the sheet itself, so the entries follow if its width changes.
    const int width = SettingsSheet::sheetWidth;
    registry.add(QStringLiteral("settings-chrome"), QStringLiteral("section-rows-locked"), 460,
                 [] { return chrome(); });
    registry.add(QStringLiteral("settings-general"), QStringLiteral("first-launch"), width,
                 [] { return generalSheet({}, {}); });
    // The sheet as it first opens, at General over a signed-in account's settings.
    registry.add(QStringLiteral("settings-sheet"), QStringLiteral("general"), width, [] {
        return generalSheet({true, true, QString(), true}, {});
    });
    registry.add(QStringLiteral("settings-general"), QStringLiteral("not-saved"), width, [] {
        // Two different failures side by side: a refused write carries a code, here 403, while one
        // that was not sent has no code to give, hence nullopt.
        return generalSheet({true, true, QStringLiteral("+1 415 555 0123"), false},
                            {{UserSettingsFields::emailFooterEnabled, {Kind::refused, 403}},
                             {UserSettingsFields::toneConsentEnabled, {Kind::notSent, std::nullopt}}});
    });
    registry.add(QStringLiteral("settings-model"), QStringLiteral("loading"), width,
                 [] { return modelSheet(std::nullopt, std::nullopt); });
    registry.add(QStringLiteral("settings-model"), QStringLiteral("default-choices"), width,
                 [] { return modelSheet(modelRoster(), std::nullopt); });
    registry.add(QStringLiteral("settings-model"), QStringLiteral("chosen-not-saved"), width, [] {
        // A model is chosen and the write to that field is refused, so the choice and its failure
        // can be seen on one sheet.
        return modelSheet(modelRoster(), QStringLiteral("claude-opus-5"),
                          {{UserSettingsFields::chatModel, {Kind::refused, 500}}});
    });
    registry.add(QStringLiteral("settings-about"), QStringLiteral("build"), width, [] {
        // The about panel has no model, so its factory returns the panel directly. The handler
        // that takes a URL is empty, so following a link from the gallery opens nothing.
        return sheetAt(SettingsTab::about, [](const SettingsPanelContext &, QWidget *parent) {
            return new AboutSettingsPanel(
                supportAddress, [](const QUrl &) {}, parent);
        });
    });
    registry.add(QStringLiteral("settings-about"), QStringLiteral("no-support-address"), width, [] {
        // Differs from the entry above only in passing nullopt, the case where there is no support
        // address to show.
        return sheetAt(SettingsTab::about, [](const SettingsPanelContext &, QWidget *parent) {
            return new AboutSettingsPanel(
                std::nullopt, [](const QUrl &) {}, parent);
        });
    });
}

} // namespace quillstead::gallery
