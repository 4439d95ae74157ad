// Which referral URLs go to the browser, which need the user's word first, which are refused.
#include "app/referral_url.h"

#include <gtest/gtest.h>

namespace ordilan {
namespace {

using Verdict = UrlCheck::Verdict;

TEST(ReferralUrl, OnlyWebAddressesOpenAndABareHostAsksForHttps) {
  struct Case {
    const char* text;
    Verdict verdict;
    const char* url;  // what would be opened
  };
  const Case cases[] = {
      {"http://example.com/ref?id=7   ", Verdict::kOpen, "http://example.com/ref?id=7"},
      {"HTTPS://Example.com", Verdict::kOpen, "HTTPS://Example.com"},
      {"example.com", Verdict::kAskHttps, "https://example.com"},
      {"www.pay-site.co.uk/join?r=1", Verdict::kAskHttps, "https://www.pay-site.co.uk/join?r=1"},
      {"example.com:8080/x", Verdict::kAskHttps, "https://example.com:8080/x"},
      {"file:///etc/passwd", Verdict::kRefuse, ""},
      {"javascript:alert(1)", Verdict::kRefuse, ""},
      {"mailto:a@example.com", Verdict::kRefuse, ""},
      {"ftp://example.com", Verdict::kRefuse, ""},
      {"localhost", Verdict::kRefuse, ""},
      {"referral", Verdict::kRefuse, ""},
      {"http:example.com", Verdict::kRefuse, ""},
      {"http:///path", Verdict::kRefuse, ""},
      {"http://a b.com", Verdict::kRefuse, ""},
      {"http://a.com/\x01", Verdict::kRefuse, ""},
      {"1.2.3.4", Verdict::kRefuse, ""},
      {"-bad.com", Verdict::kRefuse, ""},
      {"", Verdict::kRefuse, ""},
      {"     ", Verdict::kRefuse, ""},
  };
  for (const Case& each : cases) {
    const UrlCheck check = CheckReferralUrl(each.text);
    EXPECT_EQ(check.verdict, each.verdict) << each.text;
    EXPECT_EQ(check.url, each.url) << each.text;
    // A reason is expected exactly when the verdict is a refusal.
    EXPECT_EQ(check.reason.empty(), each.verdict != Verdict::kRefuse) << each.text;
  }
}

TEST(ReferralUrl, ARefusalNamesTheSchemeItRefused) {
  // The reason quotes the refused scheme together with its colon, here "file:".
  EXPECT_NE(CheckReferralUrl("file:///x").reason.find("\"file:\""), std::string::npos);
}

}  // namespace
}  // namespace ordilan
