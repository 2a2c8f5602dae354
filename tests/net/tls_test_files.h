#pragma once
// Throwaway TLS files for the wss:// tests, made when the test runs: a fresh
// P-256 key and a self-signed certificate for 127.0.0.1, valid for a day,
// written as PEM into the test's own scratch folder. Nothing secret lives in
// the repository.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvalin::net::testing {

struct TlsFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
};

namespace tls_detail {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

inline Key new_key() {
    Key key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("OpenSSL could not make a test key");
    return key;
}

inline void write_file(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || write(file.get()) != 1) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tls_detail

// A certificate for `key`, issued by itself. `passphrase`: the key file is
// encrypted with it (a file the server must refuse rather than prompt for).
inline TlsFiles write_self_signed(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& passphrase = {}) {
    using namespace tls_detail;
    Key key = new_key();
    std::unique_ptr<X509, CertFree> cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), subject);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign a test certificate");

    TlsFiles files{folder / (name + "-cert.pem"), folder / (name + "-key.pem")};
    write_file(files.cert, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    write_file(files.key, [&](FILE* f) {
        if (passphrase.empty()) return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        return PEM_write_PrivateKey(f, key.get(), EVP_aes_256_cbc(),
                                    reinterpret_cast<const unsigned char*>(passphrase.data()),
                                    static_cast<int>(passphrase.size()), nullptr, nullptr);
    });
    return files;
}

}  // namespace korvalin::net::testing
