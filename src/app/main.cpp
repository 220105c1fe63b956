#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/SceneCommands.h"
#include "app/ScriptDriver.h"
#include "app/TypingCommands.h"
#include "core/RegistryStore.h"
#include "core/WString.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/presenter/HeadlessPresenter.h"
#include "platform/presenter/WindowPresenter.h"
#include "platform/store/Store.h"
#include "platform/store/StorePath.h"
#include "platform/sys/LocalTime.h"
#include "platform/sys/ResourceDir.h"
#include "app/AllScreens.h"
#include "sound/SoundService.h"

namespace {
// The tournament server: --server, else $QUILLO_SERVER, else the built-in string 302.
void ApplyServerOverride(const std::string& commandLineValue)
{
    std::string server = commandLineValue;
    if (server.empty())
        if (const char* env = std::getenv("QUILLO_SERVER")) server = env;
    if (!server.empty()) SetStringOverride(302, CWString::FromUtf8(server));
}
}  // namespace

int main(int argc, char** argv)
{
    CommandLine cmd;
    std::string out, err;
    if (auto status = cmd.Parse(argc, argv, out, err)) {
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return *status;
    }
    if (!platform::ChooseResourceDir(cmd.resources)) {
        std::fprintf(stderr, "quillo: no resource folder found (use --resources DIR or QUILLO_RESOURCES)\n");
        return 1;
    }
    const std::string storePath = platform::ResolveStorePath(cmd.store);

    // Headless runs live on virtual time from the start.
    std::unique_ptr<platform::CVirtualClock> clock;
    std::unique_ptr<CPresenter> presenter;
    CHeadlessPresenter* headless = nullptr;
    if (cmd.headless) {
        clock = std::make_unique<platform::CVirtualClock>(cmd.startTick);
        platform::SetClock(clock.get());
        auto owned = std::make_unique<CHeadlessPresenter>();
        headless = owned.get();
        presenter = std::move(owned);
    } else {
        presenter = std::make_unique<CWindowPresenter>(
            WindowOptions{"Quillo", cmd.scale, cmd.fullscreen, platform::ResourceDir() + "/icons/quillo-64.png"});
    }

    std::unique_ptr<CScriptDriver> driver;
    if (headless && !cmd.script.empty()) {
        driver = std::make_unique<CScriptDriver>(*clock, *headless);
        AddSceneCommands(*driver);
        AddTypingCommands(*driver);
        if (cmd.script == "-") {
            driver->UseStream(std::cin, &std::cout);
        } else if (std::string error; !driver->OpenFile(cmd.script, error)) {
            std::fprintf(stderr, "quillo: %s\n", error.c_str());
            return 2;
        }
    }

    if (cmd.now) platform::PinLocalTime(*cmd.now);
    ApplyServerOverride(cmd.server);
    if (std::string message; !platform::OpenStore(storePath, message))
        std::fprintf(stderr, "quillo: %s\n", message.c_str());
    // Headless runs play into the dummy driver unless a test names another (e.g. disk).
    if (cmd.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    OpenSound();

    RegisterAllScreens();
    int status = 0;
    {
        CGameApp app(GameConfig());
        app.UsePresenter(presenter.get());
        app.UseWindowLoop(driver.get());
        app.UseSingleInstance(storePath);
        app.UseAutoPause(cmd.autoPause);
        status = app.Run();
    }
    if (driver && driver->ExitStatus() != 0) status = driver->ExitStatus();

    CloseSound();
    platform::CloseStore();

    platform::SetClock(nullptr);
    // Only the low byte of an exit status survives; a failure must not come out as 0.
    return status < 0 ? 1 : status;
}
