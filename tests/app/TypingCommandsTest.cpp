/*
 * Runs one script of typing commands through the driver and compares the replies and the
 * application hooks reached. AddTypingCommands adds type, key and focus-lost to a driver, which
 * then serves as the application's window loop on a virtual clock. CTypedApp turns each hook call
 * into a line of text, so the order of presses, text and releases can be compared as one list.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppShell.h"
#include "app/ScriptDriver.h"
#include "app/TypingCommands.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/presenter/HeadlessPresenter.h"

namespace {
// Notes the typing hooks the script reaches.
class CTypedApp : public CAppShell {
public:
    CTypedApp() : CAppShell(Config()) {}
    std::mutex mutex;
    std::vector<std::string> input;

    int32_t OnTextInput(const char* utf8) override { return Note(std::string("text ") + utf8); }
    int32_t OnKeyDown(uint32_t key, const KeyList&) override { return Note("down " + std::to_string(key)); }
    int32_t OnKeyUp(uint32_t key, const KeyList&) override { return Note("up " + std::to_string(key)); }
    int32_t OnFocusLost() override { return Note("focus lost"); }

private:
    static AppConfig Config()
    {
        AppConfig c;
        c.title = u"Quillo";
        c.frameRate = 30;
        c.displayMode = 2;
        return c;
    }
    // The hooks all end here, so one lock covers the list; returning 0 lets the run go on.
    int32_t Note(std::string what)
    {
        std::lock_guard lock(mutex);
        input.push_back(std::move(what));
        return 0;
    }
};
}  // namespace

TEST(TypingCommands, TypeAndKeyReachTheApplicationsHooks)
{
    platform::CVirtualClock clock(1000000);
    platform::SetClock(&clock);
    CHeadlessPresenter presenter;
    CScriptDriver driver(clock, presenter);
    // The commands have to be known before Run starts reading the script, or its lines would be
    // answered as unknown.
    AddTypingCommands(driver);
    CTypedApp app;
    // The first line has extra blanks around its text; they are dropped, while the one inside
    // "Player One" stays.
    std::istringstream in(
        "type  Player One \n"
        "type caf\xC3\xA9\n"
        "type\n"
        "key backspace\n"
        "key enter\n"
        "key space\n"
        "key escape\n"
        "key m\n"
        "key up\n"
        "key tab\n"
        "key\n"
        "focus-lost\n"
        "focus-lost now\n"
        "quit\n");
    std::ostringstream replies, errors;
    driver.UseStream(in, &replies, "s.txt");
    driver.UseErrorStream(errors);
    app.UsePresenter(&presenter);
    app.UseWindowLoop(&driver);
    EXPECT_EQ(app.Run(), 0);
    // The clock is local to this test, so the global pointer must be cleared before it returns.
    // The check above is an EXPECT, which does not leave the test early and skip this.
    platform::SetClock(nullptr);

    // One reply per line, 14 in all. The four refused lines reach no hook and do not stop the
    // script.
    EXPECT_EQ(replies.str(),
              "ok\n"
              "ok\n"
              "error usage: type TEXT\n"
              "ok\n"
              "ok\n"
              "ok\n"
              "ok\n"
              "ok\n"
              "ok\n"
              "error unknown key: tab\n"
              "error usage: key NAME\n"
              "ok\n"
              "error usage: focus-lost\n"
              "ok\n");
    // As the window brings them: a printable key is a key press and its text.
    EXPECT_EQ(app.input,
              (std::vector<std::string>{"text Player One", "text caf\xC3\xA9", "down 8", "up 8", "down 13",
                                        "up 13", "down 32", "text  ", "up 32", "down 27", "up 27",
                                        "down 109", "text m", "up 109", "down 1073741906",
                                        "up 1073741906", "focus lost"}));
}
