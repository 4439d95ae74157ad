/*
 * Shows report page files in a modal dialog. PreviewWindow keeps the file list, the current index,
 * the zoom and the one page read from file. Refresh passes the page label, the button states and a
 * scale to PreviewPageView, which renders the page into an image on each ShowPage and paints it
 * centred with a shadow. GoToPage reads a page file and records a message when reading fails.
 * SetZoom keeps the combo box in step, and a filter on the scroll viewport refreshes the fit zooms
 * when it resizes. QtPrintPreview runs the dialog and reports whether Print was chosen.
 */
#include "report/qt/print_preview_window.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

#include "report/placeable_metafile.h"
#include "report/qt/page_painter.h"

namespace ordilan::qt {
namespace {

// Report units are thousandths of an inch; an image that claims this resolution lets fonts take
// their size in points from it, so the painter's scale sizes text and drawing alike.
constexpr int kReportDotsPerInch = 1000;
// 1000 dots per inch divided by 0.0254 metres per inch is 39370.08, here truncated.
constexpr int kDotsPerMeterOfReport = 39370;  // 1000 dots per inch
// A page image larger than this is drawn at a smaller scale (a large custom paper size at a high
// zoom would otherwise take hundreds of megabytes).
constexpr double kMaxPagePixels = 24e6;
// The paper a page that could not be read is shown on.
constexpr int kBlankPageWidth = 8500;
// 8.5 by 11 inches, in report units.
constexpr int kBlankPageHeight = 11000;
// Room around the page inside the scroll area, in pixels.
constexpr int kPageMargin = 12;

struct ZoomChoice {
  const char* label;
  int zoom;
};
constexpr ZoomChoice kZoomChoices[] = {
    {"Whole page", kZoomWholePage}, {"Page width", kZoomPageWidth}, {"50%", 50}, {"75%", 75},
    {"100%", 100},                  {"150%", 150},                  {"200%", 200}, {"400%", 400},
};

// The two fit codes pass through unchanged, any other negative value becomes the whole-page fit,
// and a percentage is clamped into range.
int ClampZoom(int zoom) {
  if (zoom == kZoomWholePage || zoom == kZoomPageWidth) return zoom;
  if (zoom < 0) return kZoomWholePage;
  return std::clamp(zoom, kZoomMinPercent, kZoomMaxPercent);
}

}  // namespace

QImage RenderPreviewPage(const Page& page, double scale) {
  // An image over the pixel limit has its scale shrunk by the square root of the excess, so its
  // area lands at the limit. For example, 8500 by 11000 at 0.6 is 33.66 million pixels; the factor
  // is 0.844, giving 0.507 and about 4306 by 5573 pixels.
  const double pixels = page.width * scale * page.height * scale;
  if (pixels > kMaxPagePixels) scale *= std::sqrt(kMaxPagePixels / pixels);
  // Rounding up, with a floor of one, keeps even a tiny scale at one pixel or more each way.
  const int width = std::max(1, static_cast<int>(std::ceil(page.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(page.height * scale)));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  // Claiming 1000 dots per inch makes point sizes come out in report units before the painter's
  // scale, so text grows and shrinks with the drawing.
  image.setDotsPerMeterX(kDotsPerMeterOfReport);
  image.setDotsPerMeterY(kDotsPerMeterOfReport);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  // No image directory is passed, so relative image names resolve only against the working
  // directory.
  PaintPage(painter, page);
  return image;
}

PreviewPageView::PreviewPageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("view"));
  setBackgroundRole(QPalette::Dark);
  setAutoFillBackground(true);
}

void PreviewPageView::ShowPage(const Page* page, const QString& failure, double scale) {
  failure_ = failure;
  if (page != nullptr) {
    rendered_ = RenderPreviewPage(*page, scale);
  } else {
    // An unreadable page becomes letter-size blank paper at the same scale; the pixel limit is not
    // applied here.
    rendered_ = QImage(std::max(1, static_cast<int>(kBlankPageWidth * scale)),
                       std::max(1, static_cast<int>(kBlankPageHeight * scale)),
                       QImage::Format_RGB32);
    rendered_.fill(Qt::white);
  }
  // The view is resized to its hint so the scroll area, which keeps its widget's own size, picks
  // up the new extent.
  resize(sizeHint());
  updateGeometry();
  update();
}

QSize PreviewPageView::sizeHint() const {
  return rendered_.size() + QSize(2 * kPageMargin, 2 * kPageMargin);
}

void PreviewPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The page is centred when the view is larger than it and otherwise sits one margin in from the
  // top left.
  const QPoint origin(std::max(kPageMargin, (width() - rendered_.width()) / 2),
                      std::max(kPageMargin, (height() - rendered_.height()) / 2));
  painter.fillRect(QRect(origin + QPoint(3, 3), rendered_.size()), Qt::darkGray);  // shadow
  painter.drawImage(origin, rendered_);
  if (!failure_.isEmpty()) {
    painter.setPen(Qt::black);
    // The reason is drawn over the blank paper that stands in for the unread page.
    painter.drawText(QRect(origin, rendered_.size()), Qt::AlignCenter | Qt::TextWordWrap,
                     failure_);
  }
}

