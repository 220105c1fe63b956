#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "app/AllScreens.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/SceneCommands.h"
#include "app/ScriptDriver.h"
#include "app/TypingCommands.h"
#include "core/RegistryStore.h"
#include "core/WString.h"
#include "platform/audio/Audio.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/presenter/HeadlessPresenter.h"
#include "platform/presenter/WindowPresenter.h"
#include "platform/store/Store.h"
#include "platform/store/StorePath.h"
#include "platform/net/HttpTransfer.h"
#include "platform/sys/LocalTime.h"
#include "platform/sys/ResourceDir.h"
#include "screens/MainMenuScreen.h"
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

// A private server's certificate: --ca-file, else $QUILLO_CA_FILE. Verification stays on.
void ApplyCaFile(const std::string& commandLineValue)
{
    std::string file = commandLineValue;
    if (file.empty())
        if (const char* env = std::getenv("QUILLO_CA_FILE")) file = env;
    platform::CHttpTransfer::SetCaFile(file);
}

// What a run is made of: a window on the real clock, or a headless presenter on a virtual clock
// with, when a script is given, its driver.
struct RunParts {
    std::unique_ptr<platform::CVirtualClock> clock;
    std::unique_ptr<CPresenter> presenter;
    CHeadlessPresenter* headless = nullptr;
    std::unique_ptr<CScriptDriver> driver;
};

void ChoosePresenter(const CommandLine& cmd, RunParts& run)
{
    if (!cmd.headless) {
        run.presenter = std::make_unique<CWindowPresenter>(WindowOptions{
            "Quillo", cmd.scale, cmd.fullscreen, platform::ResourceDir() + "/icons/quillo-64.png"});
        return;
    }
    // Headless runs live on virtual time from the start.
    run.clock = std::make_unique<platform::CVirtualClock>(cmd.startTick);
    platform::SetClock(run.clock.get());
    auto owned = std::make_unique<CHeadlessPresenter>();
    run.headless = owned.get();
    run.presenter = std::move(owned);
}

// False, after saying why, when the script file cannot be read.
bool AttachScript(const CommandLine& cmd, RunParts& run)
{
    if (!run.headless || cmd.script.empty()) return true;
    run.driver = std::make_unique<CScriptDriver>(*run.clock, *run.headless);
    AddSceneCommands(*run.driver);
    AddTypingCommands(*run.driver);
    if (cmd.script == "-") {
        run.driver->UseStream(std::cin, &std::cout);
        return true;
    }
    std::string error;
    if (run.driver->OpenFile(cmd.script, error)) return true;
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return false;
}

// A folder without the main menu's picture would start into a screen without buttons: the
// start fails instead, with the file and the reason.
bool MenuPictureLoads(CPresenter& presenter)
{
    const std::string path = platform::ResourcePath(CMainMenuScreen::kPicture, CMainMenuScreen::kPictureType);
    gfx::DecodedImage image;
    std::string why;
    if (gfx::DecodeImage(path, image, &why) >= 0) return true;
    const std::string text = "The resource folder " + platform::ResourceDir() + " lacks the main menu's picture: " +
                             path + " (" + why + ").";
    std::fprintf(stderr, "quillo: %s\n", text.c_str());
    presenter.ShowError(text);
    return false;
}

// Local time, the server, the store and the sound, before the first screen exists.
void OpenServices(const CommandLine& cmd, const std::string& storePath)
{
    // A headless run's local time follows its virtual clock from the real time of its start,
    // so the times of a game log agree with the level clock it ran on.
    if (cmd.now) platform::PinLocalTime(*cmd.now);
    else if (cmd.headless) platform::PinLocalTime(static_cast<int64_t>(std::time(nullptr)));
    ApplyServerOverride(cmd.server);
    ApplyCaFile(cmd.caFile);
    if (std::string message; !platform::OpenStore(storePath, message))
        std::fprintf(stderr, "quillo: %s\n", message.c_str());
    if (cmd.headless) audio::UseNullUnlessDriverNamed();
    OpenSound();
}

void CloseServices()
{
    CloseSound();
    platform::CloseStore();
    platform::SetClock(nullptr);
}

int RunGame(const CommandLine& cmd, const RunParts& run, const std::string& storePath)
{
    RegisterAllScreens();
    int status = 0;
    {
        CGameApp app(GameConfig());
        app.UsePresenter(run.presenter.get());
        app.UseWindowLoop(run.driver.get());
        app.UseSingleInstance(storePath);
        app.UseAutoPause(cmd.autoPause);
        status = app.Run();
    }
    if (run.driver && run.driver->ExitStatus() != 0) status = run.driver->ExitStatus();
    return status;
}
}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails and is said like a full disk, instead of the
    // signal ending the game without a word.
    std::signal(SIGXFSZ, SIG_IGN);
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

    RunParts run;
    ChoosePresenter(cmd, run);
    if (!MenuPictureLoads(*run.presenter)) return 1;
    if (!AttachScript(cmd, run)) return 2;
    OpenServices(cmd, storePath);
    const int status = RunGame(cmd, run, storePath);
    CloseServices();
    // Only the low byte of an exit status survives; a failure must not come out as 0.
    return status < 0 ? 1 : status;
}
