// The site dialogs' work for growing site trees: showing the tree again (done after every change
// in the selector) and one "neue Anlage" (new number over the whole tree, insertion, showing
// again); and the address check of the device page against a plain sscanf scan.
#include "core/base/AtomicFile.h"
#include "core/sites/CSiteTree.h"
#include "ui/sites/CDlgSiteSelector.h"
#include "ui/sites/CSiteTreeControl.h"
#include "core/sites/DeviceSettingsRules.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// `sites` sites in folders of 20.
std::string treeXml(int sites)
{
    std::string xml = "<sites>";
    for (int i = 0; i < sites; ++i) {
        if (i % 20 == 0)
            xml += (i ? "</folder>" : "") + std::string("<folder name=\"Ordner ") + std::to_string(i / 20) + "\">";
        xml += "<site name=\"Anlage " + std::to_string(i) + "\"/>";
    }
    return xml + (sites ? "</folder>" : "") + "</sites>";
}

void BM_SiteTreeShow(benchmark::State& state)
{
    CSiteTree tree = CSiteTree::Parse(treeXml(static_cast<int>(state.range(0))));
    ui::CSiteTreeControl control(tree);
    const sSiteTreeItem* last = tree.AllItems().back();
    for (auto _ : state)
        control.rebuild(last);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SiteTreeShow)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SiteSelectorNewSite(benchmark::State& state)
{
    QTemporaryDir dir;
    writeFileAtomically((dir.path() + QStringLiteral("/sites.xml")).toStdString(), treeXml(static_cast<int>(state.range(0))));
    ui::CDlgSiteSelector dialog(dir.path(), QString());
    for (auto _ : state)
        dialog.newSite(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SiteSelectorNewSite)->Arg(100)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& addresses()
{
    static const std::vector<std::string> a{"192.168.0.1", "10.0.0.1x", "192.168.0.255", "0.0.0.0", "172.16.254.3", "1.2.3"};
    return a;
}

void BM_IpCheck(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& text : addresses())
            benchmark::DoNotOptimize(IsValidIpAddress(text));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses().size()));
}
BENCHMARK(BM_IpCheck);

// The scan as a C library call, for comparison.
void BM_IpCheckSscanf(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& text : addresses()) {
            unsigned a = 0, b = 0, c = 0, d = 0;
            char tail = 0;
            const int n = std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail);
            benchmark::DoNotOptimize(n == 4 && a < 255 && b < 255 && c < 255 && d < 255 && (a | b | c | d) != 0);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(addresses().size()));
}
BENCHMARK(BM_IpCheckSscanf);

} // namespace
