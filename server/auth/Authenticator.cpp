/*
 * Takes a password check from admission to its answer. Verify copies the request into a shared
 * Check and asks the throttle, then goes to Hash at once or by way of the delay queue; Hash gives
 * the pool a job that verifies, reports to the throttle, fills the cache and calls `done`. Every
 * admitted check must reach throttle_.Ended and `done` once, whether it is verified, pushed out,
 * refused or cancelled.
 */
#include "auth/Authenticator.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "auth/PasswordHash.h"

namespace {

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Owns copies because the caller's views may be gone when the check runs. The queued closures
// share one Check, so the password is wiped when the last of them lets go.
struct CAuthenticator::Check {
    std::optional<UserRow> user;
    std::string name;
    std::string password;
    std::string address;
    int64_t now;
    Done done;

    ~Check() { sodium_memzero(password.data(), password.size()); }
};

CAuthenticator::CAuthenticator(size_t hashThreads, size_t hashQueue)
    : dummyHash_(CPasswordHash::Hash("no such user")), hashes_(hashThreads, hashQueue), delayed_(kMaxDelayed)
{
}

CAuthenticator::~CAuthenticator() { Stop(); }

void CAuthenticator::Stop()
{
    // The delay queue stops first because its thread submits to the pool. Once it is joined, the
    // pool can finish what it holds.
    delayed_.Stop();
    hashes_.Stop();
}

CLoginCache::Hit CAuthenticator::Cached(std::string_view name, std::string_view password, int64_t now,
                                        UserRow& user)
{
    return cache_.Check(name, password, now, user);
}

void CAuthenticator::Verify(const UserRow* user, std::string_view name, std::string_view password,
                            std::string_view clientAddress, int64_t now, Done done)
{
    auto check = std::make_shared<Check>();
    if (user) check->user = *user;
    check->name = name;
    check->password = password;
    check->address = clientAddress;
    check->now = now;
    check->done = std::move(done);
    const int64_t nowMs = SteadyMs();
    CLoginThrottle::Admission admission = throttle_.Admit(name, clientAddress, nowMs);
    if (!admission.admitted) return check->done(LoginOutcome::Busy, UserRow{});  // nothing reserved
    if (admission.checkAtMs <= nowMs) return Hash(std::move(check));
    auto at = CDelayQueue::Clock::now() + std::chrono::milliseconds(admission.checkAtMs - nowMs);
    // The closure copies the pointer instead of taking it over, since `check` is still needed
    // below if the queue refuses.
    bool queued = delayed_.Schedule(at, [this, check](bool cancelled) {
        if (cancelled) return EndBusy(*check);
        Hash(check);
    });
    if (!queued) EndBusy(*check);
}

void CAuthenticator::EndBusy(Check& check)
{
    throttle_.Ended(check.name, check.address, false, SteadyMs());
    check.done(LoginOutcome::Busy, UserRow{});
}

void CAuthenticator::Hash(std::shared_ptr<Check> check)
{
    CHashPool::Job job;
    job.refuse = [this, check] { EndBusy(*check); };
    job.run = [this, check] {
        const std::string& hash = check->user ? check->user->passHash : dummyHash_;
        // Verify must stay on the left of &&: with the user tested first, an unknown name would
        // skip the hashing and answer faster.
        bool right = CPasswordHash::Verify(hash, check->password) && check->user;
        throttle_.Ended(check->name, check->address, !right, SteadyMs());
        if (!right) return check->done(LoginOutcome::Failed, UserRow{});
        // Locked users are remembered too, so a caller of Cached has to look at the row's lock
        // itself.
        cache_.Remember(check->name, check->password, *check->user, check->now);
        check->done(check->user->locked ? LoginOutcome::Locked : LoginOutcome::Ok, *check->user);
    };
    if (!hashes_.TrySubmit(check->address, check->name, std::move(job))) EndBusy(*check);
}
