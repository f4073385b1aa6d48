#pragma once
// A certificate authority and a server certificate for 127.0.0.1 signed by it, made
// with the openssl command in a folder of the test's, so that TLS is verified for real:
// the client trusts caFile (RIZUDA_CA_BUNDLE), the server presents certFile and keyFile.

#include <string>

struct TestCertificates
{
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};

// Makes the files in folder; false (with the reason in failure) when openssl fails.
bool CreateTestCertificates(const std::string& folder, TestCertificates& certificates, std::string& failure);
