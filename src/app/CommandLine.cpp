#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include "platform/presenter/WindowPresenter.h"

namespace {
// --help as a person would write it: "-h, --help", each value's placeholder as the README names
// it (set with option_text, so CLI11's type names, ranges and "Needs:" stay out), the ranges in
// the descriptions.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(24); }
    std::string make_usage(const CLI::App*, std::string name) const override
    {
        return "Usage: " + name + " [OPTION]...\n";
    }
    std::string make_option_name(const CLI::Option* opt, bool) const override
    {
        std::string names = opt->get_name(false, true);
        for (size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
            names.insert(comma + 1, " ");
        return names;
    }
};
}  // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv, std::string& out, std::string& err)
{
    CLI::App app{"Quillo: drop pieces of balls on the board; every full 3 x 3 block bursts.", "quillo"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.add_option("--scale", scale,
                   "window scale, 1 to " + std::to_string(kMaxWindowScale) + " (default: the largest that fits)")
        ->check(CLI::Range(1, kMaxWindowScale))
        ->option_text("N");
    app.add_flag("--fullscreen", fullscreen, "start in full screen (F11, Alt+Enter toggle it)");
    app.add_flag_callback("--no-auto-pause", [this] { autoPause = false; },
                          "keep playing when the window loses the focus");
    // An empty path would mean "the default" to the code that resolves it, or no store at all.
    const CLI::Validator given(
        [](std::string& value) { return value.empty() ? std::string("needs a path") : std::string(); }, "");
    app.add_option("--store", store, "the saved-data file (or QUILLO_STORE)")->option_text("PATH")->check(given);
    app.add_option("--resources", resources, "pictures, fonts and sounds (or QUILLO_RESOURCES)")
        ->option_text("DIR")
        ->check(given);
    app.add_option("--server", server, "the tournament server (or QUILLO_SERVER)")->option_text("URL");
    app.add_option("--ca-file", caFile, "also trust the certificates in FILE (or QUILLO_CA_FILE)")
        ->option_text("FILE")
        ->check(given);
    auto* headlessFlag = app.add_flag("--headless", headless, "run without a window, on a virtual clock");
    app.add_option("--script", script, "with --headless: run the commands in FILE, - for stdin")
        ->needs(headlessFlag)
        ->option_text("FILE")
        ->check(given);
    // Later date arithmetic adds ticks and converts to local time; beyond 2^40 s (some 34,000
    // years) that could overflow, so such times are refused rather than clamped or wrapped.
    app.add_option("--now", now,
                   "with --headless: local time in s since 1970, 0 to 2^40")
        ->check(CLI::Range(int64_t{0}, kMaxNow))
        ->option_text("EPOCH");
    app.add_option("--start-tick", startTick, "with --headless: first tick count (default 1000000)")
        ->option_text("N");

    // Set last, so that they come last in the help.
    app.set_help_flag("-h,--help", "show this help and exit");
    app.set_version_flag("--version", std::string("quillo ") + QUILLO_VERSION, "show the version and exit");

    app.footer("Keys:\n"
               "  Esc                 the screen's Menu or back; in a game: pause, then quit\n"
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
