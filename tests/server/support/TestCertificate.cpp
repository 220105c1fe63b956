/*
 * Makes a key and self-signed certificate in one openssl run and judges it by the exit status
 * alone.
 */
#include "server/support/TestCertificate.h"

#include "support/Process.h"

namespace servertest {

bool MakeTestCertificate(const std::string& certFile, const std::string& keyFile)
{
    // Without -nodes openssl would ask for a passphrase to encrypt the key.
    testsupport::ProcessResult r = testsupport::RunProcess(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", keyFile, "-out", certFile, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1"});
    return r.status == 0;
}

}  // namespace servertest
