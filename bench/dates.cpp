// Date and time conversions against std::chrono's civil-date conversion (year_month_day
// from sys_days and back) of the same 1 000 000 values. Each iteration times both loops
// one after the other on the thread's CPU clock, so `vs_chrono` is a ratio taken under
// the same machine load.
#include "core/tarnZaman.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace {

namespace chr = std::chrono;

constexpr int kValues = 1000000;
constexpr int64_t kMSecsPerDay = 86400000;
// 30 Dec 1899 as days since 1 Jan 1970 and 1 Jan 2000 likewise.
constexpr int64_t kDay0 = -25569;
constexpr int64_t kY2000 = 10957;

struct Sample
{
    std::vector<TDateTime> Values;    // TDateTime of each value
    std::vector<int64_t> Days;        // days since 30 Dec 1899
    std::vector<int64_t> TimeMs;      // milliseconds of the time of day
    std::vector<int64_t> PanelSecs;   // seconds since 1 Jan 2000
    std::vector<int> Parts;           // year, month, day, hour, minute, second, ms
};

// Dates of this century (the panel's), at millisecond times.
const Sample& sample()
{
    static const Sample s = [] {
        Sample r;
        std::mt19937_64 gen(7);
        for (int i = 0; i < kValues; ++i) {
            const int64_t day = kY2000 - kDay0 + int64_t(gen() % 36524);
            const int64_t ms = int64_t(gen() % uint64_t(kMSecsPerDay));
            r.Days.push_back(day);
            r.TimeMs.push_back(ms);
            r.Values.push_back(double(day) + double(ms) / double(kMSecsPerDay));
            r.PanelSecs.push_back((day - (kY2000 - kDay0)) * 86400 + ms / 1000);
            const chr::year_month_day ymd{chr::sys_days{chr::days{day + kDay0}}};
            r.Parts.insert(r.Parts.end(), {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                                           int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                                           int(ms % 1000)});
        }
        return r;
    }();
    return s;
}

// CPU seconds of the calling thread: on a shared machine the time it was not running
// would otherwise count.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs Station and Chrono once per iteration, reports the station's time and the ratio.
template <typename S, typename C>
void compare(benchmark::State& state, S&& Station, C&& Chrono)
{
    double station = 0, chrono = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        Station();
        const double t1 = cpuSeconds();
        Chrono();
        const double t2 = cpuSeconds();
        station += t1 - t0;
        chrono += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["ns_per_value"] = station / double(state.iterations()) / kValues * 1e9;
    state.counters["chrono_ns_per_value"] = chrono / double(state.iterations()) / kValues * 1e9;
    state.counters["vs_chrono"] = station / chrono;
}

chr::year_month_day ymdOf(int64_t DaysSince1899)
{
    return chr::year_month_day{chr::sys_days{chr::days{DaysSince1899 + kDay0}}};
}

void BM_DecodeDateTime(benchmark::State& state)
{
    const Sample& s = sample();
    compare(
        state,
        [&] {
            int64_t sum = 0;
            for (TDateTime v : s.Values) {
                int y, mo, d, h, mi, sec, ms;
                tarnZaman::DecodeDateTime(v, y, mo, d, h, mi, sec, ms);
                sum += y + mo + d + h + mi + sec + ms;
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            int64_t sum = 0;
            for (TDateTime v : s.Values) {
                const int64_t total = std::llround(v * double(kMSecsPerDay));
                const int64_t t = total % kMSecsPerDay;
                const chr::year_month_day ymd = ymdOf(total / kMSecsPerDay);
                sum += int(ymd.year()) + unsigned(ymd.month()) + unsigned(ymd.day()) + t / 3600000 +
                       t / 60000 % 60 + t / 1000 % 60 + t % 1000;
            }
            benchmark::DoNotOptimize(sum);
        });
}

void BM_EncodeDateTime(benchmark::State& state)
{
    const Sample& s = sample();
    compare(
        state,
        [&] {
            double sum = 0;
            for (size_t i = 0; i < s.Parts.size(); i += 7) {
                const int* p = &s.Parts[i];
                sum += tarnZaman::EncodeDateTime(p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            double sum = 0;
            for (size_t i = 0; i < s.Parts.size(); i += 7) {
                const int* p = &s.Parts[i];
                const chr::year_month_day ymd{chr::year{p[0]}, chr::month{unsigned(p[1])}, chr::day{unsigned(p[2])}};
                if (!ymd.ok() || p[3] > 23 || p[4] > 59 || p[5] > 59 || p[6] > 999)
                    continue;
                const int64_t days = chr::sys_days{ymd}.time_since_epoch().count() - kDay0;
                sum += double(days) +
                       double(((int64_t(p[3]) * 60 + p[4]) * 60 + p[5]) * 1000 + p[6]) / double(kMSecsPerDay);
            }
            benchmark::DoNotOptimize(sum);
        });
}

// The year-0 base needs no calendar at all; the short century goes through the date.
void BM_DateTimeToMin(benchmark::State& state)
{
    const Sample& s = sample();
    const bool shortCentury = state.range(0) != 0;
    compare(
        state,
        [&] {
            int64_t sum = 0;
            for (TDateTime v : s.Values)
                sum += tarnZaman::DateTimeToMin(v, shortCentury);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            int64_t sum = 0;
            for (TDateTime v : s.Values) {
                const int64_t total = std::llround(v * double(kMSecsPerDay));
                const chr::year_month_day ymd = ymdOf(total / kMSecsPerDay);
                const chr::year_month_day folded{chr::year{int(ymd.year()) % 100 + 2000}, ymd.month(), ymd.day()};
                sum += (chr::sys_days{folded}.time_since_epoch().count() - kY2000) * 1440 +
                       total % kMSecsPerDay / 60000;
            }
            benchmark::DoNotOptimize(sum);
        });
}

// The panel's seconds since 2000 (log times, last access) into a TDateTime and back.
void BM_PanelSecondsRoundTrip(benchmark::State& state)
{
    const Sample& s = sample();
    compare(
        state,
        [&] {
            int64_t sum = 0;
            for (int64_t sec : s.PanelSecs)
                sum += tarnZaman::DateTimeToSecond(tarnZaman::SecondToDateTime(sec, true), true);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            int64_t sum = 0;
            for (int64_t sec : s.PanelSecs) {
                const int64_t t = sec % 86400;
                const chr::year_month_day ymd{chr::sys_days{chr::days{sec / 86400 + kY2000}}};
                const int64_t days = chr::sys_days{ymd}.time_since_epoch().count() - kDay0;
                const double v = double(days) + double(t * 1000) / double(kMSecsPerDay);
                const int64_t total = std::llround(v * double(kMSecsPerDay));
                const chr::year_month_day back = ymdOf(total / kMSecsPerDay);
                sum += (chr::sys_days{back}.time_since_epoch().count() - kY2000) * 86400 +
                       total % kMSecsPerDay / 1000;
            }
            benchmark::DoNotOptimize(sum);
        });
}

} // namespace

BENCHMARK(BM_DecodeDateTime)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeDateTime)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateTimeToMin)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelSecondsRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
