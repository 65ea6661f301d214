/*
 * Loads speech models, decides which pipeline serves, and runs transcription passes on it. The
 * store reports state changes to storeReported, which copies the state, signals it and starts
 * follow-up work: a pending switch, a bridge upgrade or a light model prefetch. Switching models
 * replaces the store and raises the load generation, so that results of older loads are recognised
 * and dropped. A pass goes through the gate, takes a pipeline from livePipe and decodes on the
 * pool; the time of a final pass can in turn change the model choice. Coroutines check a QPointer
 * after awaiting, since the service may be destroyed meanwhile.
 */
#include "app/Services/Voice/TranscriptionService.h"

#include "app/Services/Account/DictationVocabulary.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Audio/Resampler.h"
#include "core/Services/Audio/WavFile.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"

#include <atomic>
#include <cmath>

namespace quillstead {

namespace {

// The Neural Engine's build of the full model, as the compile queue runs it.
QCoro::Task<std::shared_ptr<SpeechPipeline>> loadNeuralEnginePipe(SpeechModels *models)
{
    const LoadedPipe loaded
        = co_await models->makePipe(TranscriptionComputePath::neuralEngine, TranscriptionModelTier::full);
    // Only the pipe is passed on: recogniser() and captureComputePathChange assume the full model
    // on this path.
    co_return loaded.pipe;
}

// In seconds. Passing it does not end the load, which compileInFlight still counts as running.
constexpr double neuralEngineSoftDeadline = 1800.0;
constexpr qint64 loadCoolDownMs = 10000;

// Limits text to 200 UTF-16 units before converting, so non-ASCII text can give more bytes.
// Callers use constData() on the temporary, which lives until the logging expression ends.
QByteArray cut(const QString &text)
{
    return text.left(200).toUtf8();
}

// Rethrows to reach what(), as an exception_ptr cannot be inspected directly. It must not be null.
// TimedDecodeFailure is not a std::exception and would come out as "unknown error".
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString pathWord(std::optional<TranscriptionComputePath> path)
{
    if (!path)
        return QStringLiteral("none");
    switch (*path) {
    case TranscriptionComputePath::cpuOnly:
        return QStringLiteral("cpu");
    case TranscriptionComputePath::cpuAndGPU:
        return QStringLiteral("cpu_gpu");
    case TranscriptionComputePath::neuralEngine:
        break;
    }
    return QStringLiteral("neural_engine");
}

// A decode failure and how long it ran, so a failed final pass still counts for slowness.
struct TimedDecodeFailure
{
    // Both transcribe overloads unwrap this and rethrow it, so their callers see the decoder's own
    // exception.
    std::exception_ptr underlying;
    double decodeSeconds;
};

} // namespace

TranscriptionService::TranscriptionService(Defaults &defaults, SpeechModels &models, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_models(models)
    , m_clock(clock)
    , m_startedAtMs(clock.monotonicMs())
{
    // With two threads, a pass on a new pipeline can decode while an overrunning one still
    // occupies the old. On the same pipeline the second waits at the decode lock.
    m_decodePool.setMaxThreadCount(2);
    m_decodePool.setObjectName(QStringLiteral("speech-decode"));
    // The choice is set before makeStore, which reads its tier, and the state is copied before
    // bind, so the first report has a state to be compared with.
    m_modelChoice = currentPolicyChoice();
    m_switcher.current = m_modelChoice;
    m_store = makeStore();
    m_modelState = m_store->state();
    bind(*m_store);
    qCInfo(Log::app, "TranscriptionService: speech model %s (%s)", qUtf8Printable(rawValue(m_modelChoice.tier)),
           qUtf8Printable(rawValue(m_modelChoice.reason)));
    m_lastPreference = preferenceFromRawValue(m_defaults.string(speechModelKey).value_or(QString()));
    // Only the preference key is watched: noteFinalPass writes slowHardwareKey and asks for the
    // switch itself.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == speechModelKey)
            speechModelPreferenceChanged();
    });
}

TranscriptionService::~TranscriptionService()
{
    m_lifetime.cancel();
    prepareForTermination();
    // Decodes hold a raw pointer to the clock, so none may outlive the service. This blocks until
    // the running ones return.
    m_decodePool.waitForDone();
}

