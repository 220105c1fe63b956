// The example configurations under server/deploy pass their own tools' checks, each with its
// paths pointed at files made here (a certificate, the built server).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/Process.h"

namespace {

using Replacements = std::vector<std::pair<std::string, std::string>>;

const std::string kDeploy = QUILLO_SERVER_DEPLOY;

// `from` with every text replaced, written to `to`; false when a text to replace is missing
// (the example moved on and the test no longer checks what it claims).
bool CopyReplacing(const std::string& from, const std::string& to, const Replacements& replacements)
{
    std::string text = testsupport::ReadTextFile(from);
    for (const auto& [old, now] : replacements) {
        size_t at = text.find(old);
        if (at == std::string::npos) return false;
        for (; at != std::string::npos; at = text.find(old, at + now.size())) text.replace(at, old.size(), now);
    }
    testsupport::WriteTextFile(to, text);
    return true;
}

// A self-signed certificate and its key in `dir`; false when openssl is missing or fails.
bool MakeCertificate(const testsupport::CTempDir& dir)
{
    testsupport::ProcessResult r = testsupport::RunProcess(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", dir.File("key.pem"), "-out", dir.File("cert.pem"), "-days", "2", "-subj", "/CN=quillo.test"});
    if (r.status != 0) return false;
    testsupport::WriteTextFile(dir.File("both.pem"), testsupport::ReadTextFile(dir.File("cert.pem")) +
                                                         testsupport::ReadTextFile(dir.File("key.pem")));
    return true;
}

#define REQUIRE_PROGRAM(path) \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed"

TEST(DeployFiles, HaproxyExampleIsValid)
{
    REQUIRE_PROGRAM("/usr/sbin/haproxy");
    testsupport::CTempDir dir;
    ASSERT_TRUE(MakeCertificate(dir));
    ASSERT_TRUE(CopyReplacing(kDeploy + "/haproxy.cfg", dir.File("haproxy.cfg"),
                              {{"/etc/haproxy/certs/quillo.pem", dir.File("both.pem")}}));
    testsupport::ProcessResult r = testsupport::RunProcess({"/usr/sbin/haproxy", "-c", "-f", dir.File("haproxy.cfg")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* complaint : {"[WARNING]", "[ALERT]"})
        EXPECT_EQ((r.out + r.err).find(complaint), std::string::npos) << r.out << r.err;
}

TEST(DeployFiles, NginxExampleIsValid)
{
    REQUIRE_PROGRAM("/usr/sbin/nginx");
    testsupport::CTempDir dir;
    ASSERT_TRUE(MakeCertificate(dir));
    ASSERT_TRUE(CopyReplacing(kDeploy + "/nginx.conf", dir.File("quillo.conf"),
                              {{"/etc/letsencrypt/live/quillo.example.org/fullchain.pem", dir.File("cert.pem")},
                               {"/etc/letsencrypt/live/quillo.example.org/privkey.pem", dir.File("key.pem")}}));
    // The example is a part of nginx's http section, as in conf.d/.
    testsupport::WriteTextFile(dir.File("nginx.conf"), "pid " + dir.File("nginx.pid") +
                                                           ";\nerror_log stderr;\nevents {}\nhttp {\n    include " +
                                                           dir.File("quillo.conf") + ";\n}\n");
    testsupport::ProcessResult r =
        testsupport::RunProcess({"/usr/sbin/nginx", "-t", "-q", "-p", dir.Path(), "-c", dir.File("nginx.conf")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("[warn]"), std::string::npos) << r.err;
}

TEST(DeployFiles, SystemdUnitIsValid)
{
    REQUIRE_PROGRAM("/usr/bin/systemd-analyze");
    testsupport::CTempDir dir;
    ASSERT_TRUE(CopyReplacing(kDeploy + "/quillo-server.service", dir.File("quillo-server.service"),
                              {{"/usr/bin/quillo-server", QUILLO_SERVER_BINARY}}));
    // The unit names the manual page, which verify looks up.
    std::filesystem::create_directory(dir.File("man1"));
    std::filesystem::copy_file(QUILLO_SERVER_MAN, dir.File("man1/quillo-server.1"));
    testsupport::ProcessOptions options;
    options.setEnv = {"MANPATH=" + dir.Path()};
    testsupport::ProcessResult r =
        testsupport::RunProcess({"/usr/bin/systemd-analyze", "verify", dir.File("quillo-server.service")}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Unknown keys and unparsable values are only warnings to verify.
    EXPECT_EQ(r.err, "");
}

}  // namespace
