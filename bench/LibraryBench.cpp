// One typed character in the starter library's search filters every card, shows or hides it and lays
// the grid out again; its floor is a bare line edit's keystroke plus the catalogue's match over every
// skill and as many plain widgets shown or hidden in a grid (at most twice the floor). The
// integrations sheet's first frame with 24 providers is reported beside an empty dialog's.

#include "app/Main/Integrations/IntegrationsSheet.h"
#include "app/Main/Skills/LibraryView.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "platform/Desktop/SystemSettingsOpener.h"
#include "platform/Messages/MessagesAutomation.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"
#include "ui/LibraryCatalog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Alternates between two queries that keep some cards, as typing and deleting one letter would.
const QString queries[2] = {QStringLiteral("me"), QStringLiteral("mee")};

// What the event loop does between two keystrokes, untimed. Events sent by type stay in the posted
// list as spent entries until every event is sent, and each new post scans that list: left to grow,
// it would time the length of the run rather than the keystroke.
void drainBetweenKeystrokes(benchmark::State &state)
{
    state.PauseTiming();
    QApplication::sendPostedEvents();
    state.ResumeTiming();
}

void BM_LibraryOneTypedCharacter(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    LibraryView view(LibraryServices{});
    view.resize(1000, 800);
    view.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        view.searchField()->setText(queries[++i % 2]);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        drainBetweenKeystrokes(state);
    }
}
BENCHMARK(BM_LibraryOneTypedCharacter)->Unit(benchmark::kMicrosecond);

// The floor: the same keystroke in a bare field, the catalogue's match over every skill, and as many
// plain widgets in a grid shown or hidden by it.
void BM_LibraryOneTypedCharacterFloor(benchmark::State &state)
{
    const QList<LibrarySkill> skills = Library::allSkills();
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *field = new QLineEdit(&host);
    column->addWidget(field);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    QList<QWidget *> cells;
    for (qsizetype n = 0; n < skills.size(); ++n) {
        auto *cell = new QWidget(&host);
        cell->setMinimumHeight(128);
        grid->addWidget(cell, int(n / 3), int(n % 3));
        cells.append(cell);
    }
    host.resize(1000, 800);
    host.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const QString &query = queries[++i % 2];
        field->setText(query);
        for (qsizetype n = 0; n < skills.size(); ++n)
            cells[n]->setVisible(Library::matches(skills[n], query));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        drainBetweenKeystrokes(state);
    }
}
BENCHMARK(BM_LibraryOneTypedCharacterFloor)->Unit(benchmark::kMicrosecond);

QByteArray catalogueOf(int providers)
{
    QJsonArray list;
    for (const char *id : {"slack", "google", "microsoft", "linear"})
        list.append(QJsonObject{{QStringLiteral("id"), QLatin1String(id)}});
    for (int n = int(list.size()); n < providers; ++n)
        list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("provider-%1").arg(n)},
                                {QStringLiteral("display_name"), QStringLiteral("Provider %1").arg(n)},
                                {QStringLiteral("description"), QStringLiteral("Reads and files things")},
                                {QStringLiteral("brand_color"), QStringLiteral("#336699")}});
    return QJsonDocument(QJsonObject{{QStringLiteral("providers"), list}}).toJson(QJsonDocument::Compact);
}

QCoro::Task<QByteArray> noFetch()
{
    co_return QByteArray();
}

// Built, laid out and painted once; nothing is fetched (no backend is configured).
void BM_IntegrationsSheetFirstFrame(benchmark::State &state)
{
    ChatFolderEnvironment &environment = ChatFolderEnvironment::get();
    environment.defaults.set(IntegrationsCatalog::defaultsKey, catalogueOf(24));
    IntegrationsCatalogStore catalog(environment.defaults, [] { return noFetch(); });
    EffectivePolicyStore policy([]() -> QCoro::Task<EffectivePolicy> { co_return EffectivePolicy::unmanaged(); });
    IMessagePermissions permissions({MessagesAutomation::create(), SystemSettingsOpener::create(), QString()},
                                    environment.defaults);
    for (auto _ : state) {
        IntegrationsSheetController::Dependencies deps;
        deps.catalog = &catalog;
        IntegrationsSheet sheet(std::nullopt, std::move(deps), policy, permissions);
        sheet.grab();
    }
}
BENCHMARK(BM_IntegrationsSheetFirstFrame)->Unit(benchmark::kMillisecond);

void BM_EmptyDialogFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        QDialog dialog;
        dialog.setFixedSize(560, 620);
        dialog.grab();
    }
}
BENCHMARK(BM_EmptyDialogFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
