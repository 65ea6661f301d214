#include "app/Settings/Panels/MemorySettingsModel.h"
#include "app/Settings/Panels/VaultFavicon.h"
#include "app/Settings/Panels/VaultPanelModel.h"
#include "app/Settings/SettingsSheet.h"
#include "tools/gallery/fixtures/MemoryFixtures.h"
#include "tools/gallery/fixtures/SettingsFixtures.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStackedWidget>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// A vault of `count` logins that answers at once; nothing is ever written.
class AnsweringVault final : public VaultPanelService
{
public:
    explicit AnsweringVault(int count)
    {
        const QDateTime updated = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < count; ++i)
            sites.append({QStringLiteral("site-%1.example.com").arg(i), QStringLiteral("user%1@example.com").arg(i),
                          i % 3 ? std::optional(updated.addSecs(-3600 * i)) : std::nullopt});
    }
    QCoro::Task<QList<VaultSite>> list() override { co_return sites; }
    QCoro::Task<QList<VaultAuditEntry>> audit() override { co_return {}; }
    QCoro::Task<void> save(QString, QString, QString, std::optional<QString>) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }

    QList<VaultSite> sites;
};

QCoro::Task<LearnedMemoryResponse> answer(LearnedMemoryResponse memory)
{
    co_return memory;
}

QCoro::Task<void> done()
{
    co_return;
}

QCoro::Task<GatherEnvelope> consented()
{
    co_return GatherEnvelope{true, std::nullopt};
}

// The memory calls over a learned memory of `factCount` facts, answered at once.
MemorySettingsCalls memoryOf(int factCount)
{
    MemorySettingsCalls calls;
    const LearnedMemoryResponse memory = fixtures::learnedMemory(factCount);
    calls.fetch = [memory] { return answer(memory); };
    calls.postSeen = [] { return done(); };
    calls.editFact = [](QString, QString) -> QCoro::Task<LearnedFact> { co_return LearnedFact(); };
    calls.deleteFact = [](QString) { return done(); };
    calls.removeTerm = [](QString) { return done(); };
    calls.fetchGather = [] { return consented(); };
    calls.setGatherEnabled = [](bool) -> QCoro::Task<bool> { co_return true; };
    calls.markSeen = [] {};
    calls.readNow = [] {};
    calls.capture = [](const QString &, const AnalyticsProperties &) {};
    return calls;
}

// Every panel the table makes, over fixed models: the memory tab with 500 facts, the vault with 200
// logins (their icons never fetched: each shows its monogram).
struct FixtureServices
{
    fixtures::FixedGeneralSettings general;
    fixtures::FixedModelSettings models{fixtures::modelRoster(), std::nullopt};
    MemorySettingsCalls memory = memoryOf(500);
    AnsweringVault vault{200};
    SettingsPanelServices services;

    FixtureServices()
    {
        services.general = &general;
        services.models = &models;
        services.memory = &memory;
        services.vault = &vault;
        VaultFaviconCache::shared().setAddress([](const QString &) { return std::nullopt; });
    }
};

// The sheet at the general tab from fixtures: built, laid out and painted once.
void BM_SettingsSheetFirstFrame(benchmark::State &state)
{
    FixtureServices fixture;
    const SettingsPanelTable panels = settingsPanels();
    for (auto _ : state) {
        SettingsSheet sheet(SettingsSheetRequest{SettingsTab::general, MemoryViewSource::settings}, panels,
                            fixture.services);
        sheet.grab();
    }
}
BENCHMARK(BM_SettingsSheetFirstFrame)->Unit(benchmark::kMillisecond);

// The floor: an empty dialog of the sheet's size.
void BM_EmptySheetSizedDialogFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        QDialog dialog;
        dialog.setFixedSize(SettingsSheet::sheetWidth, SettingsSheet::sheetHeight);
        dialog.grab();
    }
}
BENCHMARK(BM_EmptySheetSizedDialogFirstFrame)->Unit(benchmark::kMillisecond);

// Switching from the about tab to the tab of the argument, to its first frame. The sheet is shown, so
// a panel that loads when shown (memory, vault) loads its fixture in that frame.
void BM_SettingsTabSwitch(benchmark::State &state)
{
    FixtureServices fixture;
    const SettingsTab tab = SettingsTabs::all().at(state.range(0));
    state.SetLabel(SettingsTabs::rawValue(tab).toStdString());
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::about, MemoryViewSource::settings}, settingsPanels(),
                        fixture.services);
    sheet.show();
    sheet.grab();
    for (auto _ : state) {
        sheet.selectTab(tab);
        sheet.grab();
        state.PauseTiming();
        sheet.selectTab(SettingsTab::about);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsTabSwitch)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// The floor: a stacked widget of the sheet's size switching between two empty pages.
void BM_StackedEmptyPageSwitch(benchmark::State &state)
{
    QStackedWidget stack;
    stack.setFixedSize(SettingsSheet::sheetWidth, SettingsSheet::sheetHeight);
    stack.addWidget(new QWidget);
    stack.addWidget(new QWidget);
    stack.show();
    stack.grab();
    int page = 0;
    for (auto _ : state) {
        page = 1 - page;
        stack.setCurrentIndex(page);
        stack.grab();
    }
}
BENCHMARK(BM_StackedEmptyPageSwitch)->Unit(benchmark::kMillisecond);

} // namespace
