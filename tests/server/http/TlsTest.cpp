// quillo-server over HTTPS with a certificate made for the test: trusted clients sync, others
// are refused, and plain HTTP on the TLS port gets no answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include "server/support/RawSocket.h"
#include "server/support/ServerProcess.h"
#include "server/support/TestCertificate.h"
#include "support/Process.h"

using namespace servertest;

namespace {

// The login and password match the user that SetUp adds, so a refused request points at the
// connection and not at the account.
const std::string kBody = "login=alice&pass=secret&cmd=getTourList&productid=16";

class TlsTest : public testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running. The password travels apart from
    // the argument list, ended by a newline.
    void SetUp() override
    {
        db = "sqlite:" + dir.File("server.sqlite");
        cert = dir.File("cert.pem");
        key = dir.File("key.pem");
        ASSERT_TRUE(MakeTestCertificate(cert, key));
        ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "alice", "--alias", "Alice"}, "secret\n").status, 0);
        ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Cup", "--days", "3"}).status, 0);
    }

    testsupport::CTempDir dir;
    std::string db, cert, key;
};

TEST_F(TlsTest, TrustedClientsSyncOthersAreRefused)
{
    // The server is a local of the test, so it is destroyed before the fixture's directory with
    // the database and key files.
    CServerProcess server(db, {"--tls-cert", cert, "--tls-key", key});
    ASSERT_TRUE(server.Started());

    httplib::SSLClient trusting("127.0.0.1", server.Port());
    // The server's certificate is its own authority here: the client is handed the same file that
    // the server presents.
    trusting.set_ca_cert_path(cert.c_str());
    trusting.enable_server_certificate_verification(true);
    auto list = trusting.Post("/kevor/kvGamePort.jsp", kBody, "application/x-www-form-urlencoded");
    ASSERT_TRUE(list) << httplib::to_string(list.error());
    EXPECT_NE(list->body.find("STATE=OK%ALIAS=Alice%"), std::string::npos) << list->body;
    auto health = trusting.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    // Same address, same server, same request: only the list of authorities differs from the
    // trusting client.
    httplib::SSLClient doubting("127.0.0.1", server.Port());
    doubting.set_ca_cert_path("/etc/ssl/certs/ca-certificates.crt");
    doubting.enable_server_certificate_verification(true);
    // An HTTP error status would still make this result true, so false means that no response
    // arrived.
    EXPECT_FALSE(doubting.Post("/kevor/kvGamePort.jsp", kBody, "application/x-www-form-urlencoded"));

    // Plain HTTP on the TLS port: no HTTP answer, and the connection ends.
    int s = ConnectTo(server.Port());
    ASSERT_GE(s, 0);
    // Content-Length matches the body, so the request is complete and a plain HTTP server would
    // have no reason to wait for more.
    ASSERT_TRUE(SendAll(s, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                               std::to_string(kBody.size()) + "\r\n\r\n" + kBody));
    std::string answer = ReadToClose(s, 15);
    close(s);
    // An empty answer passes this check even from a hanging connection, which is why the next one
    // looks for the marker of an open one.
    EXPECT_EQ(answer.find("STATE="), std::string::npos);
    EXPECT_EQ(answer.find("<still open>"), std::string::npos);
}

TEST_F(TlsTest, AnUnusableCertificateOrKeyStopsTheStartWithTheReason)
{
    // This key is valid in itself but belongs to another certificate, so only the pairing is
    // wrong.
    const std::string other = dir.File("other-key.pem");
    ASSERT_TRUE(MakeTestCertificate(dir.File("other-cert.pem"), other));
    struct Case {
        std::vector<std::string> args;
        const char* says;
        int status;
    } cases[] = {
        {{"--tls-cert", dir.File("missing.pem"), "--tls-key", key}, "cannot use the certificate", 1},
        {{"--tls-cert", cert, "--tls-key", dir.File("missing.pem")}, "cannot use the private key", 1},
        {{"--tls-cert", cert, "--tls-key", other}, "key values mismatch", 1},
        {{"--tls-cert", cert}, "--tls-key", 2},  // one without the other is a usage error
    };
    for (const Case& c : cases) {
        // Port 0 lets the system pick a free port, so a port in use can't be the cause of the
        // failure.
        std::vector<std::string> args = {"--db", db, "serve", "--listen", "127.0.0.1:0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        AdminResult r = RunAdmin(args);
        EXPECT_EQ(r.status, c.status) << c.says;
        // The two streams are joined, so the reason may stand in either. In the last case the text
        // sought is the option that was left out, so an echo of the arguments would not match.
        EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << r.err << r.out;
    }
}

}  // namespace
