#pragma once
// A raw TCP server on the loopback interface that misbehaves on purpose, for the remote
// configuration's tests: it reads a request and then stays silent, drips its answer, sends a
// huge body, cuts its body short, or answers 500. One connection at a time; stopping it ends
// whatever it is doing within a few milliseconds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace td::test {

class ScriptedServer {
 public:
  enum class Behaviour { Silent,
                         Drip,
                         HugeBody,
                         CutShort,
                         Status500 };

  explicit ScriptedServer(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config.json"; }

 private:
  // Waits for `fd` to be readable, or for stop: false on stop.
  bool Wait(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (int waited = 0; !stop_; waited += 5) {
      if (::poll(&p, 1, 5) > 0) return true;
      if (ms >= 0 && waited >= ms) return true;
    }
    return false;
  }
  bool Send(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }
  void Serve() {
    while (Wait(listener_, -1)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      char request[4096];
      if (Wait(fd, -1)) (void)::recv(fd, request, sizeof request, 0);
      Answer(fd);
      ::close(fd);
    }
  }
  void Answer(int fd) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    switch (behaviour_) {
      case Behaviour::Silent:
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        break;
      case Behaviour::Drip:
        // Faster than any read timeout, so only a deadline for the whole fetch ends it.
        Send(fd, ok + "Content-Length: 1000\r\n\r\n{");
        for (int i = 0; i < 1000 && !stop_ && Send(fd, " "); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        break;
      case Behaviour::HugeBody: {
        Send(fd, ok + "Content-Length: 52428800\r\n\r\n{\"isAdsOn\": false, \"pad\": \"");
        const std::string chunk(65536, 'x');
        for (int i = 0; i < 800 && !stop_ && Send(fd, chunk); ++i) {
        }
        break;
      }
      case Behaviour::CutShort:
        Send(fd, ok + "Content-Length: 200\r\n\r\n{\"isAdsOn\": false, \"AdsFreq");
        break;
      case Behaviour::Status500:
        Send(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 19\r\n\r\n{\"isAdsOn\": false}\n");
        break;
    }
  }

  Behaviour behaviour_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace td::test
