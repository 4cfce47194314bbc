// The site list opening a folder of 10,000 sites in each view style and
// sorting it by each of the eight orders, and the property bar following the
// selection of one site. Goals: opening and sorting under 100 ms, the bar
// under 16 ms.
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/SiteListModel.h"
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QListView>

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kSites = 10000;

struct World {
    std::unique_ptr<viewstest::Sandbox> sandbox;
    platform::SilentPrompt prompt;
    std::unique_ptr<platform::ScopedPrompt> scope;
    int folder = -1;

    World()
    {
        scope = std::make_unique<platform::ScopedPrompt>(prompt);
        sandbox = std::make_unique<viewstest::Sandbox>("uibench");
        if (!sandbox->Started()) return;
        folder = sandbox->Add(CMarivaneDoc::kFavoriteRoot, viewstest::FolderSpec("10000"));
        for (int i = 0; i < kSites; ++i) {
            viewstest::SiteSpec s;
            s.name1 = "site " + std::to_string((i * 7919) % kSites);
            s.name2 = "name " + std::to_string(i);
            s.east = i % 2;
            s.lonD = unsigned(i % 180);
            s.lonM = unsigned(i % 60);
            s.north = (i / 2) % 2;
            s.latD = unsigned(i % 90);
            s.elevation = (i * 37) % 4000;
            s.tdPlus = i % 3 ? 1 : 0;
            s.tdH = i % 13;
            s.dst = i % 5;
            sandbox->Add(folder, s);
        }
        sandbox->Doc()->m_iCurrentFolder = folder;
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// The site list over the 10,000-site folder in a style, 800x600; nullptr
// (the benchmark skipped) when the document could not be made.
std::unique_ptr<CMarivaneView> OpenView(benchmark::State& state, int style)
{
    World& w = TheWorld();
    if (w.folder < 0) {
        state.SkipWithError("no document");
        return nullptr;
    }
    auto view = std::make_unique<CMarivaneView>(w.sandbox->Doc());
    view->resize(800, 600);
    view->SetStyle(style);
    return view;
}

void BM_OpenFolder(benchmark::State& state)
{
    auto shown = OpenView(state, int(state.range(0)));
    if (!shown) return;
    CMarivaneView& view = *shown;
    view.show();
    for (auto _ : state) {
        view.Refresh();
        view.ActiveView()->viewport()->repaint();
        benchmark::DoNotOptimize(view.Model()->rowCount());
    }
    state.SetLabel(std::to_string(view.Model()->rowCount()) + " rows");
}
BENCHMARK(BM_OpenFolder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same with every item laid out at once (the list normally lays out in
// batches of 500 so the first page shows at once).
void BM_OpenFolderWholeLayout(benchmark::State& state)
{
    auto shown = OpenView(state, int(state.range(0)));
    if (!shown) return;
    CMarivaneView& view = *shown;
    if (auto* list = qobject_cast<QListView*>(view.ActiveView())) list->setLayoutMode(QListView::SinglePass);
    view.show();
    for (auto _ : state) {
        view.Refresh();
        view.ActiveView()->doItemsLayout();
        view.ActiveView()->viewport()->repaint();
    }
}
BENCHMARK(BM_OpenFolderWholeLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state)
{
    auto shown = OpenView(state, CMarivaneView::kDetails);
    if (!shown) return;
    CMarivaneView& view = *shown;
    view.show();
    view.Refresh();
    for (auto _ : state) {
        state.PauseTiming();
        view.Model()->Sort(SiteListModel::kSortRegistration);
        state.ResumeTiming();
        view.SortBy(int(state.range(0)));
        view.ActiveView()->viewport()->repaint();
    }
}
BENCHMARK(BM_Sort)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_SelectUpdatesPropertyBar(benchmark::State& state)
{
    auto shown = OpenView(state, CMarivaneView::kDetails);
    if (!shown) return;
    CMarivaneView& view = *shown;
    CPropertyBar bar(TheWorld().sandbox->Doc());
    QObject::connect(&view, &CMarivaneView::showRecord, &bar, &CPropertyBar::ShowRecord);
    view.show();
    bar.show();
    view.Refresh();
    int row = 0;
    for (auto _ : state) {
        view.SelectionModel()->setCurrentIndex(view.Model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bar.repaint();
        row = (row + 4999) % kSites;
    }
}
BENCHMARK(BM_SelectUpdatesPropertyBar)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, "ui_bench", [] {
        TheWorld().sandbox.reset();
    });
}
