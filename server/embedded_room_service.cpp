/*
 * Lets the client layer run the room service through its EmbeddedService interface. The factory
 * copies the request into a ServerConfig, starts a RoomServiceThread and returns a wrapper that
 * owns it, so destroying the wrapper destroys the thread object as well.
 */
#include "server/embedded_room_service.h"

#include "server/room_service.h"

namespace korvalin::server {
namespace {

class HostedRoomService final : public net::EmbeddedService {
public:
    explicit HostedRoomService(std::unique_ptr<RoomServiceThread> thread) : thread_(std::move(thread)) {}
    std::string address() const override { return thread_->address(); }

private:
    std::unique_ptr<RoomServiceThread> thread_;
};

}  // namespace

net::EmbeddedServiceFactory embedded_room_service() {
    return [](const net::EmbeddedServiceRequest& request, net::LogSink log,
              std::string* error) -> std::unique_ptr<net::EmbeddedService> {
        ServerConfig config;
        config.bind_address = request.bind_address;
        config.port = request.port;
        config.game_version = request.game_version;
        auto thread = RoomServiceThread::start(config, std::move(log), error);
        // A null result means nothing was started; any explanation is what start() put in error.
        if (!thread) return nullptr;
        return std::make_unique<HostedRoomService>(std::move(thread));
    };
}

}  // namespace korvalin::server
