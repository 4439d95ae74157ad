#pragma once
// A page device on a system printer through Qt print support. The printer is named by the
// report's printer choice (its device name); an empty name is the system's default printer.
// For printing to a file the output file name can be set instead: Qt then writes a PDF there
// (directly, without the temporary-file protection of PdfPageDevice; use that device for files
// that must not be left half written).
//
// Also the printer host of the printer choice: the system's printers and their paper settings.
#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "report/page_device.h"
#include "report/printer_selection.h"

namespace ordilan::qt {

class PrinterPageDevice : public PageDevice {
 public:
  // `printer_name`: a system printer; empty for the default.
  explicit PrinterPageDevice(const std::string& printer_name);
  ~PrinterPageDevice() override;

  // Sends the job to this file as PDF instead of the printer (print to file).
  void SetOutputFile(const QString& path);
  void SetImageDirectory(const QString& directory) { image_directory_ = directory; }
  QPrinter& printer() { return printer_; }

  bool StartJob(const PageSetup& setup) override;
  bool OutputPage(const Page& page) override;
  bool EndJob() override;
  void AbortJob() override;

 private:
  QPrinter printer_;
  QString image_directory_;
  std::unique_ptr<QPainter> painter_;
  int pages_ = 0;
};

class QtPrinterHost : public PrinterHost {
 public:
  std::vector<PrinterEntry> SystemPrinters() const override;
  std::optional<PrinterEntry> SystemDefault() const override;
  std::optional<PageSetup> PrinterSettings(const PrinterEntry& printer) const override;
};

}  // namespace ordilan::qt
