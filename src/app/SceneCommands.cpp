/*
 * Lets a script look at the screens: three command handlers, and the JSON dump that one of them
 * writes. AddSceneCommands puts the handlers into a driver's table; the driver then calls them
 * with split arguments and gets back a ScriptResult that tells bad usage, a failed check and a
 * failed write apart. The current screen is fetched from ScreenRegistry anew at each call. The one
 * state kept here is the dump extension, which DumpScene calls last.
 */
#include "app/SceneCommands.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/ScriptDriver.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/sys/WholeFile.h"
#include "scene/Screen.h"
#include "scene/ScreenRegistry.h"
#include "ui/Visual.h"

namespace {
// Built at the first call, so an extension can be set even while other statics are being
// initialised. Empty until then.
std::function<void(nlohmann::ordered_json&)>& Extension()
{
    static std::function<void(nlohmann::ordered_json&)> extension;
    return extension;
}

std::string ClassName(const CVisual& element)
{
    const char* mangled = typeid(element).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free. The name is copied into the returned
    // string before plain releases it.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

nlohmann::ordered_json DumpElement(CVisual& element)
{
    Rect rect;
    element.GetRect(rect);
    // text and value start as null, so both keys are present even for an element that has neither.
    nlohmann::ordered_json out = {{"class", ClassName(element)},
                          {"x", element.x},
                          {"y", element.y},
                          {"z", element.z},
                          {"width", rect.Width()},
                          {"height", rect.Height()},
                          {"visible", element.visible},
                          {"enabled", element.enabled},
                          {"command", element.command},
                          {"text", nullptr},
                          {"value", nullptr}};
    if (const auto text = element.DumpText()) out["text"] = text->ToUtf8();
    // 3.0 is written as 3; 2.5 casts to 2, differs and stays 2.5.
    if (const auto value = element.DumpValue()) {
        // Whole values stay integers in the JSON.
        if (*value == static_cast<double>(static_cast<int64_t>(*value))) out["value"] = static_cast<int64_t>(*value);
        else out["value"] = *value;
    }
    return out;
}

bool ParseId(const std::string& text, int32_t& id)
{
    int64_t value = 0;
    // The range check makes the narrowing below lossless. On failure id is left alone.
    if (!CScriptDriver::ParseNumber(text, INT32_MIN, INT32_MAX, value)) return false;
    id = static_cast<int32_t>(value);
    return true;
}

std::string CurrentText()
{
    CScreen* current = ScreenRegistry::Current();
    return current ? std::to_string(current->id) : "none";
}

bool IsCurrent(int32_t id)
{
    CScreen* current = ScreenRegistry::Current();
    return current && current->id == id;
}

// Current and built: a screen becomes current when it is pushed but is entered (and builds its
// elements) only at the next frame, so waiting for this keeps a following dump meaningful.
bool IsShown(int32_t id)
{
    CScreen* current = ScreenRegistry::Current();
    // IsCurrent comes first because it is false without a current screen, which keeps the null
    // pointer from being read.
    return IsCurrent(id) && (current->entered || current->entering);
}

ScriptResult Dump(CScriptContext&, const ScriptArgs& args)
{
    // Takes rest, not words, so a file name may contain spaces.
    if (args.rest.empty()) return ScriptResult::Usage("usage: dump FILE");
    const std::string text = DumpScene().dump() + '\n';
    std::string reason;
    if (!platform::WriteWholeFile(args.rest, text.data(), text.size(), reason)) return ScriptResult::Error(reason);
    return ScriptResult::Ok();
}

ScriptResult UntilScreen(CScriptContext& ctx, const ScriptArgs& args)
{
    int32_t id = 0;
    int64_t limit = 0;
    if (args.words.size() != 2) return ScriptResult::Usage("usage: until-screen ID MS");
    if (!ParseId(args.words[0], id)) return ScriptResult::Usage("bad screen id: " + args.words[0]);
    // 0 ms is allowed and checks once without running a frame.
    if (!CScriptDriver::ParseNumber(args.words[1], 0, INT32_MAX, limit))
        return ScriptResult::Usage("bad number: " + args.words[1]);
    // Small steps, so the check comes soon after the switch; the frame thread makes it between
    // its frames, so the steps cost no thread switches.
    constexpr uint32_t kStepMs = 10;
    if (!IsShown(id) && limit > 0)
        ctx.RunUntil(static_cast<uint32_t>(limit), kStepMs, [id] { return IsShown(id); });
    // Looks again instead of using RunUntil's answer, which doesn't tell a screen that came from
    // time that ran out.
    if (IsShown(id)) return ScriptResult::Ok();
    return ScriptResult::Failed("screen " + std::to_string(id) + " not current after " + args.words[1] +
                                " ms (current: " + CurrentText() +
                                (ctx.ProgramEnded() ? ", the program has ended)" : ")"));
}

ScriptResult ExpectScreen(CScriptContext&, const ScriptArgs& args)
{
    int32_t id = 0;
    if (args.words.size() != 1) return ScriptResult::Usage("usage: expect-screen ID");
    if (!ParseId(args.words[0], id)) return ScriptResult::Usage("bad screen id: " + args.words[0]);
    // Weaker than until-screen: a screen that is pushed but not yet entered passes, and no time
    // runs.
    if (IsCurrent(id)) return ScriptResult::Ok();
    return ScriptResult::Failed("expected screen " + std::to_string(id) + ", current: " + CurrentText());
}
}  // namespace

void AddSceneCommands(CScriptDriver& driver)
{
    driver.AddCommand("dump", Dump);
    driver.AddCommand("until-screen", UntilScreen);
    driver.AddCommand("expect-screen", ExpectScreen);
}

nlohmann::ordered_json DumpScene()
{
    CScreen* current = ScreenRegistry::Current();
    nlohmann::ordered_json out = {{"tick", platform::TickCount()},
                          {"screen", current ? nlohmann::ordered_json(current->id) : nlohmann::ordered_json(nullptr)},
                          {"stack", ScreenRegistry::StackIds()},
                          {"elements", nlohmann::ordered_json::array()}};
    if (current) {
        for (CVisual* element : current->elements) out["elements"].push_back(DumpElement(*element));
        std::string name, json;
        // The section arrives as JSON text and is parsed so that it nests as an object, not as a
        // quoted string; malformed text makes parse throw.
        if (current->DumpSection(name, json)) out[name] = nlohmann::ordered_json::parse(json);
    }
    // Runs even without a current screen, and gets the finished object, so it can also replace
    // keys set above.
    if (Extension()) Extension()(out);
    return out;
}

// Replaces the earlier extension; an empty function turns it off.
void SetDumpExtension(std::function<void(nlohmann::ordered_json&)> extension) { Extension() = std::move(extension); }
