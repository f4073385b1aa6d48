#include "tests/support/test_certificates.h"

#include "tests/support/child_process.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

bool CreateTestCertificates(const std::string& folder, TestCertificates& certificates, std::string& failure)
{
    const std::string caKey = folder + "/ca.key";
    const std::string csr = folder + "/server.csr";
    const std::string extensions = folder + "/server.ext";
    const std::string output = folder + "/openssl.out";
    certificates.caFile = folder + "/ca.pem";
    certificates.certFile = folder + "/server.pem";
    certificates.keyFile = folder + "/server.key";

    if (!WriteText(extensions,
                   "basicConstraints=critical,CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n"
                   "subjectAltName=IP:127.0.0.1\n"))
    {
        failure = "cannot write " + extensions;
        return false;
    }

    // EC keys: generating them takes milliseconds where RSA keys take a while.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", caKey, "-out", certificates.caFile, "-days", "2", "-subj", "/CN=rizuda test CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", certificates.keyFile, "-out", csr, "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", csr, "-CA", certificates.caFile, "-CAkey", caKey, "-CAcreateserial",
         "-out", certificates.certFile, "-days", "2", "-extfile", extensions},
    };
    for (const auto& step : steps)
    {
        // Stops at the first step that exits non-zero or cannot start; the certificate paths are
        // already set, but the files may be missing.
        if (RunProgram(step, output) != 0)
        {
            failure = "openssl " + step[1] + " failed: " + ReadText(output);
            return false;
        }
    }
    return true;
}
