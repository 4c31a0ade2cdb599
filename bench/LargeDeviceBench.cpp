// Large devices, at 1,000 to 80,000 variables of generated documents (tools/gen_menu.py):
//  - intake and navigation tree of a first document and of one that replaces the held one, beside a raw
//    libxml2 parse of the same text;
//  - `lumivex render` of generated devices, offline and online, in a process of its own (CPU time, peak
//    memory).
// Each reports per variable in time; tools/bench_table.py counts the instructions of the measured part
// under callgrind (MeasuredRegion.h) and prints the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <libxml/parser.h>

#include "MeasuredRegion.h"
#include "RenderLauncher.h"
#include "control/LumivexCtrl.h"
#include "platform/apartment/Apartment.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

// Forked while the program is still small (before main).
RenderLauncher g_launcher;
RenderLauncher& Launcher() { return g_launcher; }

class IntakeBenchControl : public CLumivexCtrl {
};

std::string ReadMenuBytes(int variables)
{
    std::ifstream file(std::string(LUMIVEX_BENCH_DATA_DIR) + "/generated-menu-" + std::to_string(variables) + ".xml");
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

void ReportPerVariable(benchmark::State& state, double variables, const MeasuredRegion& region)
{
    state.counters["variables"] = variables;
    state.counters["per_variable"] =
        benchmark::Counter(variables, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (region.CountsHere() && state.iterations() > 0)
        state.counters["instructions_per_variable"] =
            static_cast<double>(region.Instructions()) / static_cast<double>(state.iterations()) / variables;
}

CComPtr<IntakeBenchControl> NewControl()
{
    CComPtr<IntakeBenchControl> control(new IntakeBenchControl());
    const std::string schemas = std::string(LUMIVEX_BENCH_SOURCE_DIR) + "/peers/frame/schemas";
    control->InitializeSchemaCache(CComBSTR(std::wstring(schemas.begin(), schemas.end()).c_str()));
    return control;
}

// Intake and tree; range(1) 0: the first document of a fresh control, 1: a changed text that replaces
// the held one.
void BM_IntakeAndTree(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    const bool replacing = state.range(1) != 0;
    const std::string bytes = ReadMenuBytes(variables);
    std::wstring text(bytes.begin(), bytes.end());  // the generator writes ASCII
    std::wstring changed = text;
    changed.replace(changed.find(L"value=\"1.5\""), 11, L"value=\"2.5\"");
    const CComBSTR texts[] = {CComBSTR(text.c_str()), CComBSTR(changed.c_str())};
    text.clear();
    changed.clear();

    std::shared_ptr<Apartment> apartment = Apartment::Current();
    HWND tree = ::CreateWindowEx(0, WC_TREEVIEW, L"", WS_VISIBLE, 0, 0, 200, 400, nullptr, nullptr, nullptr, nullptr);
    CComPtr<IntakeBenchControl> control = NewControl();
    control->SetTreeWindow(tree);
    if (replacing && (FAILED(control->SetDisplay(texts[0])) ||
                      FAILED(control->InitTreeFromDocument(control->MenuDocument()))))
        state.SkipWithError("the first document did not load");

    MeasuredRegion region;
    size_t round = 1;
    for (auto _ : state) {
        if (!replacing) {
            state.PauseTiming();
            control.Release();
            ::SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
            control = NewControl();
            control->SetTreeWindow(tree);
            state.ResumeTiming();
        }
        region.Begin();
        HRESULT hr = S_OK;
        if (replacing) {
            hr = control->SetNewDocument(texts[round++ % 2]);
        } else {
            hr = control->SetDisplay(texts[0]);
            if (SUCCEEDED(hr))
                hr = control->InitTreeFromDocument(control->MenuDocument());
        }
        region.End();
        if (FAILED(hr))
            state.SkipWithError("intake failed");
    }
    ReportPerVariable(state, variables, region);
    control.Release();
    ::DestroyWindow(tree);
    apartment.reset();
    Apartment::EndCurrent();
}

// The same text parsed by libxml2 alone, as the yardstick of intake.
void BM_RawParse(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    const std::string bytes = ReadMenuBytes(variables);
    MeasuredRegion region;
    for (auto _ : state) {
        region.Begin();
        xmlDocPtr document =
            xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
        region.End();
        if (document == nullptr)
            state.SkipWithError("the text did not parse");
    }
    ReportPerVariable(state, variables, region);
}

// `lumivex render` of a generated device; range(1) 0: offline (function 1), 1: online (function 2).
// Timed by the child's CPU time; its peak memory is reported per variable too.
void BM_Render(benchmark::State& state)
{
    const int variables = static_cast<int>(state.range(0));
    const std::string function = state.range(1) != 0 ? "2" : "1";
    const std::string device = std::string(LUMIVEX_BENCH_DATA_DIR) + "/generated-device-" + std::to_string(variables);
    const std::string out = std::string(LUMIVEX_BENCH_DATA_DIR) + "/render-out-" + std::to_string(variables) + "-" +
                            function;
    std::vector<std::string> arguments = {LUMIVEX_BENCH_HOST, "render", device, "--function", function, "--out", out};

    MeasuredRegion region;
    double peakBytes = 0;
    for (auto _ : state) {
        region.Begin();
        int status = 0;
        rusage usage{};
        const bool ran = Launcher().Run(arguments, &status, &usage);
        region.End();
        if (!ran) {
            state.SkipWithError("the host program did not start");
            break;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the render failed");
            break;
        }
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(cpu);
        peakBytes = std::max(peakBytes, static_cast<double>(usage.ru_maxrss) * 1024.0);
    }
    ReportPerVariable(state, variables, region);
    state.counters["peak_MB"] = peakBytes / (1024.0 * 1024.0);
    state.counters["peak_bytes_per_variable"] = peakBytes / variables;
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : {1000, 5000, 20000, 80000})
        benchmark->Arg(size);
}

void SizesAndKinds(benchmark::internal::Benchmark* benchmark)
{
    for (int size : {1000, 5000, 20000, 80000}) {
        for (int kind : {0, 1})
            benchmark->Args({size, kind});
    }
}

}  // namespace

BENCHMARK(BM_IntakeAndTree)->Apply(SizesAndKinds)->ArgNames({"variables", "replacing"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawParse)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)
    ->Apply(SizesAndKinds)
    ->ArgNames({"variables", "online"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
