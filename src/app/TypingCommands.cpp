/*
 * Turns script commands into calls on the application's input hooks. AddTypingCommands gives the
 * driver one handler for each command word. A handler checks its arguments first and answers a
 * usage message before any hook is called, so a rejected command leaves the application untouched.
 */
#include "app/TypingCommands.h"

#include "app/ScriptDriver.h"
#include "platform/presenter/KeyCode.h"

namespace {
ScriptResult Type(CScriptContext& ctx, const ScriptArgs& args)
{
    if (args.rest.empty()) return ScriptResult::Usage("usage: type TEXT");
    ctx.App().OnTextInput(args.rest.c_str());
    return ScriptResult::Ok();
}

struct NamedKey {
    const char* name;
    uint32_t code;
    const char* text;  // what the key types, as the window's text events would bring it
};

constexpr NamedKey kKeys[] = {
    {"backspace", key::kBackspace, nullptr}, {"enter", key::kReturn, nullptr},
    {"space", key::kSpace, " "},             {"escape", key::kEscape, nullptr},
    {"p", key::kP, "p"},                     {"m", key::kM, "m"},
    {"up", key::kUp, nullptr},               {"down", key::kDown, nullptr},
    {"left", key::kLeft, nullptr},           {"right", key::kRight, nullptr},
};

ScriptResult Key(CScriptContext& ctx, const ScriptArgs& args)
{
    if (args.words.size() != 1) return ScriptResult::Usage("usage: key NAME");
    for (const NamedKey& named : kKeys) {
        if (args.words[0] != named.name) continue;
        CAppShell& app = ctx.App();
        app.OnKeyDown(named.code, KeyList{});
        // The text goes out between press and release: "m" sends down, text, up, while "left" has
        // a null text and sends down and up alone.
        if (named.text) app.OnTextInput(named.text);
        app.OnKeyUp(named.code, KeyList{});
        return ScriptResult::Ok();
    }
    // Reached when no table name matched; the comparison is exact, so "Enter" is unknown although
    // "enter" works.
    return ScriptResult::Usage("unknown key: " + args.words[0]);
}

ScriptResult FocusLost(CScriptContext& ctx, const ScriptArgs& args)
{
    if (!args.words.empty()) return ScriptResult::Usage("usage: focus-lost");
    ctx.App().OnFocusLost();
    return ScriptResult::Ok();
}
}  // namespace

void AddTypingCommands(CScriptDriver& driver)
{
    driver.AddCommand("type", Type);
    driver.AddCommand("key", Key);
    driver.AddCommand("focus-lost", FocusLost);
}
