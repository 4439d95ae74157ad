/*
 * Picks the device a report prints on: a named PDF file first, else the printer found by the
 * printer choice, else (when asking is allowed) a PDF file the user names in a save dialog.
 * `target` always says where the pages go once a device is returned. `problem` is set only when no
 * device results. `paper` is set only on the printer path.
 */
#include "report/qt/report_output_device.h"

#include <QDir>
#include <QFileDialog>
#include <QString>

#include "report/printer_selection.h"
#include "report/qt/pdf_device.h"
#include "report/qt/printer_device.h"

namespace ordilan::qt {

std::unique_ptr<PageDevice> OpenReportOutputDevice(const std::string& pdf_path, bool may_ask,
                                                   std::optional<PageSetup>& paper,
                                                   std::string& target, std::string& problem) {
  if (!pdf_path.empty()) {
    target = "the file " + pdf_path;
    return std::make_unique<PdfPageDevice>(pdf_path);
  }
  QtPrinterHost host;
  PrinterChoice choice;
  (void)choice.Select("", host);
  if (choice.printer().has_value()) {
    paper = choice.settings();
    target = "the printer " + choice.printer()->device;
    return std::make_unique<PrinterPageDevice>(choice.printer()->device);
  }
  if (!may_ask) {
    problem = "No printer is installed; name a PDF file with --print-to.";
    return nullptr;
  }
  // No printer at all: the report is not lost, it goes to a PDF file the user names.
  QString path =
      QFileDialog::getSaveFileName(nullptr, QStringLiteral("No printer: save the report as PDF"),
                                   QDir::home().filePath(QStringLiteral("Quessel report.pdf")),
                                   QStringLiteral("PDF files (*.pdf)"));
  if (path.isEmpty()) {
    problem = "No printer is installed and no file was chosen; the report was not printed.";
    return nullptr;
  }
  // A name typed without the suffix gets it added, so "report" becomes "report.pdf". The check
  // ignores case, so "A.PDF" stays as it is.
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  target = "the file " + path.toStdString();
  return std::make_unique<PdfPageDevice>(path.toStdString());
}

}  // namespace ordilan::qt
