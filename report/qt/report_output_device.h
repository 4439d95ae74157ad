#pragma once
// Opening the device a report prints on, for the program's entry. The header needs no Qt.
//   a PDF path given        -> that file (written whole or not at all, PdfPageDevice)
//   else a printer          -> the user profile's printer settings, else the system's default
//   else, when `may_ask`    -> a save-file dialog; the chosen file gets a PDF
//   else                    -> no device, and `problem` says why
#include <memory>
#include <optional>
#include <string>

#include "report/page_device.h"

namespace ordilan::qt {

// `target` names where the pages go ("the file NAME", "the printer NAME") for messages.
std::unique_ptr<PageDevice> OpenReportOutputDevice(const std::string& pdf_path, bool may_ask,
                                                   std::optional<PageSetup>& paper,
                                                   std::string& target, std::string& problem);

}  // namespace ordilan::qt
