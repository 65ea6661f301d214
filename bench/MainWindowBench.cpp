// The main window: the window built from fixtures (a coordinator over in-memory services, the root
// view with its pane, banners and overlays) up to its first frame offscreen at 1280 x 860, against
// an empty QMainWindow of that size (the floor). Both in ms, same run.

#include "app/Main/MainAppView.h"
#include "app/Main/MainWindow.h"
#include "bench/BenchShell.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

template <typename Build>
void firstFrame(benchmark::State &state, Build build)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto built = build();
        QMainWindow &window = *built.window;
        window.resize(MainWindow::DefaultWidth, MainWindow::DefaultHeight);
        FirstPaint paint;
        window.centralWidget()->installEventFilter(&paint);
        window.show();
        waitForPaint(paint);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

struct BuiltWindow
{
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QMainWindow> window;
};

void BM_MainWindowFirstFrame(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    firstFrame(state, [] {
        BuiltWindow built{std::make_unique<Shell>(), std::make_unique<MainWindow>()};
        built.window->setCentralWidget(new MainAppView(*built.shell->coordinator, {}, built.window.get()));
        return built;
    });
}
BENCHMARK(BM_MainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EmptyMainWindowFirstFrame(benchmark::State &state)
{
    firstFrame(state, [] {
        BuiltWindow built{nullptr, std::make_unique<QMainWindow>()};
        built.window->setCentralWidget(new QWidget(built.window.get()));
        return built;
    });
}
BENCHMARK(BM_EmptyMainWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
