#pragma once
// Choosing a report's printer. The printers are those of the user profile: section "Devices"
// holds one key per printer, its device name, with the value "driver,port"; key "device" of
// section "Windows" names the default as "device,driver,port". Where the profile lists none, the
// printer host (report/qt/ asks the system's printers) supplies the list and the default.
//
// A choice is a text: a number n takes the n-th printer of the list (from 1); a name takes the
// entry equal to it, else the first that begins with it (both without regard to ASCII case); an
// empty text takes the default. A chosen printer must name its device, driver and port and the
// host must be able to reach it; otherwise the report keeps the printer it had.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_device.h"

namespace ordilan {

struct PrinterEntry {
  std::string device{};
  std::string driver{};
  std::string port{};
  friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

// What the report needs from the system's printing.
class PrinterHost {
 public:
  virtual ~PrinterHost() = default;
  // The system's printers and default, used when the profile names none.
  virtual std::vector<PrinterEntry> SystemPrinters() const = 0;
  virtual std::optional<PrinterEntry> SystemDefault() const = 0;
  // Whether the printer can be reached; its current paper settings (the "device mode") when so.
  virtual std::optional<PageSetup> PrinterSettings(const PrinterEntry& printer) const = 0;
};

// One entry of section "Devices" ("driver,port"), and the default's "device,driver,port" (none
// when blank). Missing parts are left empty.
PrinterEntry PrinterFromDevicesEntry(std::string_view device, std::string_view value);
std::optional<PrinterEntry> PrinterFromDefaultValue(std::string_view value);

// The printers of the profile `profile` ("" is the user profile), in file order.
std::vector<PrinterEntry> ProfilePrinters(const std::string& profile = {});
std::optional<PrinterEntry> ProfileDefaultPrinter(const std::string& profile = {});

// The entry `text` chooses (rules above), or none.
std::optional<PrinterEntry> ChoosePrinter(std::string_view text,
                                          const std::vector<PrinterEntry>& printers,
                                          const std::optional<PrinterEntry>& default_printer);

// The host's packed device-names block: four 16-bit little-endian words (driver offset 8, device
// offset, output offset, default flag 0) followed by the driver, device and port names, each
// ended by a zero byte. Empty when a name is too long for 16-bit offsets.
std::string DeviceNamesBlock(const PrinterEntry& printer);

// A report's printer: the chosen entry, its device-names block and its paper settings.
class PrinterChoice {
 public:
  // Applies the rules above with the profile's list (or the host's); true when the printer
  // changed. `profile` as for ProfilePrinters.
  bool Select(std::string_view text, const PrinterHost& host, const std::string& profile = {});

  const std::optional<PrinterEntry>& printer() const { return printer_; }
  const std::string& device_names() const { return device_names_; }
  const std::optional<PageSetup>& settings() const { return settings_; }

 private:
  std::optional<PrinterEntry> printer_;
  std::string device_names_;
  std::optional<PageSetup> settings_;
};

}  // namespace ordilan
