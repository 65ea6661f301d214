#include "app/Settings/SettingsSheet.h"
#include "tools/gallery/fixtures/SettingsFixtures.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStackedWidget>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Every panel the table makes, over fixed models.
struct FixtureServices
{
    fixtures::FixedGeneralSettings general;
    fixtures::FixedModelSettings models{fixtures::modelRoster(), std::nullopt};
    SettingsPanelServices services;

    FixtureServices()
    {
        services.general = &general;
        services.models = &models;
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

// Switching from the about tab to the tab of the argument, to its first frame.
void BM_SettingsTabSwitch(benchmark::State &state)
{
    FixtureServices fixture;
    const SettingsTab tab = SettingsTabs::all().at(state.range(0));
    state.SetLabel(SettingsTabs::rawValue(tab).toStdString());
    SettingsSheet sheet(SettingsSheetRequest{SettingsTab::about, MemoryViewSource::settings}, settingsPanels(),
                        fixture.services);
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
