/*
 * Turns profile entries into printer entries, picks one of them by a text, and packs the chosen
 * printer's names into the host's device-names block. Select ties these steps together. It reads
 * the profile's list and default, and takes the host's for whichever one is missing. It then
 * resolves the text, builds the block and asks the host for paper settings. Only when every step
 * succeeds does it overwrite the three stored members, so a failed choice leaves the previous
 * printer, block and settings as they were.
 */
#include "report/printer_selection.h"

#include <charconv>
#include <cstdint>

#include "runtime/ini_document.h"
#include "runtime/profile.h"

namespace ordilan {
namespace {

// Splits "a,b,c" into its trimmed parts.
std::vector<std::string> SplitCommas(std::string_view text) {
  // Always yields at least one part: a text without a comma gives one part, the whole trimmed
  // text, and "PCL, LPT2:" gives {"PCL", "LPT2:"}.
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t comma = text.find(',');
    parts.emplace_back(TrimBlanks(text.substr(0, comma)));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

// A text shorter than the prefix never matches, so the comparison below only sees equal lengths.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Select rejects an entry that lacks any of the three names; "Label Printer=LABEL" leaves the port
// empty.
bool Complete(const PrinterEntry& printer) {
  return !printer.device.empty() && !printer.driver.empty() && !printer.port.empty();
}

void AppendWord(std::string& block, std::uint16_t word) {
  block.push_back(static_cast<char>(word & 0xFF));
  block.push_back(static_cast<char>(word >> 8));
}

}  // namespace

PrinterEntry PrinterFromDevicesEntry(std::string_view device, std::string_view value) {
  const std::vector<std::string> parts = SplitCommas(value);
  // parts[0] always exists because SplitCommas returns at least one part; a value without a comma
  // leaves the port empty.
  return {std::string(TrimBlanks(device)), parts[0], parts.size() > 1 ? parts[1] : std::string()};
}

std::optional<PrinterEntry> PrinterFromDefaultValue(std::string_view value) {
  // A blank value gives no default rather than an entry with empty names, so Select falls back to
  // the host's default.
  if (TrimBlanks(value).empty()) return std::nullopt;
  const std::vector<std::string> parts = SplitCommas(value);
  return PrinterEntry{parts[0], parts.size() > 1 ? parts[1] : std::string(),
                      parts.size() > 2 ? parts[2] : std::string()};
}

std::vector<PrinterEntry> ProfilePrinters(const std::string& profile) {
  std::vector<PrinterEntry> printers;
  for (const std::string& device : GetProfileKeys(profile, "Devices")) {
    printers.push_back(
        PrinterFromDevicesEntry(device, GetProfileString(profile, "Devices", device, "")));
  }
  return printers;
}

std::optional<PrinterEntry> ProfileDefaultPrinter(const std::string& profile) {
  return PrinterFromDefaultValue(GetProfileString(profile, "Windows", "device", ""));
}

std::optional<PrinterEntry> ChoosePrinter(std::string_view text,
                                          const std::vector<PrinterEntry>& printers,
                                          const std::optional<PrinterEntry>& default_printer) {
  text = TrimBlanks(text);
  // An empty text takes the default even when the list is empty.
  if (text.empty()) return default_printer;
  unsigned number = 0;
  // Only a text that is wholly an unsigned number counts as a number; "2x", "-1" or a value too
  // large for unsigned falls through to name matching.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size()) {
    // Numbers count from 1: with four printers "4" takes printers[3], while "0" or "5" gives none
    // without trying names.
    if (number == 0 || number > printers.size()) return std::nullopt;
    return printers[number - 1];
  }
  // The exact match runs over the whole list before any prefix match, so "laser" takes "Laser"
  // even though "Laser Writer" comes first and begins with it.
  for (const PrinterEntry& printer : printers) {
    if (EqualsIgnoringAsciiCase(printer.device, text)) return printer;
  }
  for (const PrinterEntry& printer : printers) {
    if (StartsWithIgnoringCase(printer.device, text)) return printer;
  }
  return std::nullopt;
}

std::string DeviceNamesBlock(const PrinterEntry& printer) {
  // Offsets count from the start of the block: 8 bytes of words, then the driver and its zero
  // byte. For driver "DRV" and device "HP", the device offset is 3 + 9 = 12 and the output offset
  // is 12 + 2 + 1 = 15.
  const std::size_t device_offset = printer.driver.size() + 9;
  const std::size_t output_offset = device_offset + printer.device.size() + 1;
  // The limit is checked in size_t before the casts, so the 16-bit offsets below cannot wrap; the
  // port's zero byte must also end within 0xFFFF.
  if (output_offset + printer.port.size() + 1 > 0xFFFF) return {};
  std::string block;
  AppendWord(block, 8);
  AppendWord(block, static_cast<std::uint16_t>(device_offset));
  AppendWord(block, static_cast<std::uint16_t>(output_offset));
  AppendWord(block, 0);
  for (const std::string* name : {&printer.driver, &printer.device, &printer.port}) {
    block += *name;
    block.push_back('\0');
  }
  return block;
}

bool PrinterChoice::Select(std::string_view text, const PrinterHost& host,
                           const std::string& profile) {
  // The list and the default fall back to the host separately, so a profile with printers but no
  // default still takes the host's default.
  std::vector<PrinterEntry> printers = ProfilePrinters(profile);
  std::optional<PrinterEntry> default_printer = ProfileDefaultPrinter(profile);
  if (printers.empty()) printers = host.SystemPrinters();
  if (!default_printer) default_printer = host.SystemDefault();
  const std::optional<PrinterEntry> chosen = ChoosePrinter(text, printers, default_printer);
  if (!chosen || !Complete(*chosen)) return false;
  std::string block = DeviceNamesBlock(*chosen);
  if (block.empty()) return false;
  // The host is asked only after the block is built, and a printer it cannot reach changes
  // nothing.
  std::optional<PageSetup> settings = host.PrinterSettings(*chosen);
  if (!settings) return false;
  // The three members are assigned together, only after every check has passed.
  printer_ = chosen;
  device_names_ = std::move(block);
  settings_ = std::move(settings);
  return true;
}

}  // namespace ordilan
