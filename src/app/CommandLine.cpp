#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

std::optional<int> CommandLine::Parse(int argc, char** argv, std::string& out, std::string& err)
{
    CLI::App app{"Quillo: drop pieces of balls on the board; every full 3 x 3 block bursts.", "quillo"};
    app.set_version_flag("--version", std::string("quillo ") + QUILLO_VERSION);
    app.add_option("--scale", scale, "Window scale factor (integer; default: the largest that fits)")
        ->check(CLI::Range(1, 16));
    app.add_flag("--fullscreen", fullscreen, "Start in full screen (F11 or Alt+Enter toggles)");
    app.add_flag("--no-auto-pause{false}", autoPause,
                 "Keep a level running when the window loses the focus or is minimised");
    // An empty path would mean "the default" to the code that resolves it, or no store at all.
    const CLI::Validator given(
        [](std::string& value) { return value.empty() ? std::string("needs a path") : std::string(); }, "");
    app.add_option("--store", store, "Path of the saved-data file")->check(given);
    app.add_option("--resources", resources, "Folder of the game's pictures, fonts and sounds")->check(given);
    app.add_option("--server", server, "Tournament server URL");
    auto* headlessFlag = app.add_flag("--headless", headless, "Run without a window, on a virtual clock");
    app.add_option("--script", script, "Headless: run commands from FILE ('-' for standard input)")
        ->needs(headlessFlag)
        ->check(given);
    // Later date arithmetic adds ticks and converts to local time; beyond 2^40 s (some 34,000
    // years) that could overflow, so such times are refused rather than clamped or wrapped.
    app.add_option("--now", now, "Headless: local time to start from, seconds since 1970")
        ->check(CLI::Range(int64_t{0}, kMaxNow));
    app.add_option("--start-tick", startTick, "Headless: tick count to start from");

    app.footer("Keys:\n"
               "  Esc                 the screen's Menu or back action; in a game: pause, then quit\n"
               "  P, Space            pause or resume the game\n"
               "  M                   mute or unmute (the game's sound button)\n"
               "  F11, Alt+Enter      full screen on or off\n"
               "  Arrows, Enter       move through the main menu and press a button\n"
               "  Backspace, Enter    edit and confirm a name");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out = app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out = app.version() + "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        err = std::string("quillo: ") + e.what() + " (see --help)\n";
        return 2;
    }
    return std::nullopt;
}