void TranscriptionService::prepareForTermination()
{
    if (m_neuralEngineLoader)
        m_neuralEngineLoader->cancel();
}

TranscriptionModelChoice TranscriptionService::currentPolicyChoice() const
{
    // A missing or unparsable preference counts as automatic, and a missing slow-hardware flag as
    // false.
    const auto preference = preferenceFromRawValue(m_defaults.string(speechModelKey).value_or(QString()))
                                .value_or(TranscriptionModelPreference::automatic);
    return TranscriptionModelPolicy::choice(preference, NeuralEngineAvailability::isAvailable(),
                                            m_defaults.boolean(slowHardwareKey).value_or(false));
}

std::unique_ptr<ActivePipeStore> TranscriptionService::makeStore() const
{
    return std::make_unique<ActivePipeStore>(TranscriptionComputePath::cpuOnly, NeuralEngineAvailability::isAvailable(),
                                             m_modelChoice.tier == TranscriptionModelTier::full);
}

void TranscriptionService::bind(ActivePipeStore &store)
{
    // The raw pointer serves only as an identity to compare with m_store. The QPointer covers a
    // report that arrives after the service is gone.
    ActivePipeStore *bound = &store;
    QPointer<TranscriptionService> self(this);
    store.onStateChange = [self, bound](const TranscriptionModelState &state) {
        if (self)
            self->storeReported(bound, state);
    };
}

void TranscriptionService::storeReported(ActivePipeStore *store, const TranscriptionModelState &state)
{
    // A report from a store that is no longer current is dropped, so it cannot overwrite the state
    // of its successor.
    if (store != m_store.get())
        return;
    const TranscriptionModelState previous = m_modelState;
    logTransition(previous, state);
    captureComputePathChange(previous, state);
    m_modelState = state;
    Q_EMIT modelStateChanged();
    // A waiting switch goes first and ends the call: an upgrade or prefetch started now would be
    // for the outgoing model, and would hold the switch back again through compileInFlight.
    if (m_switcher.pending && !compileInFlight()) {
        runPendingSwitch();
        return;
    }
    upgradeBridgeIfNeeded();
    prefetchLightModelIfNeeded();
}

void TranscriptionService::runPendingSwitch()
{
    // One compile ending does not mean that all have: when a prefetch finishes while the Neural
    // Engine is still loading, the switch stays pending until a later call.
    if (!m_switcher.pending || compileInFlight())
        return;
    if (const auto choice = m_switcher.takePending())
        switchModel(*choice);
}

QCoro::Task<std::shared_ptr<SpeechPipeline>> TranscriptionService::loadPipe()
{
    // Copied out of the member, because completeLoad and switchModel reset m_loadTask while
    // callers still wait on it.
    std::optional<Completion<PipeOutcome>> task = m_loadTask;
    if (!task) {
        if (const auto &active = m_store->active())
            co_return active;
        // After a failure at 50000 ms, a call at 59999 ms throws and one at 60000 ms builds again.
        // A successful load or a model switch clears the time.
        if (m_lastLoadFailureAtMs && m_clock.monotonicMs() - *m_lastLoadFailureAtMs < loadCoolDownMs)
            throw TranscriptionError();
        // The loading state has to be in place before the build starts: switchModel calls
        // startNeuralEngineLoadIfSettled right after this, and that holds back only while the fast
        // path is loading.
        m_store->apply({TranscriptionLoadEvent::Kind::fastLoading, {}});
        const TranscriptionComputePath path = m_modelState.fastPath;
        const TranscriptionModelTier tier = TranscriptionBridgePolicy::bridgeTier(
            m_modelChoice, m_modelState.neuralEngine, m_models.lightModelCached());
        const Completion<PipeOutcome> done;
        // Stored before completeLoad starts, as that coroutine may finish at once and reset it.
        // Stored afterwards, a finished load would look as if it were still in flight.
        m_loadTask = done;
        task = done;
        const int generation = ++m_loadGeneration;
        detach(completeLoad(m_models.makePipe(path, tier), tier, generation, done), "TranscriptionService.loadPipe");
    }
    const PipeOutcome outcome = co_await task->wait();
    // Alternative 1 holds the exception, so every caller that joined this load gets the same
    // error.
    if (outcome.index() == 1)
        std::rethrow_exception(std::get<1>(outcome));
    co_return std::get<0>(outcome);
}

