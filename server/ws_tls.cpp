#include "server/ws_tls.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvalin::server {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// OpenSSL's most recent complaint, for the end of a message; clears the queue.
std::string openssl_reason() {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(" (") + text + ")";
}

// A key protected by a passphrase is refused rather than asked for: the
// server runs unattended and must never wait on a terminal prompt.
int no_passphrase(char*, int, int, void*) { return 0; }

File open_for_reading(const std::string& path, const char* what, std::string* error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        *error = std::string("cannot read the WebSocket TLS ") + what + " '" + path + "': " + std::strerror(errno);
    return file;
}

}  // namespace

std::shared_ptr<boost::asio::ssl::context> load_tls_context(const std::string& cert_file, const std::string& key_file,
                                                            std::string* error) {
    std::string why;
    auto fail = [&](std::string text) -> std::shared_ptr<boost::asio::ssl::context> {
        ERR_clear_error();
        if (error) *error = std::move(text);
        return nullptr;
    };
    if (cert_file.empty() || key_file.empty())
        return fail("a WebSocket TLS certificate needs its private key, and a key its certificate");
    // Opened first for the plain reason a file cannot be read.
    if (!open_for_reading(cert_file, "certificate", &why)) return fail(why);
    File key_in = open_for_reading(key_file, "key", &why);
    if (!key_in) return fail(why);

    auto context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
    // TLS 1.2 and newer only, no renegotiation, no compression.
    context->set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                         boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
                         boost::asio::ssl::context::no_tlsv1_1 | boost::asio::ssl::context::no_compression);
    SSL_CTX* ctx = context->native_handle();
    ERR_clear_error();
    if (SSL_CTX_use_certificate_chain_file(ctx, cert_file.c_str()) != 1)
        return fail("the WebSocket TLS certificate '" + cert_file + "' holds no PEM certificate" + openssl_reason());

    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_PrivateKey(key_in.get(), nullptr, no_passphrase, nullptr));
    if (!key)
        return fail("the WebSocket TLS key '" + key_file + "' holds no PEM private key without a passphrase" +
                    openssl_reason());
    // OpenSSL checks the pair as the key is set; say that in words.
    if (SSL_CTX_use_PrivateKey(ctx, key.get()) != 1 || SSL_CTX_check_private_key(ctx) != 1)
        return fail("the WebSocket TLS key '" + key_file + "' does not belong to the certificate '" + cert_file + "'" +
                    openssl_reason());
    ERR_clear_error();
    return context;
}

}  // namespace korvalin::server
