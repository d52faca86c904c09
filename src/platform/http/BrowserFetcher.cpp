#include "platform/http/BrowserFetcher.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/files/InputFile.h"
#include "engine/remote/RemoteConfig.h"
#include "platform/http/RemoteDocument.h"

// clang-format off
EM_JS(int, td_fetch_available, (), {
  return typeof XMLHttpRequest !== 'undefined' ? 1 : 0;
});

// Ends the fetch's request at once and cuts it off from the fetch. emscripten_fetch_close
// alone frees the fetch but leaves the request's handlers in place: a request that is done
// still delivers its load event after the last progress event, and that would write into the
// freed fetch and call our success handler with it.
EM_JS(void, td_fetch_detach, (unsigned id), {
  var xhr = Fetch.xhrs[id - 1];
  if (!xhr) return;
  xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
  if (xhr.readyState !== 4) xhr.abort();
});
// clang-format on

namespace td {

namespace {

// One fetch under way. It holds itself (`self`) until the browser is done with the fetch, so
// the fetch's events always find it, however early the RemoteConfig lets go.
class BrowserRequest final : public RemoteRequest, public std::enable_shared_from_this<BrowserRequest> {
 public:
  BrowserRequest(const RemoteLimits& limits, std::function<void(RemoteOutcome)> done)
      : limits_(limits), done_(std::move(done)) {}

  void Begin(const std::string& url) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(limits_.deadline.count());
    attr.userData = this;
    attr.onsuccess = &OnSuccess;
    attr.onerror = &OnError;
    attr.onprogress = &OnProgress;
    self_ = shared_from_this();
    fetch_ = emscripten_fetch(&attr, url.c_str());
  }

  void Stop() override { Close("stopped"); }
  bool Exited() const override { return fetch_ == nullptr; }

 private:
  static BrowserRequest& Of(emscripten_fetch_t* fetch) { return *static_cast<BrowserRequest*>(fetch->userData); }

  static void OnSuccess(emscripten_fetch_t* fetch) {
    BrowserRequest& r = Of(fetch);
    RemoteOutcome o;
    if (fetch->numBytes > r.limits_.maxBytes) {
      o.fault = TooLarge(r.limits_);
    } else if (auto values = ParseRemoteDocument(std::string(fetch->data, static_cast<size_t>(fetch->numBytes)), o.fault)) {
      o.ok = true;
      o.values = std::move(*values);
    }
    r.Report(std::move(o));
    r.Close("");
  }

  static void OnError(emscripten_fetch_t* fetch) {
    BrowserRequest& r = Of(fetch);
    // Status 0: no answer at all (unreachable, refused, the deadline, or the page's own rules).
    if (fetch->status == 0)
      r.Report({false, {}, "unreachable or no whole answer within " + DescribeSeconds(r.limits_.deadline)});
    else
      r.Report({false, {}, "HTTP status " + std::to_string(fetch->status)});
    r.Close("");
  }

  static void OnProgress(emscripten_fetch_t* fetch) {
    BrowserRequest& r = Of(fetch);
    // The announced length first, then what has come so far.
    if (fetch->totalBytes > r.limits_.maxBytes || fetch->dataOffset + fetch->numBytes > r.limits_.maxBytes) {
      r.Report({false, {}, TooLarge(r.limits_)});
      r.Close("");
    }
  }

  static std::string TooLarge(const RemoteLimits& limits) {
    return "the answer is larger than the limit of " + DescribeBytes(limits.maxBytes);
  }

  void Report(RemoteOutcome o) {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    done(std::move(o));
  }

  // Ends the fetch (from its own events too) and lets go of this object's hold on itself.
  void Close(const char* why) {
    if (!fetch_) return;
    emscripten_fetch_t* fetch = fetch_;
    fetch_ = nullptr;
    if (*why) Report({false, {}, why});
    td_fetch_detach(fetch->id);
    // Closing an unfinished fetch calls its error handler: this object must not answer twice.
    fetch->userData = nullptr;
    fetch->__attributes.onerror = nullptr;
    emscripten_fetch_close(fetch);
    auto keep = std::move(self_);  // may be the last reference: nothing follows
  }

  RemoteLimits limits_;
  std::function<void(RemoteOutcome)> done_;
  emscripten_fetch_t* fetch_ = nullptr;
  std::shared_ptr<BrowserRequest> self_;
};

}  // namespace

std::shared_ptr<RemoteRequest> BrowserFetcher::Start(const std::string& source, const RemoteLimits& limits,
                                                     std::function<void(RemoteOutcome)> done, std::function<bool()>) {
  if (!RemoteConfig::IsUrl(source)) {
    RemoteOutcome o;
    std::string body;
    if (ReadInputFile(source, limits.maxBytes, body, o.fault)) {
      if (auto values = ParseRemoteDocument(body, o.fault)) {
        o.ok = true;
        o.values = std::move(*values);
      }
    }
    done(std::move(o));
    return nullptr;
  }
  if (!td_fetch_available()) {
    done({false, {}, "no fetch here (troopdash-node reads files only)"});
    return nullptr;
  }
  auto request = std::make_shared<BrowserRequest>(limits, std::move(done));
  request->Begin(source);
  return request;
}

std::unique_ptr<RemoteFetcher> MakeRemoteFetcher() { return std::make_unique<BrowserFetcher>(); }

}  // namespace td