// Ends one load for all who wait on it. The completion is fulfilled even when the load is
// superseded, so callers from before a model switch are not left hanging, but only a current load
// changes the service's members.
QCoro::Task<void> TranscriptionService::completeLoad(QCoro::Task<LoadedPipe> inner, TranscriptionModelTier tier,
                                                     int generation, Completion<PipeOutcome> done)
{
    QPointer<TranscriptionService> self(this);
    std::optional<LoadedPipe> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await std::move(inner);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool current = self && generation == m_loadGeneration;
    if (failure) {
        done.complete(PipeOutcome(std::in_place_index<1>, failure));
        if (!current) {
            qCInfo(Log::app, "TranscriptionService: superseded model load ended: %s",
                   cut(describe(failure)).constData());
            co_return;
        }
        const QString description = describe(failure);
        qCCritical(Log::app, "TRANSCRIBER_UNAVAILABLE: speech model load failed: %s", qUtf8Printable(description));
        // Cleared and timestamped before the store reports the failure, so a caller reacting to
        // the signal meets the cool-down instead of joining the finished load.
        m_loadTask.reset();
        m_lastLoadFailureAtMs = m_clock.monotonicMs();
        m_store->apply({TranscriptionLoadEvent::Kind::fastFailed, TranscriptionFailureText::shortText(description)});
        // A failed fast path does not rule out the Neural Engine, which may still supply a
        // pipeline.
        startNeuralEngineLoadIfSettled();
        co_return;
    }
    done.complete(PipeOutcome(std::in_place_index<0>, loaded->pipe));
    if (!current)
        co_return;
    m_lastLoadFailureAtMs.reset();
    m_loadTask.reset();
    // Tier, recogniser and fallback are set before apply, because the report it causes reads the
    // tier for analytics and the upgrade check, and slots may read the other two.
    m_bridgeTier = loaded->tier;
    m_fastRecogniser = loaded->recogniser;
    m_fallback = loaded->fallback; // published with the state below
    // This load just tried the full model and had to fall back: upgrading to it would only try again.
    if (tier == TranscriptionModelTier::full && loaded->tier != TranscriptionModelTier::full)
        m_bridgeUpgradeStore = m_store.get();
    m_store->apply({TranscriptionLoadEvent::Kind::fastReady, {}}, loaded->pipe);
    // The earlier model could serve until now. A pass still decoding on it holds its own
    // reference.
    m_previousPipe.reset();
    startNeuralEngineLoadIfSettled();
}

void TranscriptionService::startNeuralEngineLoadIfSettled()
{
    using S = TranscriptionPathState;
    // completeLoad calls this again once the fast path has loaded or failed, so returning during
    // the load loses nothing.
    if (m_modelState.fast == S::loading || m_modelState.neuralEngine == S::unsupported
        || m_modelState.neuralEngine == S::skipped)
        return;
    if (m_neuralEngineLoader) {
        m_neuralEngineLoader->start();
        return;
    }
    if (m_models.bundledModelConfig(TranscriptionComputePath::neuralEngine)) {
        // The lambdas capture the models and not the service, so a queued compile does not depend
        // on the service being alive. The models object has to outlive that work.
        SpeechModels *models = &m_models;
        m_neuralEngineLoader
            = std::make_shared<BackgroundPipeLoader>(*m_store, m_clock, neuralEngineSoftDeadline, [models] {
                  return NeuralEngineCompileQueue::shared().run<std::shared_ptr<SpeechPipeline>>(
                      [models] { return loadNeuralEnginePipe(models); });
              });
        m_neuralEngineLoader->start();
        return;
    }
    qCInfo(Log::app, "TranscriptionService: bundled model missing — skipping the Neural Engine load");
    // Reported as a failure and not just skipped, so that the path reaches a settled state:
    // noteFinalPass ignores passes until it does.
    m_store->apply({TranscriptionLoadEvent::Kind::neuralEngineFailed, QStringLiteral("bundled model not found")});
}

