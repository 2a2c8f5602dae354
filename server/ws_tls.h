#pragma once
// The TLS side of the WebSocket door (wss://): a server context made from a
// certificate chain and its private key, both PEM files. What is wrong with
// them (missing, unreadable, not PEM, a key protected by a passphrase, a key
// of another certificate) is said in plain words, so the server can refuse
// to start with a message the operator can act on.
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace korvalin::server {

// Null on failure, with the reason in *error.
std::shared_ptr<boost::asio::ssl::context> load_tls_context(const std::string& cert_file, const std::string& key_file,
                                                            std::string* error);

}  // namespace korvalin::server
