#pragma once
// CScriptDriver: drives a headless run from a script, on the main thread, in lockstep with the
// frame thread on the virtual clock: the game never runs past the time the script has granted.
//
//   wait MS            run frames until MS ms of virtual time have passed
//   tap X Y            stylus down and up at logical (X, Y), queued at once
//   down X Y | move X Y | up X Y
//   shot FILE          write the last presented frame as a 320 x 240 PNG
//   quit               as the window's close button
//   # comment, blank lines
//
// Lines are at most 64 KiB; a longer one is an error of its own (status 2). A folder is refused
// as a script.
//
// From a file, the first failing command ends the run: its reason and line number go to the
// error stream and the exit status is the command's (2 for a bad command or bad numbers). From
// standard input every command, once completed, answers exactly one line, "ok" or
// "error REASON", and the run goes on. The end of the script quits the game; the end of the
// game (the frame thread ends) ends the script.
//
// More commands join through AddCommand, from any file, before Run starts.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/AppShell.h"

class CHeadlessPresenter;
namespace platform {
class CVirtualClock;
}

// What one command came to. status: 0 done; 2 bad command or arguments; 3 a check failed;
// 1 the command could not do its work (e.g. a file could not be written).
struct ScriptResult {
    int status = 0;
    std::string reason;

    static ScriptResult Ok() { return {}; }
    static ScriptResult Usage(std::string why) { return {2, std::move(why)}; }
    static ScriptResult Failed(std::string why) { return {3, std::move(why)}; }
    static ScriptResult Error(std::string why) { return {1, std::move(why)}; }
};

struct ScriptArgs {
    std::vector<std::string> words;  // the arguments, split at white space
    std::string rest;                // everything after the command name, trimmed
};

// What a command handler may use. All calls on the main thread.
class CScriptContext {
public:
    virtual ~CScriptContext() = default;
    virtual CAppShell& App() = 0;
    virtual platform::CVirtualClock& Clock() = 0;
    virtual CHeadlessPresenter& Presenter() = 0;
    // Grants ms of virtual time and waits until the game has used it all. False once the
    // program has ended (then no more frames will run).
    virtual bool RunFor(uint32_t ms) = 0;
    // Grants up to ms in steps of stepMs and waits until the game has used them or `done`
    // answered true at the end of a step. `done` runs on the frame thread, between its frames.
    // False once the program has ended.
    virtual bool RunUntil(uint32_t ms, uint32_t stepMs, std::function<bool()> done) = 0;
    virtual bool ProgramEnded() const = 0;
    // No more commands are read after the current one.
    virtual void Stop() = 0;
};

using ScriptHandler = std::function<ScriptResult(CScriptContext&, const ScriptArgs&)>;

class CScriptDriver : public CWindowLoop, private CScriptContext {
public:
    CScriptDriver(platform::CVirtualClock& clock, CHeadlessPresenter& presenter);

    // Replaces a command of the same name.
    void AddCommand(const std::string& name, ScriptHandler handler);

    // Commands from a file. False (with a reason) when it cannot be read.
    bool OpenFile(const std::string& path, std::string& error);
    // Commands from a stream; with replies, one answer line per command goes there.
    void UseStream(std::istream& in, std::ostream* replies, std::string name = "-");
    void UseErrorStream(std::ostream& errors) { errors_ = &errors; }

    // 0, or the status of the command that ended a script file.
    int ExitStatus() const { return exitStatus_; }

    // A whole decimal number that fits [min, max]; false for anything else.
    static bool ParseNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);
    // Splits one script line into its command name and arguments. False for a blank line or a
    // comment, which are skipped.
    static bool ParseLine(const std::string& line, std::string& name, ScriptArgs& args);
    // Runs the command `name` against ctx (the driver itself while it runs a script).
    ScriptResult Execute(CScriptContext& ctx, const std::string& name, const ScriptArgs& args) const;

    // CWindowLoop
    void FrameThreadStarting() override;
    void Run(CAppShell& app) override;
    void FrameThreadEnding() override;

private:
    void Finish();
    void AddBuiltins();

    // CScriptContext
    CAppShell& App() override { return *app_; }
    platform::CVirtualClock& Clock() override { return clock_; }
    CHeadlessPresenter& Presenter() override { return presenter_; }
    bool RunFor(uint32_t ms) override;
    bool RunUntil(uint32_t ms, uint32_t stepMs, std::function<bool()> done) override;
    bool ProgramEnded() const override { return ended_; }
    void Stop() override { stopped_ = true; }

    platform::CVirtualClock& clock_;
    CHeadlessPresenter& presenter_;
    CAppShell* app_ = nullptr;
    std::map<std::string, ScriptHandler> commands_;
    std::ifstream file_;
    std::istream* in_ = nullptr;
    std::ostream* replies_ = nullptr;
    std::ostream* errors_;
    std::string sourceName_;
    int exitStatus_ = 0;
    std::atomic<bool> ended_{false};  // set by the frame thread
    bool stopped_ = false;
};
