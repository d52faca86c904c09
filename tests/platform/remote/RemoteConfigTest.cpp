/*
 * Drives RemoteConfig through successful, failed and unreachable fetches from a loopback server, a
 * local file or a scripted answer. FetchAsync starts a fetch and Deliver hands its result to the
 * FetchCompleted subscribers on the calling thread, after which the getters see the new values. A
 * failed fetch shows only as a line on stderr, so most tests go through FetchOnce, which returns
 * both the completion count and the captured log.
 */
#include "platform/remote/RemoteConfig.h"

#include <gtest/gtest.h>
#include "support/LoopbackServer.h"

#include <thread>

#include "platform/device/Device.h"

namespace td {
namespace {

using test::LoopbackServer;

// A loopback HTTP server answering one configuration path per test.
struct Outcome {
  int completions = 0;
  std::string stderrText;
};

Outcome FetchOnce(RemoteConfig& config) {
  Outcome outcome;
  config.FetchCompleted.Subscribe([&outcome](const RemoteFetchResponse&) { ++outcome.completions; });
  // Capturing starts before the fetch does, so a fault logged while starting it is caught as well
  // as one logged on delivery.
  testing::internal::CaptureStderr();
  config.FetchAsync({}, {});
  // Waiting here makes the completion count and the log final before they are read.
  config.Deliver(/*wait=*/true);
  outcome.stderrText = testing::internal::GetCapturedStderr();
  return outcome;
}

TEST(RemoteConfig, AFetchOverHttpIsDeliveredOnTheMainThreadAndFillsTheGetters) {
  LoopbackServer server(200, R"({"isAdsOn": false, "AdsFrequancy1": 5, "name": "spring"})");
  RemoteConfig config(server.url(), nullptr);
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 3), 3) << "nothing fetched yet: the default";

  // A default id stands for no thread, so the comparison below also fails if the handler never
  // runs.
  std::thread::id deliveredOn;
  config.FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { deliveredOn = std::this_thread::get_id(); });
  const Outcome outcome = FetchOnce(config);
  EXPECT_EQ(outcome.completions, 1);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
  EXPECT_FALSE(config.GetBool("isAdsOn", true));
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 5);
  EXPECT_EQ(config.GetString("name", ""), "spring");
  EXPECT_TRUE(config.GetBool("isBannerOn", true)) << "an absent key answers the caller's default";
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
    RemoteConfig config(server.url(), nullptr);
    // The scripted answer fills the config without the server. It is cleared afterwards so that
    // the second fetch reaches the server and meets the fault. The value is the double 2.0, which
    // GetInt reads as 2.
    config.SetScriptedAnswer(RemoteValues{{"AdsFrequancy1", 2.0}});
    ASSERT_EQ(FetchOnce(config).completions, 1);  // its values must survive the failure
    config.SetScriptedAnswer(std::nullopt);

    const Outcome outcome = FetchOnce(config);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(outcome.stderrText,
              "troopdash: remote config from '" + server.url() + "': " + c.fault + "\n");
    EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 2);
  }
}

TEST(RemoteConfig, UnreachableSourcesFailWithTheirFault) {
  Device offline;
  offline.SetReachable(false);
  // The address is the same as closedPort's below; here the offline device supplies the fault,
  // while there, with no device, the refused connection does.
  RemoteConfig noNetwork("http://127.0.0.1:9/config.json", &offline);
  EXPECT_NE(FetchOnce(noNetwork).stderrText.find("the network is unreachable"), std::string::npos);

  RemoteConfig closedPort("http://127.0.0.1:9/config.json", nullptr);
  const Outcome refused = FetchOnce(closedPort);
  EXPECT_EQ(refused.completions, 0);
  EXPECT_NE(refused.stderrText.find("unreachable"), std::string::npos);

  RemoteConfig missing("/nonexistent/remote-config.json", nullptr);
  EXPECT_EQ(FetchOnce(missing).stderrText,
            "troopdash: remote config from '/nonexistent/remote-config.json': cannot read the file\n");
}

TEST(RemoteConfig, TheDefaultFileHoldsTheSixSettings) {
  RemoteConfig config(std::string(TROOPDASH_SOURCE_DIR) + "/data/remote-config.json", nullptr);
  ASSERT_EQ(FetchOnce(config).completions, 1);
  // Each default passed here differs from the expected value, so a key missing from the file fails
  // the test.
  EXPECT_TRUE(config.GetBool("isAdsOn", false));
  EXPECT_TRUE(config.GetBool("isBannerOn", false));
  EXPECT_EQ(config.GetInt("AdsFrequancy1", 0), 3);
  EXPECT_EQ(config.GetInt("AdsFrequancy2", 0), 4);
  EXPECT_TRUE(config.GetBool("isFailsTriggerAds", false));
  EXPECT_EQ(config.GetInt("ReqSesstoGoOnline", 0), 4);
}

TEST(RemoteConfig, CompletionsWaitForTheNextDelivery) {
  RemoteConfig config(std::string(TROOPDASH_SOURCE_DIR) + "/data/remote-config.json", nullptr);
  int completions = 0;
  config.FetchCompleted.Subscribe([&](const RemoteFetchResponse&) { ++completions; });
  config.FetchAsync({}, {});
  EXPECT_EQ(completions, 0) << "never inside the call that started it";
  config.Deliver(/*wait=*/true);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(config.inFlight(), 0);
}

}  // namespace
}  // namespace td
