/*
 * Collects request counts and a latency histogram under one mutex and renders them as Prometheus
 * text. Record updates all the totals in one locked step, so the counters and histogram in a
 * single Text call agree with each other. Gauges are not stored: their sources are asked anew each
 * time Text runs.
 */
#include "http/ServerMetrics.h"

#include <cstdio>

namespace {

std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

void CServerMetrics::Record(const std::string& command, const std::string& state, int status, double ms)
{
    // Picks the first bound not below `ms`, so a time equal to a bound counts within it, as the
    // `le` label requires. A time above the last bound ends at index kBucketsMs.size(), so
    // buckets_ needs one slot more than there are bounds.
    size_t bucket = 0;
    while (bucket < kBucketsMs.size() && ms > kBucketsMs[bucket]) ++bucket;
    std::lock_guard lock(mutex_);
    ++requests_[{command, state, status}];
    ++buckets_[bucket];
    sumMs_ += ms;
    ++count_;
}

void CServerMetrics::AddGauges(GaugeSource source)
{
    std::lock_guard lock(mutex_);
    gauges_.push_back(std::move(source));
}

std::string CServerMetrics::Text() const
{
    std::string out;
    std::vector<GaugeSource> sources;
    {
        std::lock_guard lock(mutex_);
        // The copy lets the sources run after the lock is released, even while AddGauges changes
        // the list.
        sources = gauges_;
        out += "# HELP quillo_requests_total Answered requests by command, STATE and HTTP status.\n"
               "# TYPE quillo_requests_total counter\n";
        for (const auto& [key, n] : requests_) {
            const auto& [command, state, status] = key;
            out += "quillo_requests_total{command=\"" + command + "\",state=\"" + state +
                   "\",status=\"" + std::to_string(status) + "\"} " + std::to_string(n) + "\n";
        }
        out += "# HELP quillo_request_seconds Time from a request's first byte to its answer.\n"
               "# TYPE quillo_request_seconds histogram\n";
        // Slots hold separate counts but the format wants running totals: 3, 2, 0 is written as 3,
        // 5, 5. Times past the last bound show only in +Inf, which uses count_.
        uint64_t cumulative = 0;
        for (size_t i = 0; i < kBucketsMs.size(); ++i) {
            cumulative += buckets_[i];
            // Bounds are kept in milliseconds and written in seconds, so 250 would appear as 0.25.
            out += "quillo_request_seconds_bucket{le=\"" + Number(kBucketsMs[i] / 1000) + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "quillo_request_seconds_bucket{le=\"+Inf\"} " + std::to_string(count_) + "\n";
        out += "quillo_request_seconds_sum " + Number(sumMs_ / 1000) + "\n";
        out += "quillo_request_seconds_count " + std::to_string(count_) + "\n";
    }
    // Outside the lock: a source may take locks of its own.
    for (const GaugeSource& source : sources)
        for (const Gauge& g : source())
            out += "# HELP " + g.name + " " + g.help + "\n# TYPE " + g.name + " gauge\n" + g.name +
                   " " + Number(g.value) + "\n";
    return out;
}
