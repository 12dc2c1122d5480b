// Timing on a shared machine: every case runs in short slices, the cases
// taking turns round after round, and each case keeps its fastest slice,
// the least disturbed one.  Disturbances then fall on all cases alike, and
// ratios between cases of one run hold even where absolute figures wander.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct slice_case {
    std::string name;
    std::function<void()> slice;  // one slice of work
    double units;                 // what one slice does: samples, blocks
    double best_ns;               // per unit, fastest slice
};

static inline void slice_cases_run(std::vector<slice_case>& cases, int rounds)
{
    for (slice_case& c : cases)
        c.best_ns = 1e30;
    for (int r = 0; r < rounds; ++r) {
        for (slice_case& c : cases) {
            auto start = std::chrono::steady_clock::now();
            c.slice();
            std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            double ns = took.count() / c.units;
            if (ns < c.best_ns)
                c.best_ns = ns;
        }
    }
}

static inline double slice_case_ns(const std::vector<slice_case>& cases, const std::string& name)
{
    for (const slice_case& c : cases)
        if (c.name == name)
            return c.best_ns;
    return 0.0;
}