void TranscriptionService::speechModelPreferenceChanged()
{
    const auto preference = preferenceFromRawValue(m_defaults.string(speechModelKey).value_or(QString()));
    // The parsed values are compared, so replacing one unparsable string with another changes
    // nothing.
    if (preference == m_lastPreference)
        return;
    m_lastPreference = preference;
    // An explicit pick clears an earlier slow-hardware verdict, while automatic keeps it. The
    // removal comes before currentPolicyChoice, which reads the flag.
    if (preference == TranscriptionModelPreference::accurate || preference == TranscriptionModelPreference::fast)
        m_defaults.remove(slowHardwareKey);
    handle(m_switcher.request(currentPolicyChoice(), compileInFlight()));
}

void TranscriptionService::handle(const TranscriptionModelSwitcher::Action &action)
{
    using K = TranscriptionModelSwitcher::Action::Kind;
    switch (action.kind) {
    case K::unchanged:
        return;
    case K::reasonChanged:
        // The pipelines stay as they are here. The detector starts afresh, so slow passes counted
        // under the old choice do not carry over, and the upgrade check runs again because it
        // depends on the choice.
        m_modelChoice = m_switcher.current;
        m_slowDetector = {};
        Q_EMIT modelChoiceChanged();
        upgradeBridgeIfNeeded();
        return;
    case K::deferred:
        // The switcher holds on to the choice, and runPendingSwitch takes it up when no compile is
        // running.
        qCInfo(Log::app,
               "TranscriptionService: speech model switch to %s deferred until the Neural Engine compile settles",
               qUtf8Printable(rawValue(m_switcher.pending->tier)));
        return;
    case K::switchTo:
        switchModel(action.choice);
        return;
    }
}

void TranscriptionService::switchModel(const TranscriptionModelChoice &choice)
{
    qCCritical(Log::app, "TranscriptionService: SPEECH_MODEL_SWITCH %s -> %s (%s)",
               qUtf8Printable(rawValue(m_modelChoice.tier)), qUtf8Printable(rawValue(choice.tier)),
               qUtf8Printable(rawValue(choice.reason)));
    // The loader was made for the store that is about to be replaced, so it goes first; the new
    // store gets its own.
    if (m_neuralEngineLoader) {
        m_neuralEngineLoader->cancel();
        m_neuralEngineLoader.reset();
    }
    m_loadTask.reset();
    // Kept when there is no active pipe. If the user switches from A to B and back before B has
    // loaded, the second switch finds nothing active and A stays available to livePipe.
    if (m_store->active())
        m_previousPipe = m_store->active();
    // Disowns a load still running. If that was number 3, the counter goes to 4 here and loadPipe
    // below takes 5, so completeLoad treats 3 as superseded.
    ++m_loadGeneration;
    m_lastLoadFailureAtMs.reset();
    m_bridgeTier.reset();
    m_fastRecogniser.reset();
    m_fallback.reset();
    // The new store may take the freed address of an older one, which would count as already upgraded.
    m_bridgeUpgradeStore = nullptr;
    m_slowDetector = {};
    m_modelSwitchedThisSession = true;
    m_modelChoice = choice;
    // Slots run here while m_store and m_modelState still belong to the old model;
    // modelStateChanged follows once both are replaced.
    Q_EMIT modelChoiceChanged();
    m_store = makeStore();
    bind(*m_store);
    m_modelState = m_store->state();
    Q_EMIT modelStateChanged();
    detach(loadPipe(), "TranscriptionService.switchModel");
    startNeuralEngineLoadIfSettled();
}

bool TranscriptionService::compileInFlight() const
{
    // A timed-out load still counts, because it runs on past its deadline and may yet swap in.
    const bool neuralEngineLoading = m_neuralEngineLoader
        && (m_modelState.neuralEngine == TranscriptionPathState::loading
            || m_modelState.neuralEngine == TranscriptionPathState::timedOut);
    return neuralEngineLoading || m_bridgeUpgradeInFlight || m_lightPrefetchInFlight;
}

