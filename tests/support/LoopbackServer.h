#pragma once
// An HTTP server on the loopback interface that answers GET /config.json with a fixed status
// and body, for the remote configuration's tests.

#include <httplib.h>

#include <string>
#include <thread>

namespace td::test {

struct LoopbackServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  LoopbackServer(int status, std::string body) {
    server.Get("/config.json", [status, body](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config.json"; }
};


}  // namespace td::test
