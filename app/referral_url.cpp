#include "app/referral_url.h"

#include <algorithm>
#include <cctype>

namespace ordilan {
namespace {

// Plain range checks: the result does not depend on the locale, and bytes above 0x7F are neither
// letters nor digits.
bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A DNS host name with at least one dot: labels of letters, digits and inner hyphens.
bool IsHostName(std::string_view host) {
  if (host.empty() || host.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  // Walks the host dot to dot. The last find gives npos, which is clamped to size, so start
  // becomes size + 1 and the loop ends. A leading, doubled or trailing dot yields an empty label
  // and a refusal.
  while (start <= host.size()) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (char c : label) {
      if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '-') return false;
    }
    start = dot + 1;
  }
  // The last label names a top-level domain: never all digits.
  const std::string_view top = host.substr(host.rfind('.') + 1);
  // An all-digit last label refuses numeric addresses such as 1.2.3.4.
  return !std::all_of(top.begin(), top.end(), IsAsciiDigit);
}

UrlCheck Refuse(std::string reason) { return {UrlCheck::Verdict::kRefuse, "", std::move(reason)}; }

}  // namespace

UrlCheck CheckReferralUrl(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return Refuse("This program has no referral URL.");
  for (unsigned char c : text) {
    // Reading bytes as unsigned keeps values above 0x7F from comparing below the blank.
    if (c <= ' ' || c == 0x7F) return Refuse("The referral URL contains blanks or control characters.");
  }
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  std::size_t colon = 0;
  while (colon < text.size() && (IsAsciiAlpha(text[colon]) ||
                                 (colon > 0 && (IsAsciiDigit(text[colon]) || text[colon] == '+' ||
                                                text[colon] == '-' || text[colon] == '.')))) {
    ++colon;
  }
  // For example.com:8080/x the scan stops at the colon after example.com, so it counts as a scheme
  // until the dot check below.
  const bool has_scheme = colon > 0 && colon < text.size() && text[colon] == ':';
  if (has_scheme) {
    const std::string scheme = Lower(text.substr(0, colon));
    // "example.com:8080/x" reads as a scheme too; a host name is not one.
    if (scheme.find('.') == std::string::npos) {
      if (scheme != "http" && scheme != "https") {
        return Refuse("Only web addresses (http or https) are opened; this one starts with \"" +
                      std::string(text.substr(0, colon + 1)) + "\".");
      }
      const std::string_view rest = text.substr(colon + 1);
      if (rest.size() < 3 || rest.substr(0, 2) != "//" || rest[2] == '/') {
        return Refuse("The referral URL names no web site.");
      }
      return {UrlCheck::Verdict::kOpen, std::string(text), ""};
    }
  }
  const std::size_t host_end = std::min({text.find('/'), text.find('?'), text.find('#'),
                                         text.find(':'), text.size()});
  if (!IsHostName(text.substr(0, host_end))) {
    return Refuse("The referral URL is not a web address.");
  }
  // The url is the original text, so its case is kept.
  return {UrlCheck::Verdict::kAskHttps, "https://" + std::string(text), ""};
}

}  // namespace ordilan