void TranscriptionService::upgradeBridgeIfNeeded()
{
    if (m_bridgeUpgradeStore == m_store.get())
        return;
    if (!TranscriptionBridgePolicy::shouldUpgradeBridge(m_modelChoice, m_bridgeTier, m_modelState))
        return;
    // Marks this store as tried before the outcome is known, so a failed upgrade is not repeated
    // at each state report. switchModel clears the mark.
    m_bridgeUpgradeStore = m_store.get();
    if (!m_models.bundledModelConfig(m_modelState.fastPath)) {
        qCCritical(Log::app, "TranscriptionService: bundled model missing — not upgrading the light bridge");
        setFallback(SpeechModels::fallbackNote(TranscriptionModelTier::full, QStringLiteral("bundled model not found"),
                                               TranscriptionModelTier::light));
        return;
    }
    qCCritical(Log::app,
               "TranscriptionService: Neural Engine unavailable — upgrading the %s bridge from the light model to the "
               "full model",
               qUtf8Printable(rawValue(m_modelState.fastPath)));
    // Raised before the task is started, since the task lowers it at its end. In the other order,
    // a task that finished at once would leave it raised.
    m_bridgeUpgradeInFlight = true;
    detach(runBridgeUpgrade(m_store.get(), m_modelState.fastPath), "TranscriptionService.bridgeUpgrade");
}

QCoro::Task<void> TranscriptionService::runBridgeUpgrade(ActivePipeStore *store, TranscriptionComputePath fastPath)
{
    QPointer<TranscriptionService> self(this);
    std::optional<LoadedPipe> loaded;
    std::optional<QString> failure; // for the diagnostics, as the light bridge keeps serving
    try {
        loaded = co_await m_models.makePipe(fastPath, TranscriptionModelTier::full);
    } catch (const std::exception &error) {
        failure = SpeechModels::fallbackNote(TranscriptionModelTier::full, QString::fromUtf8(error.what()),
                                             TranscriptionModelTier::light);
    }
    // A refused full model comes back as the light one: swapping that in would only rebuild the bridge.
    if (loaded && loaded->tier != TranscriptionModelTier::full) {
        failure = loaded->fallback.value_or(SpeechModels::fallbackNote(
            TranscriptionModelTier::full, QStringLiteral("unknown error"), TranscriptionModelTier::light));
        // With loaded empty, the code below takes the failure branch and only records the note.
        loaded.reset();
    }
    if (failure)
        qCCritical(Log::app,
                   "TranscriptionService: bridge upgrade to the full model failed (%s) — staying on the light model "
                   "this session",
                   cut(*failure).constData());
    if (!self)
        co_return;
    // Lowered before the store is told, because storeReported checks compileInFlight and can then
    // run a pending switch straight away.
    m_bridgeUpgradeInFlight = false;
    // The pointer is compared and never dereferenced, as a switch during the build may have
    // destroyed that store.
    if (store == m_store.get()) {
        if (loaded) {
            m_bridgeTier = loaded->tier;
            m_fastRecogniser = loaded->recogniser;
            m_fallback.reset(); // published with the state below
            m_store->apply({TranscriptionLoadEvent::Kind::fastReplaced, {}}, loaded->pipe);
        } else {
            setFallback(failure);
        }
    }
    // The failure branch does not pass through storeReported, so a waiting switch is picked up
    // here.
    runPendingSwitch();
}

void TranscriptionService::prefetchLightModelIfNeeded()
{
    // One attempt in the life of the service, even if it fails: unlike the bridge upgrade mark,
    // this is not reset by switchModel.
    if (m_lightPrefetchStarted)
        return;
    if (!TranscriptionBridgePolicy::shouldPrefetchLightModel(m_modelChoice, m_models.lightModelCached(),
                                                             m_modelState.neuralEngine))
        return;
    m_lightPrefetchStarted = true;
    m_lightPrefetchInFlight = true;
    detach(runPrefetch(m_modelState.fastPath), "TranscriptionService.prefetch");
}

QCoro::Task<void> TranscriptionService::runPrefetch(TranscriptionComputePath fastPath)
{
    QPointer<TranscriptionService> self(this);
    SpeechModels *models = &m_models;
    const std::function<QCoro::Task<LoadedPipe>()> build
        = [models, fastPath]() { return models->makeLightPipe(fastPath); };
    try {
        // The returned pipeline is discarded. The build is run for the cached model it leaves
        // behind, not to serve now.
        co_await NeuralEngineCompileQueue::shared().run<LoadedPipe>(build);
        qCInfo(Log::app, "TranscriptionService: light model cached — the next launch bridges on it");
    } catch (const std::exception &error) {
        qCCritical(
            Log::app,
            "TranscriptionService: light model prefetch failed (%s) — next launch bridges on the full model again",
            cut(QString::fromUtf8(error.what())).constData());
    }
    if (!self)
        co_return;
    m_lightPrefetchInFlight = false;
    runPendingSwitch();
}

