#include <gtest/gtest.h>

#include "platform/sys/ResourceDir.h"

TEST(ResourceDir, FileOfEachType)
{
    const std::string saved = platform::ResourceDir();
    platform::SetResourceDir("/r");
    struct Case {
        int id;
        const char16_t* type;
        const char* path;
    };
    const Case cases[] = {
        {108, u"GIF", "/r/pictures/108.gif"}, {144, u"JPEG", "/r/pictures/144.jpg"},
        {124, u"WAVE", "/r/sounds/124.wav"},  {150, u"PTMOD", "/r/music/150.mod"},
        {1, u"BMP", ""},                      {1, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ResourcePath(c.id, c.type), c.path) << c.id;
    platform::SetResourceDir(saved);
}

TEST(ResourceDir, ExplicitChoiceThatDoesNotExistFails)
{
    const std::string saved = platform::ResourceDir();
    EXPECT_FALSE(platform::ChooseResourceDir("/nonexistent/quillo-resources"));
    EXPECT_EQ(platform::ResourceDir(), saved);
    EXPECT_TRUE(platform::ChooseResourceDir(QUILLO_SOURCE_RESOURCES));
    EXPECT_EQ(platform::ResourceDir(), QUILLO_SOURCE_RESOURCES);
}
