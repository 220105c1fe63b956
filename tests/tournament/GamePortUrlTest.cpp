#include <gtest/gtest.h>

#include <string>

#include "core/RegistryStore.h"
#include "tournament/GamePortUrl.h"

namespace {

TEST(GamePortUrl, AHostGetsHttpsAndThePageAUrlKeepsItsOwn)
{
    struct Case {
        const char* server;
        const char* url;
    };
    const Case cases[] = {
        {"quillo.example.net", "https://quillo.example.net/kevor/kvGamePort.jsp"},
        {"localhost:8443", "https://localhost:8443/kevor/kvGamePort.jsp"},
        {"http://127.0.0.1:5000", "http://127.0.0.1:5000/kevor/kvGamePort.jsp"},
        {"http://127.0.0.1:5000/", "http://127.0.0.1:5000/kevor/kvGamePort.jsp"},
        {"https://example.org/kevor/kvGamePort.jsp", "https://example.org/kevor/kvGamePort.jsp"},
        {"http://example.org:81/games/port", "http://example.org:81/games/port"},
    };
    for (const Case& c : cases) EXPECT_EQ(GamePortUrl(CWString(c.server)).ToUtf8(), c.url) << c.server;
}

TEST(GamePortUrl, FollowsStringEntry302)
{
    const CWString built = LoadString(302);
    EXPECT_EQ(GamePortUrl().ToUtf8(), "https://" + built.ToUtf8() + "/kevor/kvGamePort.jsp");
    SetStringOverride(302, CWString(u"http://127.0.0.1:9/"));
    EXPECT_EQ(GamePortUrl().ToUtf8(), "http://127.0.0.1:9/kevor/kvGamePort.jsp");
    SetStringOverride(302, built);
}

TEST(GamePortUrl, HostOfAUrl)
{
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"https://quillo.example.net/kevor/kvGamePort.jsp", "quillo.example.net"},
        {"http://127.0.0.1:5000/kevor/kvGamePort.jsp", "127.0.0.1"},
        {"https://user:secret@games.example.org:8443/p", "games.example.org"},
        {"http://[::1]:8080/p", "::1"},
        {"http://example.org?x=1", "example.org"},
        {"http://", ""},
        {"quillo.example.net", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GamePortHost(CWString(c.url)).ToUtf8(), c.host) << c.url;
}

}  // namespace