std::optional<SpeechRecogniser> TranscriptionService::recogniser() const
{
    if (!m_modelState.activePath)
        return std::nullopt;
    // The accelerated path only ever loads the full Whisper model.
    if (*m_modelState.activePath == TranscriptionComputePath::neuralEngine)
        return SpeechRecogniser::whisper;
    return m_fastRecogniser;
}

void TranscriptionService::setFallback(const std::optional<QString> &note)
{
    // An unchanged note sends no signal.
    if (note == m_fallback)
        return;
    m_fallback = note;
    Q_EMIT modelStateChanged();
}

void TranscriptionService::logTransition(const TranscriptionModelState &from, const TranscriptionModelState &to)
{
    if (to.activePath && to.activePath != from.activePath)
        qCInfo(Log::app, "TranscriptionService: active compute path -> %s", qUtf8Printable(rawValue(*to.activePath)));
    // Without this, a failed or timed-out load would be logged again at every later report.
    if (to.neuralEngine == from.neuralEngine)
        return;
    if (to.neuralEngine == TranscriptionPathState::failed) {
        qCCritical(Log::app,
                   "TranscriptionService: Neural Engine load FAILED (%s) — staying on %s for this session; retried on "
                   "next launch",
                   qUtf8Printable(to.neuralEngineFailureReason.value_or(QStringLiteral("unknown error"))),
                   qUtf8Printable(rawValue(to.fastPath)));
    } else if (to.neuralEngine == TranscriptionPathState::timedOut) {
        qCCritical(Log::app,
                   "TranscriptionService: Neural Engine compile still running after %fs — staying on %s; the load is "
                   "NOT cancelled and can still swap in",
                   neuralEngineSoftDeadline, qUtf8Printable(rawValue(to.fastPath)));
    }
}

void TranscriptionService::captureComputePathChange(const TranscriptionModelState &from,
                                                    const TranscriptionModelState &to)
{
    if (!to.activePath || from.activePath == to.activePath)
        return;
    // An active path before this one means the Neural Engine took over. With none before, a start
    // gives initial_load, and the first path after a switch gives model_changed.
    const QString reason = from.activePath ? QStringLiteral("neural_engine_ready")
        : m_modelSwitchedThisSession       ? QStringLiteral("model_changed")
                                           : QStringLiteral("initial_load");
    // The serving tier can differ from the chosen one: a full choice bridged on the light model is
    // reported as base_en.
    const TranscriptionModelTier serving = *to.activePath == TranscriptionComputePath::neuralEngine
        ? TranscriptionModelTier::full
        : m_bridgeTier.value_or(m_modelChoice.tier);
    // Sent as whole seconds and never below zero: 2600 ms after the start is reported as 3.
    const double seconds = double(m_clock.monotonicMs() - m_startedAtMs) / 1000.0;
    Analytics::shared().capture(
        QStringLiteral("transcription_compute_path_changed"),
        {{QStringLiteral("model"),
          serving == TranscriptionModelTier::light ? QStringLiteral("base_en") : QStringLiteral("large_v3_turbo")},
         {QStringLiteral("model_reason"), rawValue(m_modelChoice.reason)},
         {QStringLiteral("path"), pathWord(to.activePath)},
         {QStringLiteral("previous_path"), pathWord(from.activePath)},
         {QStringLiteral("reason"), reason},
         {QStringLiteral("seconds_since_start"), qlonglong(std::max(0.0, std::round(seconds)))}});
}

QCoro::Task<std::shared_ptr<SpeechPipeline>> TranscriptionService::livePipe()
{
    if (const auto &active = m_store->active())
        co_return active;
    if (m_previousPipe) {
        // Joins the load in flight, or starts a new one after a failure once the cool-down is
        // over. Detached, so the caller gets the old pipeline without waiting.
        detach(loadPipe(), "TranscriptionService.livePipe");
        // A copy: QCoro's co_return of a non-const lvalue moves from it, which would empty the member.
        co_return std::shared_ptr<SpeechPipeline>(m_previousPipe);
    }
    co_return co_await loadPipe();
}

