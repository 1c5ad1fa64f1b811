#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback.h"

// A loopback TCP peer that keeps the bytes of each connection exactly as they arrived, for what the
// chat simulator cannot show: header order, TLS hellos, headers of its own choosing. A plain request
// gets the canned response; a TLS hello gets none.
class RawPeer
{
public:
    explicit RawPeer(std::string response) : response_(std::move(response))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        port_ = Loopback::BoundPort(listener_);
        if (port_ == 0 || listen(listener_, kBacklog) != 0)
            return;
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawPeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& scheme, const std::string& rest) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + rest;
    }
    // One text per connection.
    std::vector<std::string> Received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static constexpr int kBacklog = 8;
    static constexpr int kPollMs = 20;
    static constexpr int kQuietMs = 1000;
    static constexpr char kTlsHandshake = '\x16';

    void Serve()
    {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, kPollMs) <= 0)
                continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            const std::string bytes = ReadRequest(connection);
            {
                // Before the answer, so a client that has its answer finds the request recorded.
                std::lock_guard lock(mutex_);
                received_.push_back(bytes);
            }
            if (!bytes.empty() && bytes[0] != kTlsHandshake)
                send(connection, response_.data(), response_.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    // Until the head and the body that its Content-Length announces are in, or the client is quiet.
    static std::string ReadRequest(int connection)
    {
        std::string bytes;
        char buffer[65536];
        while (true) {
            pollfd ready{connection, POLLIN, 0};
            if (poll(&ready, 1, kQuietMs) <= 0)
                return bytes;
            const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0)
                return bytes;
            bytes.append(buffer, static_cast<std::size_t>(count));
            if (bytes[0] == kTlsHandshake)
                return bytes;
            const std::size_t head = bytes.find("\r\n\r\n");
            if (head == std::string::npos)
                continue;
            std::size_t length = 0;
            const std::size_t field = bytes.find("\r\nContent-Length: ");
            if (field != std::string::npos && field < head)
                length = std::stoul(bytes.substr(field + 18));
            if (bytes.size() >= head + 4 + length)
                return bytes;
        }
    }

    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
};
