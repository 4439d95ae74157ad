#pragma once
// Which referral URLs the program hands to the desktop's browser: http and https addresses only.
// A value without a scheme that reads as a host name ("example.com", "www.example.com/join")
// may be opened as https after the user agrees; anything else (file:, javascript:, mailto:, a
// bare word, text with blanks or control characters) is refused with the reason.
#include <string>
#include <string_view>

namespace ordilan {

struct UrlCheck {
  enum class Verdict { kOpen, kAskHttps, kRefuse };
  Verdict verdict = Verdict::kRefuse;
  std::string url;     // what to open (kAskHttps: with "https://" in front)
  std::string reason;  // kRefuse: why, for the user
};

// `text` as stored (trailing blanks are ignored).
UrlCheck CheckReferralUrl(std::string_view text);

}  // namespace ordilan