std::optional<TranscriptionService::FittedPrompt> TranscriptionService::fittedPrompt(
    const QStringList &terms, int maxTokens, const std::function<QList<int>(const QString &)> &encode)
{
    auto fitted = DictationVocabulary::fittedPrompt(terms, maxTokens, encode);
    if (!fitted)
        return std::nullopt;
    return FittedPrompt{std::move(fitted->first), std::move(fitted->second)};
}

std::optional<SpeechDecodingOptions> TranscriptionService::vocabDecodingOptions(const SpeechPipeline &pipe,
                                                                                const QStringList &vocabulary)
{
    const SpeechTokenizer *tokenizer = pipe.tokenizer();
    if (!tokenizer)
        return std::nullopt;
    // Ids from this value upwards are left out before the budget is applied. If it were 100, the
    // ids 7, 100 and 12 would become 7 and 12 and use two tokens.
    const int special = tokenizer->specialTokenBegin();
    const auto fitted = fittedPrompt(vocabulary, promptTokenBudget, [tokenizer, special](const QString &text) {
        QList<int> kept;
        for (int id : tokenizer->encode(text)) {
            if (id < special)
                kept.append(id);
        }
        return kept;
    });
    if (!fitted)
        return std::nullopt;
    SpeechDecodingOptions options;
    options.sampleLength = SpeechPipeline::maxTokenContext;
    options.promptTokens = fitted->tokens;
    return options;
}

QCoro::Task<TranscriptionService::TimedText> TranscriptionService::transcribePass(
    QPointer<TranscriptionService> self, std::function<QList<float>()> readSamples, CancellationToken token)
{
    if (!self)
        throw OperationCancelled();
    const std::shared_ptr<SpeechPipeline> pipe = co_await self->livePipe();
    if (!self)
        throw OperationCancelled();
    // One mutex for each pipeline, keyed by address, so passes on the old and new models do not
    // block each other.
    std::shared_ptr<std::mutex> &lock = self->m_decodeLocks[pipe.get()];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    // The worker needs its own copy: a later insertion may move the hash entry that the reference
    // points to.
    const std::shared_ptr<std::mutex> decodeLock = lock;
    const QStringList vocabulary = self->m_defaults.stringList(vocabularyKey).value_or(QStringList());
    struct Decoded
    {
        QStringList texts;
        double seconds = 0;
        std::exception_ptr failure;
    };
    // The service's clock times the decode: the slow-hardware rule is a time rule like any other.
    const Clock *clock = &self->m_clock;
    // Named, not a temporary of the awaited expression: GCC 12 destroys such a temporary's captures twice.
    const std::function<Decoded()> work = [pipe, decodeLock, readSamples, vocabulary, token, clock] {
        Decoded out;
        // Read before the lock and the clock, so file reading does not count as decode time. An
        // error here is outside the try and does not become a TimedDecodeFailure.
        const QList<float> samples = readSamples();
        // Decoders are not re-entrant: a pass that started beside an overrunning one waits here.
        std::lock_guard guard(*decodeLock);
        // Taken after the lock, so waiting behind another decode is not mistaken for slowness.
        const qint64 startedMs = clock->monotonicMs();
        try {
            out.texts = pipe->transcribe(samples, vocabDecodingOptions(*pipe, vocabulary),
                                         [token] { return !token.isCancelled(); });
        } catch (...) {
            // Kept instead of thrown, so that the elapsed time can travel with it.
            out.failure = std::current_exception();
        }
        out.seconds = double(clock->monotonicMs() - startedMs) / 1000.0;
        return out;
    };
    const Decoded decoded = co_await runOffThread<Decoded>(self->m_decodePool, work);
    // Nothing from here on touches self, which may have gone during the await.
    if (decoded.failure)
        throw TimedDecodeFailure{decoded.failure, decoded.seconds};
    co_return TimedText{decoded.texts.join(QLatin1Char(' ')).trimmed(), decoded.seconds};
}

