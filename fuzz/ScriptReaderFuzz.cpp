// The headless script reader: any text, line by line, through the line parser and every command
// the game registers, against a context whose time runs out after a bounded amount. Files are
// written only inside a scratch folder of each input: a "shot" or "dump" naming a path is parsed
// but not run, and a plain name is taken as one in that folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/SceneCommands.h"
#include "app/ScriptDriver.h"
#include "app/TypingCommands.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/presenter/HeadlessPresenter.h"

namespace {

constexpr uint64_t kTimeBudgetMs = 20000;

class CFuzzContext : public CScriptContext {
public:
    CFuzzContext(CAppShell& app, platform::CVirtualClock& clock, CHeadlessPresenter& presenter)
        : app_(app), clock_(clock), presenter_(presenter)
    {
    }
    CAppShell& App() override { return app_; }
    platform::CVirtualClock& Clock() override { return clock_; }
    CHeadlessPresenter& Presenter() override { return presenter_; }
    bool RunFor(uint32_t ms) override
    {
        used_ += ms;
        if (used_ > kTimeBudgetMs) ended_ = true;
        return !ended_;
    }
    // No frames run here, so nothing can become true between steps: the whole time is used.
    bool RunUntil(uint32_t ms, uint32_t, std::function<bool()>) override { return RunFor(ms); }
    bool ProgramEnded() const override { return ended_; }
    void Stop() override { stopped_ = true; }
    bool Stopped() const { return stopped_; }

private:
    CAppShell& app_;
    platform::CVirtualClock& clock_;
    CHeadlessPresenter& presenter_;
    uint64_t used_ = 0;
    bool ended_ = false;
    bool stopped_ = false;
};

// A folder of its own for each input, removed with what was written into it.
class CScratch {
public:
    CScratch()
    {
        path_ = "/tmp/quillo-fuzz-script-XXXXXX";
        if (!mkdtemp(path_.data())) std::abort();
    }
    ~CScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

bool WritesAFile(const std::string& name) { return name == "shot" || name == "dump"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::CVirtualClock clock(1000000);
    static CHeadlessPresenter presenter;
    static CGameApp app(GameConfig());
    static CScriptDriver* driver = [] {
        platform::SetClock(&clock);
        auto* d = new CScriptDriver(clock, presenter);
        AddSceneCommands(*d);
        AddTypingCommands(*d);
        return d;
    }();

    CFuzzContext ctx(app, clock, presenter);
    const CScratch scratch;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, name;
    while (!ctx.Stopped() && !ctx.ProgramEnded() && std::getline(in, line)) {
        ScriptArgs args;
        if (!CScriptDriver::ParseLine(line, name, args)) continue;
        if (WritesAFile(name) && !args.rest.empty()) {
            if (args.rest.find('/') != std::string::npos) continue;
            args.rest = scratch.Path() + "/" + args.rest;
        }
        const ScriptResult result = driver->Execute(ctx, name, args);
        if (result.status < 0 || result.status > 3 || (result.status != 0 && result.reason.empty())) std::abort();
    }
    return 0;
}
