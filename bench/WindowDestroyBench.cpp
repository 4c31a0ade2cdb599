// Destroying a window with 1,000, 5,000 and 20,000 child windows, and one that owns as many pop-ups.
// Each reports its time per window ("per_window"), which must stay flat as the count grows.
#include <benchmark/benchmark.h>

#include "platform/apartment/Apartment.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowStyles.h"

namespace {

HWND MakeWindow(HWND parent, DWORD style, int id)
{
    return ::CreateWindowEx(0, WC_STATIC, L"", style, 0, 0, 10, 10, parent, HandleFromNumber<HMENU>(id), nullptr,
                            nullptr);
}

void BM_DestroyWindow(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    const DWORD style = state.range(1) != 0 ? WS_POPUP : WS_CHILD;
    for (auto _ : state) {
        state.PauseTiming();
        HWND root = MakeWindow(nullptr, WS_POPUP, 0);
        for (int i = 0; i < windows; ++i)
            MakeWindow(root, style, i + 1);
        state.ResumeTiming();
        ::DestroyWindow(root);
    }
    state.counters["per_window"] =
        benchmark::Counter(windows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Apartment::EndCurrent();
}

}  // namespace

BENCHMARK(BM_DestroyWindow)
    ->ArgNames({"windows", "owned"})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);
