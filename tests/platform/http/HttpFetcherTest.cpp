/*
 * Exercises RemoteConfig with a real HttpFetcher against loopback servers, closed ports and local
 * files. A fetch is started by FetchAsync, and its result takes effect only when Deliver is
 * called, which fires FetchCompleted on success or writes a line to stderr on failure. The getters
 * then answer from the last completed fetch, or with the caller's default. Several tests first
 * plant values through a scripted answer and clear it again, so that a later failure over HTTP can
 * be seen to leave them alone.
 */
#include "platform/http/HttpFetcher.h"

#include <gtest/gtest.h>
#include "support/LoopbackServer.h"
#include "support/ScriptedServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/device/Device.h"
#include "engine/remote/RemoteConfig.h"

namespace td {
namespace {

using test::LoopbackServer;

// A loopback HTTP server answering one configuration path per test.
struct Outcome {
  int completions = 0;
  std::string stderrText;
};

// Makes a fetch synchronous for the tests: it subscribes before starting, then lets Deliver wait
// for the answer. Stderr is captured around both calls, so the text holds whatever the fetch
// logged.
Outcome FetchOnce(RemoteConfig& config) {
  Outcome outcome;
  config.FetchCompleted.Subscribe([&outcome](const RemoteFetchResponse&) { ++outcome.completions; });
  testing::internal::CaptureStderr();
  config.FetchAsync({}, {});
  config.Deliver(/*wait=*/true);
  outcome.stderrText = testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(RemoteConfig, AFetchOverHttpIsDeliveredOnTheMainThreadAndFillsTheGetters) {
  LoopbackServer server(200, R"({"isAdsOn": false, "AdsFrequancy1": 5, "name": "spring"})");
  RemoteConfig config(server.url(), nullptr, std::make_unique<HttpFetcher>());
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 3), 3) << "nothing fetched yet: the default";

  // A default thread id equals no running thread, so the comparison below also fails if the
  // handler is never called.
  std::thread::id deliveredOn;
  config.FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { deliveredOn = std::this_thread::get_id(); });
  const Outcome outcome = FetchOnce(config);
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  EXPECT_FALSE(config.GetBool("isAdsOn", true));
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 5);
  EXPECT_EQ(config.GetString("name", ""), "spring");
  EXPECT_TRUE(config.GetBool("isBannerOn", true)) << "an absent key answers the caller's default";
  // The body holds isAdsOn as a boolean, so asking for an int gives the 7 passed in and not a
  // converted 0.
  EXPECT_EQ(config.GetInt("isAdsOn", 7), 7) << "a key of another type answers the default";
}

TEST(RemoteConfig, AFailedFetchReportsNoCompletionLogsOneLineAndKeepsTheValues) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* fault;
  };
  const Case cases[] = {
      {"bad status", 503, R"({"isAdsOn": false})", "HTTP status 503"},
      {"bad JSON", 200, R"({"isAdsOn": fal)", "bad JSON"},
      {"not an object", 200, R"([1, 2])", "not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.status, c.body);
    RemoteConfig config(server.url(), nullptr, std::make_unique<HttpFetcher>());
    // No body in the table contains this key, so a 2 read after the failure can only come from
    // this scripted fetch. Clearing the answer sends the next fetch to the server.
    config.SetScriptedAnswer(RemoteValues{{"AdsFrequancy1", 2.0}});
    ASSERT_EQ(FetchOnce(config).completions, 1);  // its values must survive the failure
    config.SetScriptedAnswer(std::nullopt);

    const Outcome outcome = FetchOnce(config);
    EXPECT_EQ(outcome.completions, 0);
    // Comparing the whole text, not a part of it, also proves that nothing else was logged.
    EXPECT_EQ(outcome.stderrText,
              "troopdash: remote config from '" + server.url() + "': " + c.fault + "\n");
    EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 2);
  }
}

TEST(RemoteConfig, UnreachableSourcesFailWithTheirFault) {
  Device offline;
  offline.SetReachable(false);
  // Both port 9 configurations use the same URL. Here the device reports no network, while the one
  // below has no device and meets the refused connection itself.
  RemoteConfig noNetwork("http://127.0.0.1:9/config.json", &offline, std::make_unique<HttpFetcher>());
  EXPECT_NE(FetchOnce(noNetwork).stderrText.find("the network is unreachable"), std::string::npos);

  RemoteConfig closedPort("http://127.0.0.1:9/config.json", nullptr, std::make_unique<HttpFetcher>());
  const Outcome refused = FetchOnce(closedPort);
  EXPECT_EQ(refused.completions, 0);
  EXPECT_NE(refused.stderrText.find("unreachable"), std::string::npos);

  // A source without a scheme is read as a file path.
  RemoteConfig missing("/nonexistent/remote-config.json", nullptr, std::make_unique<HttpFetcher>());
  EXPECT_EQ(FetchOnce(missing).stderrText,
            "troopdash: remote config from '/nonexistent/remote-config.json': does not exist\n");
}

