/*
 * Points requests at a local openssl server whose certificate is self-signed and expects each to
 * fail with the reply "error" and one log line. The certificate is made first, then served, and
 * the requests start once the port listens.
 */
#include "comm/http/xmlhttprequest.h"

#include <filesystem>
#include <string>

#include "loopback.h"
#include "xmlhttprequestfixture.h"

namespace {

constexpr char kOpenssl[] = "/usr/bin/openssl";

} // namespace

TEST_F(XmlHttpRequestTest, AnUntrustedCertificateFailsTheRequest)
{
    if (!std::filesystem::exists(kOpenssl))
        GTEST_SKIP() << kOpenssl << " is missing (Debian package openssl): it serves the untrusted certificate";
    const std::string key = folder / "key.pem";
    const std::string certificate = folder / "certificate.pem";
    Loopback::ChildProcess make({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days",
                                 "1", "-keyout", key, "-out", certificate});
    ASSERT_TRUE(make.Succeeded());
    const int port = Loopback::FreePort();
    Loopback::ChildProcess tls({kOpenssl, "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                                certificate, "-key", key, "-www"});
    ASSERT_TRUE(tls.Listens(port));

    Quorlex::AppConfig::GetServerConfig().SetIsHttps(true);
    // With the HTTPS setting on, the http address must end in the same certificate error, which
    // only a TLS attempt can give.
    for (const char* scheme : {"https", "http"}) {
        SCOPED_TRACE(scheme);
        Net::XmlHttpRequest request(kTestTimeoutMs);
        std::string reply;
        EXPECT_FALSE(request.Get(std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/", reply));
        EXPECT_EQ(reply, "error");
    }
    const std::string line = "error  XmlHttpRequest::GetHttpDataByMethod   [XmlHttpRequest::GetHttpDataByMethod] "
                             "ErrorInfo = SSL certificate problem: self-signed certificate\n";
    EXPECT_EQ(LogText(), line + line);
}
