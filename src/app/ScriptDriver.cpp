/*
 * Reads script lines, runs each as a command and hands out virtual time to the frame thread. Run
 * is the loop: ReadLine, ParseLine, Execute, then an answer line or, without a reply stream, a
 * stop at the first failure. Handlers reach back through CScriptContext, whose RunFor and RunUntil
 * grant time and block until the clock is idle. OpenFile or UseStream has to come before Run,
 * which otherwise finishes at once. The two threads share ended_.
 */
#include "app/ScriptDriver.h"

#include <sys/stat.h>

#include <charconv>
#include <iostream>
#include <limits>
#include <sstream>

#include "platform/clock/VirtualClock.h"
#include "platform/presenter/HeadlessPresenter.h"

namespace {
// 1048576 either way, so the casts to int lose nothing. Points off the screen and negative ones
// still reach the hook.
constexpr int64_t kMaxCoordinate = 1 << 20;
// No command comes near it; a file without line ends (a device, a binary) stops here instead of
// filling memory.
constexpr size_t kMaxLineBytes = 64 * 1024;

// A blank line is kLine with empty text; kEnd means that nothing was left to read.
enum class LineRead { kLine, kEnd, kTooLong };

LineRead ReadLine(std::istream& in, std::string& line)
{
    line.clear();
    for (char ch; in.get(ch);) {
        if (ch == '\n') return LineRead::kLine;
        // Tested after the line end and before the append: 65536 bytes and a line end still pass,
        // one byte more does not.
        if (line.size() == kMaxLineBytes) return LineRead::kTooLong;
        line += ch;
    }
    // A last line without a line end still counts.
    return line.empty() ? LineRead::kEnd : LineRead::kLine;
}

// The rest of a line that was too long, read and dropped.
void SkipLine(std::istream& in)
{
    for (char ch; in.get(ch) && ch != '\n';) {
    }
}

std::string Trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    // For " a b " first is 1 and last is 3, so three characters from 1 give "a b".
    return s.substr(first, last - first + 1);
}

// A stylus command: two coordinates, then the hook.
ScriptHandler PenCommand(const char* usage, int32_t (CAppShell::*hook)(int, int), bool tap = false)
{
    // The handler keeps the usage pointer, not a copy, so the text must outlive the driver, as a
    // literal does.
    return [usage, hook, tap](CScriptContext& ctx, const ScriptArgs& args) {
        int64_t x = 0, y = 0;
        if (args.words.size() != 2) return ScriptResult::Usage(std::string("usage: ") + usage);
        if (!CScriptDriver::ParseNumber(args.words[0], -kMaxCoordinate, kMaxCoordinate, x) ||
            !CScriptDriver::ParseNumber(args.words[1], -kMaxCoordinate, kMaxCoordinate, y))
            return ScriptResult::Usage("bad coordinates: " + args.rest);
        CAppShell& app = ctx.App();
        (app.*hook)(static_cast<int>(x), static_cast<int>(y));
        // No time is granted between down and up; the script has to wait afterwards for the game
        // to act on them.
        if (tap) app.OnStylusUp(static_cast<int>(x), static_cast<int>(y));
        return ScriptResult::Ok();
    };
}
}  // namespace

CScriptDriver::CScriptDriver(platform::CVirtualClock& clock, CHeadlessPresenter& presenter)
    : clock_(clock), presenter_(presenter), errors_(&std::cerr)
{
    // Built-ins go in first, so a later AddCommand can replace them.
    AddBuiltins();
}

void CScriptDriver::AddCommand(const std::string& name, ScriptHandler handler)
{
    commands_[name] = std::move(handler);
}

void CScriptDriver::AddBuiltins()
{
    // The handlers capture no driver and work through ctx alone, so Execute can run them against
    // another context.
    AddCommand("wait", [](CScriptContext& ctx, const ScriptArgs& args) {
        int64_t ms = 0;
        if (args.words.size() != 1) return ScriptResult::Usage("usage: wait MS");
        if (!ParseNumber(args.words[0], 0, std::numeric_limits<int32_t>::max(), ms))
            return ScriptResult::Usage("bad number: " + args.words[0]);
        ctx.RunFor(static_cast<uint32_t>(ms));
        return ScriptResult::Ok();
    });
    AddCommand("tap", PenCommand("tap X Y", &CAppShell::OnStylusDown, true));
    AddCommand("down", PenCommand("down X Y", &CAppShell::OnStylusDown));
    AddCommand("move", PenCommand("move X Y", &CAppShell::OnStylusMove));
    AddCommand("up", PenCommand("up X Y", &CAppShell::OnStylusUp));
    AddCommand("shot", [](CScriptContext& ctx, const ScriptArgs& args) {
        if (args.rest.empty()) return ScriptResult::Usage("usage: shot FILE");
        std::string reason;
        if (!ctx.Presenter().SavePng(args.rest, reason)) return ScriptResult::Error(reason);
        return ScriptResult::Ok();
    });
    AddCommand("quit", [](CScriptContext& ctx, const ScriptArgs& args) {
        if (!args.words.empty()) return ScriptResult::Usage("usage: quit");
        ctx.App().RequestQuit();
        // Only keeps Run from reading on; the answer to quit itself is still sent.
        ctx.Stop();
        return ScriptResult::Ok();
    });
}

