#pragma once
// The room client's transport on ENet over UDP: one ENet host with one peer.
// Channel 0 is reliable and ordered, channel 1 unreliable (sequenced).
#include <memory>

#include "platform/net/client_transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace korvalin::net {

class EnetTransport final : public ClientTransport {
public:
    EnetTransport() = default;
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    bool open(const std::string& host, std::uint16_t port, const TransportTimeouts& timeouts,
              std::string* error) override;
    void service(TransportEvents& events) override;
    void send(Delivery delivery, std::span<const std::uint8_t> packet) override;
    void flush() override;
    void close(DisconnectReason reason) override;
    bool is_open() const override { return host_ != nullptr; }

private:
    void release();

    struct HostCloser {
        void operator()(_ENetHost* host) const;
    };
    std::unique_ptr<_ENetHost, HostCloser> host_;
    _ENetPeer* peer_ = nullptr;  // belongs to host_
    bool up_ = false;
    TransportTimeouts timeouts_;
};

}  // namespace korvalin::net
