#pragma once
// The print preview on Qt widgets: a modal window that reads the report's page files and shows
// them one page at a time, with buttons to page through them, a zoom choice, "&Print" and
// "&Close". Keys: Page Up / Page Down (previous / next page), Ctrl+Home / Ctrl+End (first / last),
// Ctrl+P (print), Esc (close without printing).
//
// A page file that cannot be read is shown as a blank page with the reason on it; the others are
// shown as usual, so one damaged file never hides the rest. Pages are drawn on demand at the
// current zoom (only the page on screen is kept), so a long report costs one page of memory.
//
// Widget object names, for tests and accessibility tools: "previous", "next", "page" (the label
// "Page n of m"), "zoom", "print", "close", "view" (the page's surface).
//
// UI thread only; QApplication must exist.
#include <QDialog>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "report/page_device.h"
#include "report/print_preview.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace ordilan::qt {

class PreviewPageView : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewPageView(QWidget* parent = nullptr);
  // The page to show (nullptr with a reason: a page that could not be read) at `scale` screen
  // pixels per report unit.
  void ShowPage(const Page* page, const QString& failure, double scale);
  QSize sizeHint() const override;
  // Why the page is blank (it could not be read); empty when it shows a page.
  const QString& failure() const { return failure_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage rendered_;
  QString failure_;
};

class PreviewWindow : public QDialog {
  Q_OBJECT

 public:
  PreviewWindow(const std::vector<std::string>& page_files, int zoom, QWidget* parent = nullptr);

  int page_count() const { return static_cast<int>(files_.size()); }
  int current_page() const { return current_ + 1; }  // 1-based
  void GoToPage(int number);
  // ZOOM: a PreviewZoom fit or a percentage (kept within kZoomMinPercent..kZoomMaxPercent).
  void SetZoom(int zoom);
  int zoom() const { return zoom_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh();
  double Scale(const Page& page) const;

  std::vector<std::string> files_;
  int current_ = 0;
  int zoom_ = kZoomWholePage;
  std::optional<Page> page_;  // the current page, read from its file
  QString failure_;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QLabel* page_label_ = nullptr;
  QComboBox* zoom_choice_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  PreviewPageView* view_ = nullptr;
};

// The PrintPreview a report manager is given: shows PreviewWindow modally over `parent`.
class QtPrintPreview : public PrintPreview {
 public:
  explicit QtPrintPreview(QWidget* parent = nullptr) : parent_(parent) {}
  bool Display(const std::vector<std::string>& page_files, int zoom) override;

 private:
  QWidget* parent_;
};

// Draws `page` into an image `scale` screen pixels per report unit, white paper with its drawing.
QImage RenderPreviewPage(const Page& page, double scale);

}  // namespace ordilan::qt
