/*
 * Runs each fetch on a detached thread: a URL is downloaded or a file read, the text is parsed,
 * and the outcome is handed to the completion on that same thread. The thread and the caller both
 * hold the request, so whichever lets go last frees it. A caller ends a download early by shutting
 * its socket with Stop, or by having the abandoned callback answer true, which is asked at each
 * accepted answer head and each piece of body.
 */
#include "platform/http/HttpFetcher.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include <httplib.h>

#include "engine/files/InputFile.h"
#include "engine/remote/RemoteConfig.h"
#include "platform/http/RemoteDocument.h"

namespace td {

namespace {

using Clock = std::chrono::steady_clock;

// Shared by the fetch thread and the RemoteConfig's job. It holds no completion: the thread
// does, so nothing here keeps the job alive once the thread has ended.
class HttpRequest final : public RemoteRequest {
 public:
  HttpRequest(std::string source, const RemoteLimits& limits) : source_(std::move(source)), limits_(limits) {
    if (!RemoteConfig::IsUrl(source_)) return;
    const size_t hostStart = source_.find("://") + 3;
    client_ = std::make_unique<httplib::Client>(source_.substr(0, source_.find('/', hostStart)));
    const auto connect = std::chrono::duration_cast<std::chrono::microseconds>(limits_.connect);
    const auto deadline = std::chrono::duration_cast<std::chrono::microseconds>(limits_.deadline);
    // httplib takes whole seconds and the remaining microseconds: 2500 ms becomes 2 and 500000.
    client_->set_connection_timeout(connect.count() / 1000000, connect.count() % 1000000);
    client_->set_read_timeout(deadline.count() / 1000000, deadline.count() % 1000000);
    client_->set_write_timeout(deadline.count() / 1000000, deadline.count() % 1000000);
    client_->set_follow_location(true);
  }

  void Stop() override {
    // A file source has no client, so there is nothing to stop and its read runs to the end.
    if (client_ && !exited_) client_->stop();  // shuts the socket of a request in flight
  }
  bool Exited() const override { return exited_; }

  RemoteOutcome Run(const std::function<bool()>& abandoned) {
    RemoteOutcome o;
    std::string body;
    // Whichever step fails has written its reason into the fault; ok is set only once both have
    // succeeded.
    if (client_ ? Download(body, o.fault, abandoned) : ReadInputFile(source_, limits_.maxBytes, body, o.fault)) {
      if (auto values = ParseRemoteDocument(body, o.fault)) {
        o.ok = true;
        o.values = std::move(*values);
      }
    }
    return o;
  }
  void MarkExited() { exited_ = true; }

 private:
  bool PastDeadline() const { return Clock::now() - start_ > limits_.deadline; }

  bool Download(std::string& body, std::string& fault, const std::function<bool()>& abandoned) {
    const size_t hostStart = source_.find("://") + 3;
    const size_t pathStart = source_.find('/', hostStart);
    const std::string path = pathStart == std::string::npos ? "/" : source_.substr(pathStart);
    int status = 0;
    bool tooLarge = false;
    auto result = client_->Get(
        path, httplib::Headers{},
        [&](const httplib::Response& response) {
          status = response.status;
          // A redirect is followed; only the final answer's body counts.
          body.clear();
          const std::string announced = response.get_header_value("Content-Length");
          // Returning false makes httplib cancel the request. A length equal to the limit passes,
          // and an answer that announces none is measured as it arrives.
          if (status == 200 && !announced.empty() && std::strtoull(announced.c_str(), nullptr, 10) > limits_.maxBytes)
            return !(tooLarge = true);
          return (status == 200 || (status > 300 && status < 400)) && !abandoned();
        },
        [&](const char* data, size_t length) {
          // Checked before appending, so the body never grows beyond the limit.
          if (body.size() + length > limits_.maxBytes) return !(tooLarge = true);
          body.append(data, length);
          // A server that drips its answer never trips a read timeout: the deadline does.
          return !abandoned() && !PastDeadline();
        });
    if (result) return true;
    // The status is tested first because a refused answer also ends as a cancelled request, and
    // the status says more. A status of 0 means no answer head ever came.
    if (status != 0 && status != 200)
      fault = "HTTP status " + std::to_string(status);
    else if (tooLarge)
      fault = "the answer is larger than the limit of " + DescribeBytes(limits_.maxBytes);
    else if (PastDeadline())
      fault = "no whole answer within " + DescribeSeconds(limits_.deadline);
    else if (status == 200)
      fault = "the answer was cut short after " + std::to_string(body.size()) + " bytes";
    else
      fault = "unreachable (" + httplib::to_string(result.error()) + ")";
    return false;
  }

  std::string source_;
  RemoteLimits limits_;
  // Taken when Start builds the request, so connecting and redirects count against the deadline
  // too.
  Clock::time_point start_ = Clock::now();
  std::unique_ptr<httplib::Client> client_;  // URL sources; stop() may be called from any thread
  std::atomic<bool> exited_{false};          // the thread is done with the client
};

}  // namespace

std::shared_ptr<RemoteRequest> HttpFetcher::Start(const std::string& source, const RemoteLimits& limits,
                                                  std::function<void(RemoteOutcome)> done,
                                                  std::function<bool()> abandoned) {
  auto request = std::make_shared<HttpRequest>(source, limits);
  std::thread([request, done = std::move(done), abandoned = std::move(abandoned)] {
    // The completion runs on this thread, and Exited turns true only after it has returned.
    done(request->Run(abandoned));
    request->MarkExited();
  }).detach();
  return request;
}

std::unique_ptr<RemoteFetcher> MakeRemoteFetcher() { return std::make_unique<HttpFetcher>(); }

}  // namespace td