PreviewWindow::PreviewWindow(const std::vector<std::string>& page_files, int zoom,
                             QWidget* parent)
    : QDialog(parent), files_(page_files), zoom_(ClampZoom(zoom)) {
  setWindowTitle(QStringLiteral("Print Preview"));
  previous_ = new QPushButton(QStringLiteral("< P&revious"), this);
  previous_->setObjectName(QStringLiteral("previous"));
  next_ = new QPushButton(QStringLiteral("&Next >"), this);
  next_->setObjectName(QStringLiteral("next"));
  page_label_ = new QLabel(this);
  page_label_->setObjectName(QStringLiteral("page"));
  zoom_choice_ = new QComboBox(this);
  zoom_choice_->setObjectName(QStringLiteral("zoom"));
  for (const ZoomChoice& choice : kZoomChoices) {
    zoom_choice_->addItem(QString::fromLatin1(choice.label), choice.zoom);
  }
  auto* print = new QPushButton(QStringLiteral("&Print"), this);
  print->setObjectName(QStringLiteral("print"));
  print->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("close"));

  // The view is created without a parent; setWidget gives it to the scroll area.
  view_ = new PreviewPageView;
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  // Watching the viewport's resizes lets the fit zooms follow the room the page has.
  scroll_->viewport()->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(previous_);
  buttons->addWidget(next_);
  buttons->addWidget(page_label_);
  buttons->addStretch(1);
  buttons->addWidget(zoom_choice_);
  buttons->addWidget(print);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(scroll_, 1);
  resize(720, 860);

  connect(previous_, &QPushButton::clicked, this, [this] { GoToPage(current_page() - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { GoToPage(current_page() + 1); });
  connect(print, &QPushButton::clicked, this, &QDialog::accept);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(zoom_choice_, &QComboBox::activated, this,
          [this](int index) { SetZoom(zoom_choice_->itemData(index).toInt()); });
  // Window-wide, so that the scroll area does not take Page Up and Page Down for itself.
  const struct {
    QKeySequence keys;
    std::function<void()> action;
  } shortcuts[] = {
      {QKeySequence(Qt::Key_PageUp), [this] { GoToPage(current_page() - 1); }},
      {QKeySequence(Qt::Key_PageDown), [this] { GoToPage(current_page() + 1); }},
      {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { GoToPage(1); }},
      {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { GoToPage(page_count()); }},
      {QKeySequence(Qt::CTRL | Qt::Key_P), [this] { accept(); }},
  };
  for (const auto& shortcut : shortcuts) {
    auto* key = new QShortcut(shortcut.keys, this);
    connect(key, &QShortcut::activated, this, shortcut.action);
  }
  // The zoom is set before the first page is read, so that first Refresh shows blank paper;
  // GoToPage then loads page 1.
  SetZoom(zoom_);
  GoToPage(1);
}

void PreviewWindow::GoToPage(int number) {
  if (files_.empty()) {
    current_ = 0;
    page_.reset();
    failure_ = QStringLiteral("There are no pages to show.");
  } else {
    // Out-of-range numbers are clamped, so the buttons and keys never step past the ends. For
    // example, with five pages, 0 goes to index 0 and 9 goes to index 4.
    current_ = std::clamp(number, 1, page_count()) - 1;
    std::string error;
    // Only this page is kept; going back to a page reads its file again.
    page_ = ReadPreviewPage(files_[current_], &error);
    failure_ = page_ ? QString()
                     : QStringLiteral("Page %1 cannot be shown: %2")
                           .arg(current_page())
                           .arg(QString::fromLocal8Bit(error.c_str()));
  }
  Refresh();
}

void PreviewWindow::SetZoom(int zoom) {
  zoom_ = ClampZoom(zoom);
  int index = zoom_choice_->findData(zoom_);
  if (index < 0) {
    // A zoom not among the choices, such as 125, is added as its own "125%" entry so the box can
    // show it.
    zoom_choice_->addItem(QStringLiteral("%1%").arg(zoom_), zoom_);
    index = zoom_choice_->count() - 1;
  }
  zoom_choice_->setCurrentIndex(index);
  Refresh();
}

double PreviewWindow::Scale(const Page& page) const {
  // At 100% a page shows at its true size on screen. At 96 logical dots per inch that is 0.096
  // pixels per unit, so 8500 units span 816 pixels.
  const double screen_per_unit = logicalDpiX() / static_cast<double>(kReportDotsPerInch);
  const QSize room = scroll_->viewport()->size() - QSize(2 * kPageMargin, 2 * kPageMargin);
  const double fit_width = std::max(room.width(), 1) / static_cast<double>(page.width);
  switch (zoom_) {
    case kZoomWholePage:
      // The whole page takes the smaller of the two fits. The floor of one pixel covers a viewport
      // not yet laid out, whose room can be zero or negative.
      return std::min(fit_width, std::max(room.height(), 1) / static_cast<double>(page.height));
    case kZoomPageWidth:
      return fit_width;
    default:
      return screen_per_unit * zoom_ / 100.0;
  }
}

void PreviewWindow::Refresh() {
  if (view_ == nullptr) return;
  page_label_->setText(QStringLiteral("Page %1 of %2").arg(current_page()).arg(page_count()));
  // With no files both buttons are disabled, since the index is 0 and the count is 0.
  previous_->setEnabled(current_ > 0);
  next_->setEnabled(current_ + 1 < page_count());
  if (page_) {
    view_->ShowPage(&*page_, failure_, Scale(*page_));
  } else {
    // This blank page serves only to work out the scale of the unreadable page's paper.
    const Page blank{0, kBlankPageWidth, kBlankPageHeight, {}};
    view_->ShowPage(nullptr, failure_, Scale(blank));
  }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  // The fits follow the room the scroll area has, which is known only once it is laid out.
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize &&
      (zoom_ == kZoomWholePage || zoom_ == kZoomPageWidth)) {
    Refresh();
  }
  // The event is passed on rather than consumed, so the viewport still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

bool QtPrintPreview::Display(const std::vector<std::string>& page_files, int zoom) {
  PreviewWindow window(page_files, zoom, parent_);
  // Print and Ctrl+P accept the dialog; Close and Esc reject it.
  return window.exec() == QDialog::Accepted;
}

}  // namespace ordilan::qt
