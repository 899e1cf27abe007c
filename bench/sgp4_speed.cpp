// Propagations per second of our SGP4/SDP4 for a GPS element set (the
// deep-space branch without resonance, as every GPS set takes it), at the
// accuracy measure's samples: every 20 minutes over +-3 days. Also element
// sets initialised per second, as an orbit fit makes a new one per trial.
//
//   build/bin/sgp4_speed [--benchmark_min_time=2]
#include "orbit/sgp4.h"
#include "tle/element_set.h"
#include "tle/read.h"

#include <benchmark/benchmark.h>

#include <variant>

namespace {

// GPS BIIR-2 (PRN 13), published 2020-12-21 (tests/data/tle/gps-ops_2020-12-21.txt).
tle::ElementSet gps_set() {
    return std::get<tle::ElementSet>(
        tle::read_element_lines("1 24876U 97035A   20356.40736148  .00000083  00000-0  00000-0 0  9991",
                                      "2 24876  55.4631 176.8573 0046903  58.5568 301.9234  2.00562238171761"));
}

constexpr double span_minutes = 3 * 1440.0;
constexpr double sample_minutes = 20.0;

void propagate_gps_set(benchmark::State& state) {
    const orbit::Sgp4 model(gps_set());
    double t = -span_minutes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.at(t));
        t = t + sample_minutes > span_minutes ? -span_minutes : t + sample_minutes;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(propagate_gps_set);

void initialise_gps_set(benchmark::State& state) {
    tle::ElementSet elements = gps_set();
    for (auto _ : state) {
        elements.mean_anomaly_deg += 1e-9;  // a new trial set each time
        const orbit::Sgp4 model(elements);
        benchmark::DoNotOptimize(model);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(initialise_gps_set);

} // namespace

BENCHMARK_MAIN();