// Servers that never give a usable answer: the fetch fails within its limits, the frames do
// not wait for it (a headless frame waits at most the hold), quitting does not wait at all, and
// the values of the last completed fetch stay.
TEST(RemoteConfig, AServerThatMisbehavesNeverHoldsTheFramesAndFailsTheFetch) {
  using Behaviour = test::ScriptedServer::Behaviour;
  using Clock = std::chrono::steady_clock;
  struct Case {
    const char* name;
    Behaviour behaviour;
    const char* fault;
  };
  // Each fault is a fragment looked for in the logged line. The 0.4 s in the first two comes from
  // the 400 ms deadline set below.
  const Case cases[] = {
      {"silent", Behaviour::Silent, "within 0.4 s"},
      {"drips", Behaviour::Drip, "no whole answer within 0.4 s"},
      {"huge body", Behaviour::HugeBody, "larger than the limit of 64 KiB"},
      {"cut short", Behaviour::CutShort, "the answer was cut short"},
      {"500", Behaviour::Status500, "HTTP status 500"},
  };
  RemoteLimits limits;
  limits.connect = std::chrono::milliseconds(200);
  limits.deadline = std::chrono::milliseconds(400);
  // The hold is shorter than the deadline, so against a silent server a waiting delivery gives up
  // at 250 ms, before the fetch would time out at 400 ms.
  limits.headlessHold = std::chrono::milliseconds(250);
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedServer server(c.behaviour);
    RemoteConfig config(server.url(), nullptr, std::make_unique<HttpFetcher>(), limits);
    config.SetScriptedAnswer(RemoteValues{{"AdsFrequancy1", 2.0}});
    ASSERT_EQ(FetchOnce(config).completions, 1);
    config.SetScriptedAnswer(std::nullopt);
    int completions = 0;
    config.FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { ++completions; });

    // As the window's frames run: no delivery waits, the fetch settles by its deadline.
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    double longestFrame = 0;
    config.FetchAsync({}, {});
    // The 5 second limit only keeps a fetch that never settles from hanging the test; the real
    // bound of 1 second is checked after the loop.
    while (config.inFlight() > 0 && Clock::now() - start < std::chrono::seconds(5)) {
      const auto before = Clock::now();
      config.Deliver(/*wait=*/false);
      // Only Deliver is timed, not the sleep that stands in for the rest of a frame of about 16
      // ms.
      longestFrame = std::max(longestFrame, seconds(Clock::now() - before));
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_LT(longestFrame, 0.05);
    EXPECT_LT(seconds(Clock::now() - start), 1.0);
    EXPECT_EQ(completions, 0);
    EXPECT_NE(line.find(c.fault), std::string::npos) << line;
    // Counting newlines proves that the failure is logged once, although Deliver ran many times.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 2);

    // Headless: one frame holds for the answer, no longer than the hold.
    testing::internal::CaptureStderr();
    const auto held = Clock::now();
    config.FetchAsync({}, {});
    config.Deliver(/*wait=*/true);
    // The text is not needed, but the capture must be ended: GoogleTest allows one stderr capture
    // at a time, and the next case starts another.
    testing::internal::GetCapturedStderr();
    // The bound leaves room above the 250 ms hold. After it nothing may count as in flight, even
    // if the server has not answered.
    EXPECT_LT(seconds(Clock::now() - held), 0.45);
    EXPECT_EQ(config.inFlight(), 0);
    EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 2);
  }
}

TEST(RemoteConfig, QuittingDuringAFetchDoesNotWaitForIt) {
  test::ScriptedServer server(test::ScriptedServer::Behaviour::Silent);
  const auto start = std::chrono::steady_clock::now();
  {
    RemoteConfig config(server.url(), nullptr, std::make_unique<HttpFetcher>());  // the default limits: seconds
    config.FetchAsync({}, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the request is in flight
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
}

TEST(RemoteConfig, TheDefaultFileHoldsTheSixSettings) {
  RemoteConfig config(std::string(TROOPDASH_SOURCE_DIR) + "/data/remote-config.json", nullptr, std::make_unique<HttpFetcher>());
  ASSERT_EQ(FetchOnce(config).completions, 1);
  // Each fallback differs from the expected value, so a missing key or one of the wrong type fails
  // the check and cannot pass by default.
  EXPECT_TRUE(config.GetBool("isAdsOn", false));
  EXPECT_TRUE(config.GetBool("isBannerOn", false));
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 3);
  EXPECT_EQ(config.GetInt("AdsFrequancy2", 0), 4);
  EXPECT_TRUE(config.GetBool("isFailsTriggerAds", false));
  EXPECT_EQ(config.GetInt("ReqSesstoGoOnline", 0), 4);
}

TEST(RemoteConfig, CompletionsWaitForTheNextDelivery) {
  RemoteConfig config(std::string(TROOPDASH_SOURCE_DIR) + "/data/remote-config.json", nullptr, std::make_unique<HttpFetcher>());
  int completions = 0;
  config.FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { ++completions; });
  config.FetchAsync({}, {});
  // Even a local file, which could be read at once, must not complete inside FetchAsync, so
  // callers can rely on the handler running only from Deliver.
  EXPECT_EQ(completions, 0) << "never inside the call that started it";
  config.Deliver(/*wait=*/true);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(config.inFlight(), 0);
}

}  // namespace
}  // namespace td
