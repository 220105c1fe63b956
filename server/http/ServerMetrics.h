#pragma once
// CServerMetrics: counters for GET /metrics in the Prometheus text format: answered requests by
// command and STATE (both come from fixed sets the handlers name, never from client text), a
// latency histogram, and the gauges the server samples when asked (open connections, queue
// depths, hash pool use). Thread-safe.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class CServerMetrics {
public:
    struct Gauge {
        std::string name;
        std::string help;
        double value;
    };
    using GaugeSource = std::function<std::vector<Gauge>()>;

    void Record(const std::string& command, const std::string& state, int status, double ms);
    // Adds gauges read fresh at every scrape.
    void AddGauges(GaugeSource source);

    std::string Text() const;

private:
    static constexpr std::array<double, 12> kBucketsMs = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 5000, 30000};

    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, std::string, int>, uint64_t> requests_;
    std::array<uint64_t, kBucketsMs.size() + 1> buckets_{};
    double sumMs_ = 0;
    uint64_t count_ = 0;
    std::vector<GaugeSource> gauges_;
};
