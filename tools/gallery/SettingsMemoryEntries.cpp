/*
 * Registers the memory settings panel with the gallery in fixed states, from loading and failed to
 * a delete that is refused. A Fixture says how the model's calls turn out, callsOf turns it into
 * callbacks that touch no server, and panel() builds the widget over them. States that follow a
 * user's action pass `act`, which drives the model once the panel has been shown. The state
 * lambdas build their own data when called, so no widget exists at registration.
 */
#include "app/Settings/Panels/MemorySettingsPanel.h"
#include "app/Settings/SettingsSheet.h"
#include "tools/gallery/GalleryRegistry.h"
#include "tools/gallery/fixtures/MemoryFixtures.h"
#include "tools/gallery/fixtures/NeverEnding.h"

#include <QCoreApplication>

#include <stdexcept>

namespace quillstead::gallery {

namespace {

// The defaults describe a failed load with consent on, so a state names just the fields in which
// it differs.
struct Fixture
{
    std::optional<LearnedMemoryResponse> memory; // none: the load fails
    bool loading = false;
    // None makes the consent fetch throw, which is not the same as false, a fetched "off".
    std::optional<bool> consent = true;
    // A refused write answers false; it does not throw.
    bool refuseWrites = false;
    // False does not let deletes succeed: they fail at once. True keeps them pending.
    bool holdDeletes = false;
};

// Takes the fixture by value because the coroutine keeps its parameters in its own frame, where a
// load that stays suspended can still use them. `loading` is tested first, so it wins over a
// missing memory.
QCoro::Task<LearnedMemoryResponse> fetchOf(Fixture fixture)
{
    if (fixture.loading)
        co_await fixtures::neverEnding();
    if (!fixture.memory)
        throw std::runtime_error("unavailable");
    co_return *fixture.memory;
}

QCoro::Task<void> nothing()
{
    // The co_return is what makes this function a coroutine.
    co_return;
}

QCoro::Task<void> failing(bool hold)
{
    if (hold)
        co_await fixtures::neverEnding();
    throw std::runtime_error("refused");
}

QCoro::Task<GatherEnvelope> consentOf(std::optional<bool> consent)
{
    if (!consent)
        throw std::runtime_error("unavailable");
    co_return GatherEnvelope{*consent, std::nullopt};
}

QCoro::Task<bool> written(bool stored)
{
    co_return stored;
}

// The callbacks capture copies, since the model calls them after the fixture, often a temporary,
// is gone.
MemorySettingsModel::Calls callsOf(const Fixture &fixture)
{
    MemorySettingsModel::Calls calls;
    calls.fetch = [fixture] { return fetchOf(fixture); };
    calls.postSeen = [] { return nothing(); };
    // An edit never finishes; the co_return after the wait gives the coroutine its required
    // result.
    calls.editFact = [](QString, QString) -> QCoro::Task<LearnedFact> {
        co_await fixtures::neverEnding();
        co_return LearnedFact();
    };
    const bool hold = fixture.holdDeletes;
    calls.deleteFact = [hold](QString) { return failing(hold); };
    calls.removeTerm = [](QString) { return failing(false); };
    const std::optional<bool> consent = fixture.consent;
    calls.fetchGather = [consent] { return consentOf(consent); };
    const bool stored = !fixture.refuseWrites;
    calls.setGatherEnabled = [stored](bool) { return written(stored); };
    calls.markSeen = [] {};
    calls.readNow = [] {};
    calls.capture = [](const QString &, const AnalyticsProperties &) {};
    return calls;
}

LearnedMemoryResponse sample()
{
    return fixtures::learnedMemory(9);
}

// The panel shown and loaded as a person opens it, then `act`: what the user did after it loaded stays,
// as a load when the gallery shows it would replace it.
std::unique_ptr<QWidget> panel(const Fixture &fixture, const std::function<void(MemorySettingsModel &)> &act = {})
{
    auto view = std::make_unique<MemorySettingsPanel>(MemoryViewSource::settings, callsOf(fixture), nullptr);
    view->setMinimumHeight(560);
    if (act) {
        // Qt treats the panel as shown, without a window on the screen. The event pass then lets
        // queued work run before `act` uses the model.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        QCoreApplication::processEvents();
        act(view->model());
    }
    return view;
}

// One fact and no spellings: the consent section is on the first screen.
LearnedMemoryResponse shortMemory()
{
    LearnedMemoryResponse memory = fixtures::learnedMemory(1);
    memory.learnedTerms.clear();
    return memory;
}

// The sheet opened from the sidebar's memory digest, its panel loaded as a person finds it.
std::unique_ptr<QWidget> sheetFromDigest()
{
    SettingsPanelTable table;
    table[SettingsTab::memory] = [](const SettingsPanelContext &context, QWidget *parent) {
        // Takes the source from the context, where panel() fixes it to settings; the parent owns
        // the panel.
        return new MemorySettingsPanel(context.memorySource, callsOf({.memory = sample()}), nullptr, parent);
    };
    return std::make_unique<SettingsSheet>(SettingsSheetRequest{SettingsTab::memory, MemoryViewSource::digest}, table);
}

} // namespace

void registerSettingsMemoryViews(GalleryRegistry &registry)
{
    const QString view = QStringLiteral("settings-memory");
    const int width = 612;
    registry.add(view, QStringLiteral("loading"), width, [] { return panel({.loading = true}); });
    registry.add(view, QStringLiteral("load-failed"), width, [] { return panel({}); });
    // An empty response is still a response: the load succeeds and finds nothing, unlike the state
    // above.
    registry.add(view, QStringLiteral("empty"), width, [] { return panel({.memory = LearnedMemoryResponse()}); });
    registry.add(view, QStringLiteral("terms-only"), width, [] {
        LearnedMemoryResponse memory = sample();
        memory.facts.clear();
        return panel({.memory = memory});
    });
    registry.add(view, QStringLiteral("loaded"), width, [] { return panel({.memory = sample()}); });
    registry.add(view, QStringLiteral("one-fact"), width, [] { return panel({.memory = shortMemory()}); });
    registry.add(view, QStringLiteral("consent-unknown"), width,
                 [] { return panel({.memory = shortMemory(), .consent = std::nullopt}); });
    registry.add(view, QStringLiteral("consent-off"), width,
                 [] { return panel({.memory = shortMemory(), .consent = false}); });
    registry.add(view, QStringLiteral("consent-refused"), width, [] {
        // Consent starts off and the model asks for on; with refuseWrites the call answers
        // `!true`, so false.
        return panel({.memory = shortMemory(), .consent = false, .refuseWrites = true},
                     [](MemorySettingsModel &model) { model.setGatherEnabled(true); });
    });
    registry.add(view, QStringLiteral("editing-too-long"), width, [] {
        return panel({.memory = sample()}, [](MemorySettingsModel &model) {
            model.startEdit(QStringLiteral("fact-2"));
            model.setDraft(QString(300, u'a'));
        });
    });
    registry.add(view, QStringLiteral("deleting"), width, [] {
        // The same steps as "delete-failed", but the held call keeps the delete under way.
        return panel({.memory = sample(), .holdDeletes = true}, [](MemorySettingsModel &model) {
            model.askDelete(QStringLiteral("fact-4"));
            model.confirmDelete();
        });
    });
    registry.add(view, QStringLiteral("delete-failed"), width, [] {
        // holdDeletes is left false, so the confirmed delete throws "refused".
        return panel({.memory = sample()}, [](MemorySettingsModel &model) {
            model.askDelete(QStringLiteral("fact-4"));
            model.confirmDelete();
        });
    });
    registry.add(view, QStringLiteral("many-facts"), width,
                 [] { return panel({.memory = fixtures::learnedMemory(500)}); });
    registry.add(QStringLiteral("settings-sheet"), QStringLiteral("memory-from-digest"), SettingsSheet::sheetWidth,
                 [] { return sheetFromDigest(); });
}

} // namespace quillstead::gallery