bool CScriptDriver::OpenFile(const std::string& path, std::string& error)
{
    // A folder opens as a stream that reads nothing, which would be an empty script.
    struct stat info {};
    // A path that stat cannot find falls through to the open below, which reports it.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "the script " + path + " is a folder";
        return false;
    }
    file_.open(path);
    if (!file_) {
        error = "cannot read the script " + path;
        return false;
    }
    // The null replies make Run treat the source as a file: the first failure ends it.
    UseStream(file_, nullptr, path);
    return true;
}

void CScriptDriver::UseStream(std::istream& in, std::ostream* replies, std::string name)
{
    // Both streams are borrowed and must live until Run returns.
    in_ = &in;
    replies_ = replies;
    sourceName_ = std::move(name);
}

bool CScriptDriver::ParseNumber(const std::string& text, int64_t min, int64_t max, int64_t& value)
{
    int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars skips no spaces and takes no plus sign. "12ms" stops at the m, so ptr is not end
    // and it is refused; overflow shows in ec. value changes only on success.
    if (ec != std::errc() || ptr != end || text.empty() || v < min || v > max) return false;
    value = v;
    return true;
}

// Running
void CScriptDriver::FrameThreadStarting()
{
    // Before the first frame, so the game never runs ahead of the script.
    clock_.EnableLockstep();
}

void CScriptDriver::FrameThreadEnding()
{
    // Set before the release, so the main thread finds the program ended once the clock lets it
    // go.
    ended_ = true;
    clock_.Release();
}

bool CScriptDriver::RunFor(uint32_t ms)
{
    if (ended_) return false;
    clock_.Grant(ms);
    // A wait that fails counts as the end of the program, and later grants are refused.
    if (!clock_.WaitUntilIdle()) ended_ = true;
    return !ended_;
}

bool CScriptDriver::RunUntil(uint32_t ms, uint32_t stepMs, std::function<bool()> done)
{
    if (ended_) return false;
    clock_.GrantSteps(ms, stepMs, std::move(done));
    if (!clock_.WaitUntilIdle()) ended_ = true;
    // True also when the time ran out before done did; the caller has to check its condition
    // itself.
    return !ended_;
}

void CScriptDriver::Run(CAppShell& app)
{
    // App() dereferences this, so it is set before a handler can run.
    app_ = &app;
    // The first frame is presented before the first command.
    RunFor(0);
    std::string line;
    LineRead read = LineRead::kEnd;
    // The flags are tested before ReadLine, so after quit nothing more is read from a stream that
    // might block. Skipped lines count too, which keeps error line numbers true to the file.
    for (int number = 1; !stopped_ && !ended_ && in_ && (read = ReadLine(*in_, line)) != LineRead::kEnd; ++number) {
        std::string name;
        ScriptArgs args;
        ScriptResult result;
        if (read == LineRead::kTooLong) {
            // A conversation goes on after its answer; a file ends here (a device would never
            // come to a line end).
            if (replies_) SkipLine(*in_);
            result = ScriptResult::Usage("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        } else if (!ParseLine(line, name, args)) {
            continue;
        } else {
            result = Execute(*this, name, args);
        }
        if (replies_) {
            *replies_ << (result.status == 0 ? "ok" : "error " + result.reason) << std::endl;
        } else if (result.status != 0) {
            *errors_ << "quillo: " << sourceName_ << ", line " << number << ": " << result.reason
                     << std::endl;
            // Set only here, so failures answered on a reply stream leave the exit status 0.
            exitStatus_ = result.status;
            break;
        }
    }
    Finish();
}

bool CScriptDriver::ParseLine(const std::string& line, std::string& name, ScriptArgs& args)
{
    std::istringstream words(line);
    name.clear();
    args = {};
    if (!(words >> name) || name[0] == '#') return false;
    for (std::string w; words >> w;) args.words.push_back(w);
    // Only white space precedes the name, so find hits the name itself. "  type  a  b " gives the
    // words a and b, but rest "a  b" with its inner spaces kept.
    args.rest = Trim(line.substr(line.find(name) + name.size()));
    return true;
}

ScriptResult CScriptDriver::Execute(CScriptContext& ctx, const std::string& name, const ScriptArgs& args) const
{
    // A lookup with find leaves the table unchanged for an unknown name.
    const auto found = commands_.find(name);
    if (found == commands_.end()) return ScriptResult::Usage("unknown command: " + name);
    return found->second(ctx, args);
}

void CScriptDriver::Finish()
{
    // The end of the script is the end of the game; from here on time runs free so the frame
    // thread can finish its step and see the request.
    app_->RequestQuit();
    // Comes after the request, so a frame thread running free already finds it.
    clock_.Release();
}