QCoro::Task<TranscriptionService::TimedText> TranscriptionService::runTranscribeTimed(
    std::function<QList<float>()> readSamples, CancellationToken caller)
{
    // Not a coroutine itself: a pass the gate lets run on after its caller gave up keeps its own copies.
    QPointer<TranscriptionService> self(this);
    const CancellableOperation<TimedText> operation
        = [self, readSamples](CancellationToken token) { return transcribePass(self, readSamples, token); };
    // The decode watches the token the gate hands to the operation; the caller's token goes to the
    // gate alone.
    co_return co_await m_gate.run<TimedText>(operation, caller);
}

QCoro::Task<QString> TranscriptionService::transcribe(QString audioPath, CancellationToken caller)
{
    QPointer<TranscriptionService> self(this);
    // Taken before the pass, so noteFinalPass can tell whether the choice changed while it ran.
    const TranscriptionModelChoice choice = m_modelChoice;
    // The length is learnt where the file is read, off the main thread.
    const auto audioSeconds = std::make_shared<std::atomic<double>>(0.0);
    // Named before the try: GCC 12 destroys a temporary's captures twice when its await sits in a try block.
    const std::function<QList<float>()> readSamples = [audioPath, audioSeconds] {
        QString error;
        const auto wav = WavReader::readFile(audioPath, &error);
        if (!wav)
            throw SpeechRuntimeError(QStringLiteral("cannot read the recording: ") + error);
        *audioSeconds = wav->seconds();
        return Resampler::toSpeech(wav->data, wav->format);
    };
    std::optional<TimedText> result;
    std::optional<TimedDecodeFailure> failed;
    try {
        result = co_await runTranscribeTimed(readSamples, caller);
    } catch (const TimedDecodeFailure &failure) {
        // Only decode failures are caught. An unreadable recording passes straight through and
        // does not count for slowness.
        failed = failure;
    }
    if (failed) {
        if (self)
            noteFinalPass(*audioSeconds, failed->decodeSeconds, false, choice);
        std::rethrow_exception(failed->underlying);
    }
    if (self)
        noteFinalPass(*audioSeconds, result->decodeSeconds, true, choice);
    co_return result->text;
}

QCoro::Task<QString> TranscriptionService::transcribe(QList<float> samples, CancellationToken caller)
{
    // 7999 samples return at once without touching the gate or a model; 8000 go on to decode.
    if (samples.size() < 8000)
        co_return QString();
    const std::function<QList<float>()> readSamples = [samples] { return samples; };
    std::optional<TimedText> result;
    std::exception_ptr underlying;
    try {
        result = co_await runTranscribeTimed(readSamples, caller);
    } catch (const TimedDecodeFailure &failure) {
        // The decode time is dropped here, as previews do not count towards the slow-hardware
        // rule.
        underlying = failure.underlying;
    }
    if (underlying)
        std::rethrow_exception(underlying);
    co_return result->text;
}

void TranscriptionService::noteFinalPass(double audioSeconds, double decodeSeconds, bool completed,
                                         const TranscriptionModelChoice &choice)
{
    using S = TranscriptionPathState;
    if (!(choice == m_modelChoice) || !TranscriptionModelPolicy::shouldWatchForSlowness(choice))
        return;
    if (!m_modelState.activePath)
        return;
    // While the Neural Engine is loading or timed out, its compile is still running and the path
    // may yet change, so passes are not counted.
    const S ne = m_modelState.neuralEngine;
    if (!(ne == S::ready || ne == S::failed || ne == S::unsupported || ne == S::skipped))
        return;
    // On the fast path only the full model counts: the speed of a light bridge says nothing about
    // it.
    if (*m_modelState.activePath != TranscriptionComputePath::neuralEngine
        && m_bridgeTier != TranscriptionModelTier::full)
        return;
    if (!m_slowDetector.record(audioSeconds, decodeSeconds, completed))
        return;
    qCCritical(Log::app,
               "TranscriptionService: SLOW_TRANSCRIPTION — %d consecutive final passes slower than realtime on the "
               "full model (last: %fs for %fs of audio); stepping this computer down to the light model",
               3, decodeSeconds, audioSeconds);
    // Saved before currentPolicyChoice, which reads it. It stays set until the user picks accurate
    // or fast.
    m_defaults.set(slowHardwareKey, true);
    handle(m_switcher.request(currentPolicyChoice(), compileInFlight()));
}

} // namespace quillstead
