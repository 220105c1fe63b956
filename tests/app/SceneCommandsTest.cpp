/*
 * Checks the JSON that DumpScene builds from the current screen, the screen stack and the element
 * list, together with the section an installed extension may add. The fixture supplies the screens
 * and the frames that make them current.
 */
#include <gtest/gtest.h>

#include "app/SceneCommands.h"
#include "scene/SceneFixture.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"

using SceneDump = SceneTest;

// The screen is null here rather than 0, because 0 is a real screen id, as the next test shows.
TEST_F(SceneDump, NothingCurrentDumpsNoScreenAndNoElements)
{
    const auto dump = DumpScene();
    EXPECT_EQ(dump["tick"], kStart);
    EXPECT_TRUE(dump["screen"].is_null());
    EXPECT_TRUE(dump["stack"].empty());
    EXPECT_TRUE(dump["elements"].empty());
}

TEST_F(SceneDump, ElementsInListOrderWithTheirTextOrValue)
{
    CLogScreen* splash = AddScreen(0);
    Frame();
    auto* area = new CFilledRect(25, 40, 2, 223, 167, 0, true, true);
    area->command = 2222;
    splash->AddElement(area);
    splash->AddElement(new CLabel(CWString(u"caf\u00e9"), 1, 2, 5, false, false, 0));
    auto* count = new CNumberLabel(-7, 3, 4, 1, true, false, 0);
    splash->AddElement(count);

    const auto dump = DumpScene();
    EXPECT_EQ(dump["screen"], 0);
    EXPECT_EQ(dump["stack"], nlohmann::ordered_json::array({0}));
    ASSERT_EQ(dump["elements"].size(), 3u);
    // The number was added last but comes first: the list is ordered by z, here 1, 2 and 5, not by
    // the order of adding.
    const auto& number = dump["elements"][0];
    EXPECT_EQ(number["class"], "CNumberLabel");
    EXPECT_EQ(number["value"], -7);
    EXPECT_TRUE(number["text"].is_null());
    const auto& rect = dump["elements"][1];
    // Comparing the text pins the order of the keys as well as their values, and that text and
    // value are null, not left out.
    EXPECT_EQ(rect.dump(), R"({"class":"CFilledRect","x":25,"y":40,"z":2,"width":223,"height":167,)"
                           R"("visible":true,"enabled":true,"command":2222,"text":null,"value":null})");
    const auto& label = dump["elements"][2];
    EXPECT_EQ(label["text"], "caf\u00e9");  // UTF-8
    EXPECT_EQ(label["visible"], false);
}

TEST_F(SceneDump, ExtensionAddsItsSection)
{
    SetDumpExtension([](nlohmann::ordered_json& out) { out["game"] = {{"score", 12}}; });
    EXPECT_EQ(DumpScene()["game"]["score"], 12);
    // The extension stays installed across dumps, so it is taken out again to keep its section out
    // of later tests.
    SetDumpExtension(nullptr);
    EXPECT_FALSE(DumpScene().contains("game"));
}
