#include "app/TypingCommands.h"

#include "app/ScriptDriver.h"
#include "scene/InputEvent.h"

namespace {
ScriptResult Type(CScriptContext& ctx, const ScriptArgs& args)
{
    if (args.rest.empty()) return ScriptResult::Usage("usage: type TEXT");
    ctx.App().OnTextInput(args.rest.c_str());
    return ScriptResult::Ok();
}

ScriptResult Key(CScriptContext& ctx, const ScriptArgs& args)
{
    if (args.words.size() != 1) return ScriptResult::Usage("usage: key backspace|enter|space");
    const std::string& name = args.words[0];
    CAppShell& app = ctx.App();
    if (name == "space") {
        // A space arrives as text, like every printable key.
        app.OnTextInput(" ");
        return ScriptResult::Ok();
    }
    uint32_t code = 0;
    if (name == "backspace") code = InputEvent::kKeyBackspace;
    else if (name == "enter") code = InputEvent::kKeyEnter;
    else return ScriptResult::Usage("unknown key: " + name);
    app.OnKeyDown(code, KeyList{});
    app.OnKeyUp(code, KeyList{});
    return ScriptResult::Ok();
}
}  // namespace

void AddTypingCommands(CScriptDriver& driver)
{
    driver.AddCommand("type", Type);
    driver.AddCommand("key", Key);
}
