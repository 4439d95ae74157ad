// Printer entries of the user profile and the choice among them: lines "device=driver,port", a
// last line with the default and the choosing text. Checks the device-names block's offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "report/printer_selection.h"

namespace {

// Reads the block's header as little-endian 16-bit words. The first must be 8, where the driver
// name starts; the next two give the device and port offsets. Each name must sit at its offset,
// and the block must end in a zero byte. An empty block is not checked.
void CheckBlock(const ordilan::PrinterEntry& printer) {
  const std::string block = ordilan::DeviceNamesBlock(printer);
  if (block.empty()) return;
  // For example, bytes 0x08 0x00 give 8.
  auto word = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(block[at]) |
                                    static_cast<unsigned char>(block[at + 1]) << 8);
  };
  const std::size_t device = word(2), output = word(4);
  if (word(0) != 8 || block.compare(8, printer.driver.size(), printer.driver) != 0 ||
      block.compare(device, printer.device.size(), printer.device) != 0 ||
      block.compare(output, printer.port.size(), printer.port) != 0 || block.back() != '\0') {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  // A trailing newline adds no empty last line: "a=b\nX\n" gives two lines.
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    lines.push_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  if (lines.size() < 2) return 0;
  std::vector<ordilan::PrinterEntry> printers;
  // All lines but the last two are devices entries, and lines without '=' are skipped. The
  // second-last line is the default value, and the last is the choosing text.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::size_t equals = lines[i].find('=');
    if (equals == std::string_view::npos) continue;
    printers.push_back(
        ordilan::PrinterFromDevicesEntry(lines[i].substr(0, equals), lines[i].substr(equals + 1)));
  }
  const auto default_printer = ordilan::PrinterFromDefaultValue(lines[lines.size() - 2]);
  const auto chosen = ordilan::ChoosePrinter(lines.back(), printers, default_printer);
  // The chosen printer and every listed printer must give a consistent block.
  if (chosen) CheckBlock(*chosen);
  for (const ordilan::PrinterEntry& printer : printers) CheckBlock(printer);
  return 0;
}
