#pragma once
// A self-signed certificate for 127.0.0.1, made by the openssl command for one test: the PEM
// certificate (which is also the authority a client must trust) and its private key.
#include <string>

namespace servertest {

// Writes `certFile` and `keyFile`; false when openssl failed.
bool MakeTestCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace servertest
