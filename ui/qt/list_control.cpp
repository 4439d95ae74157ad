/*
 * Builds the list widget from four parts: a QTreeView shown as a flat table, a private Model that
 * reads cell text from the owner's ListCellSource, a Delegate for row height, tips and borders,
 * and a separate vertical QScrollBar. RowView intercepts user input and turns it into ListAction
 * reports through the action sink instead of letting the view move. Keys, the wheel and scroll-bar
 * actions become scroll requests, while mouse presses select a row and report it. Row and column
 * numbers are 1-based in ListControl's interface and 0-based in the model. Model and Delegate both
 * point at the control's columns_ vector, so the view must be destroyed before that vector.
 */
#include "ui/qt/list_control.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

namespace ordilan::qt {

// Flat table model over the cell source. The row count is cached at each Refresh, between
// beginResetModel and endResetModel, so views see one count until the next reset.
class ListControl::Model : public QAbstractTableModel {
 public:
  explicit Model(const std::vector<ListColumnLayout>* columns) : columns_(columns) {}

  void SetSource(ListCellSource* source) { source_ = source; }
  // The source's Refresh runs inside the reset, so any cache is dropped before the new count is
  // read; a negative count is taken as 0.
  void Refresh() {
    beginResetModel();
    if (source_ != nullptr) source_->Refresh();
    rows_ = source_ != nullptr ? std::max(0, source_->RowCount()) : 0;
    endResetModel();
  }
  // A reset with no data change, so that views ask columnCount again after columns_ has been
  // replaced.
  void ColumnsChanged() {
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_->size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // A missing source, or a row past the cached count, yields an empty variant.
    if (!index.isValid() || source_ == nullptr || index.row() >= rows_) return {};
    if (role == Qt::DisplayRole) {
      // The owner may have dropped rows since the last Reload; never read past its end.
      if (index.row() >= source_->RowCount()) return QString();
      return source_->CellText(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
      // Only the horizontal alignment comes from the column; vertical centring is always added.
      return QVariant::fromValue(Column(index.column()).alignment | Qt::AlignVCenter);
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only horizontal headings exist, and a section beyond the columns gives nothing.
    if (orientation != Qt::Horizontal || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return Column(section).heading;
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(Column(section).heading_alignment | Qt::AlignVCenter);
    }
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  const ListColumnLayout& Column(int column) const {
    // There is no bounds check here; callers pass a column that comes from a valid index or was
    // checked against columnCount.
    return (*columns_)[static_cast<std::size_t>(column)];
  }

  // Points at ListControl::columns_ itself, so replacing the vector's contents needs no new
  // pointer.
  const std::vector<ListColumnLayout>* columns_;
  ListCellSource* source_ = nullptr;
  // Row count fixed at the last Refresh.
  int rows_ = 0;
};

// Fixed row height and the right border line of the columns that have one.
class ListControl::Delegate : public QStyledItemDelegate {
 public:
  Delegate(const std::vector<ListColumnLayout>* columns, QObject* parent)
      : QStyledItemDelegate(parent), columns_(columns) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height is the font's line height plus 2, the same formula as ListControl::RowHeight,
    // which VisibleRows divides by.
    return QSize(size.width(), option.fontMetrics.height() + 2);
  }
  // A cell its column cuts off shows its whole text as a tip; a cell that fits shows none.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // Other help events, and tips outside a cell, get the default behaviour.
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid()) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // Allowance for the text margin on each side of a cell: the focus-frame margin plus one pixel,
    // doubled.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Eliding is off, so a text wider than the cell less its margins is cut off.
    if (option.fontMetrics.horizontalAdvance(text) > option.rect.width() - margins) {
      QToolTip::showText(event->globalPos(), text, view->viewport());
    } else {
      QToolTip::hideText();
    }
    // The event counts as handled in both branches, so the default tip never appears.
    return true;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    auto column = static_cast<std::size_t>(index.column());
    // The border is drawn after the default painting so the selection background cannot cover it.
    // Save and restore keep the painter's pen for the next cell.
    if (column < columns_->size() && (*columns_)[column].right_border) {
      painter->save();
      painter->setPen(option.palette.color(QPalette::Mid));
      painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
      painter->restore();
    }
  }

 private:
  const std::vector<ListColumnLayout>* columns_;
};

namespace {

// The row view: selection by mouse only, and no navigation of its own.
class RowView : public QTreeView {
 public:
  using KeyHandler = std::function<bool(QKeyEvent*)>;
  using MouseHandler = std::function<void(QMouseEvent*, QEvent::Type)>;
  using WheelHandler = std::function<void(QWheelEvent*)>;

  // Callbacks installed by ListControl; if the mouse or wheel handler is unset, those events are
  // dropped.
  KeyHandler on_key;
  MouseHandler on_mouse;
  WheelHandler on_wheel;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // A key the owner handles stops here, so the view's own arrow and page navigation is never
    // reached.
    if (on_key && on_key(event)) return;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
      // Tab and Backtab go to the base class so that focus can still move between widgets.
      QTreeView::keyPressEvent(event);
      return;
    }
    event->ignore();  // no type-ahead search: the owner's locator handles letters
  }
  // The base press handler is skipped, so Qt never selects a row on its own; the control selects
  // through SetSelectedRow. Focus is therefore taken here explicitly.
  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    if (on_mouse) on_mouse(event, QEvent::MouseButtonPress);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (on_mouse) on_mouse(event, QEvent::MouseButtonRelease);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (on_mouse) on_mouse(event, QEvent::MouseButtonDblClick);
  }
  // Dragging neither extends nor moves the selection.
  void mouseMoveEvent(QMouseEvent*) override {}
  // The base wheel handler is not called, so the view never scrolls itself.
  void wheelEvent(QWheelEvent* event) override {
    if (on_wheel) on_wheel(event);
  }
};

}  // namespace

ListControl::ListControl(QWidget* parent) : QWidget(parent) {
  // Created without a parent; adding it to the layout below makes it the control's child.
  auto* view = new RowView;
  view_ = view;
  // The model is parented to the control and the delegate to the view, so Qt deletes both.
  model_ = new Model(&columns_);
  model_->setParent(this);
  view_->setModel(model_);
  view_->setItemDelegate(new Delegate(&columns_, view_));
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setIndentation(0);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(true);
  view_->setTextElideMode(Qt::ElideNone);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->header()->setStretchLastSection(false);
  view_->header()->setSectionsMovable(false);
  view_->header()->setSectionsClickable(true);
  view_->header()->setSortIndicatorShown(false);
  // Header sections are 0-based, while the reported column is 1-based.
  connect(view_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    Report({.kind = ListAction::kHeadingClick, .column = section + 1});
  });
  // A clickable heading flips its arrow by itself; only the owner's order may show.
  connect(view_->header(), &QHeaderView::sortIndicatorChanged, this,
          [this](int, Qt::SortOrder) { ShowSortMark(); });
  // With fixed widths, only SetColumns and Reload size the sections.
  view_->header()->setSectionResizeMode(QHeaderView::Fixed);

  scroll_bar_ = new QScrollBar(Qt::Vertical);
  // The range matches the owner's thumb scale of 0 to 100.
  scroll_bar_->setRange(0, 100);
  scroll_bar_->setSingleStep(1);
  scroll_bar_->setPageStep(10);
  // With tracking off, a drag does not change the value until release; the release itself is
  // reported through sliderReleased.
  scroll_bar_->setTracking(false);
  connect(scroll_bar_, &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollBarAction(action); });
  connect(scroll_bar_, &QScrollBar::sliderReleased, this, [this] {
    // Reports the position where the thumb was let go.
    Report({.kind = ListAction::kThumbDrag, .thumb = scroll_bar_->sliderPosition()});
  });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The view takes all the extra width, and the bar keeps its own.
  layout->addWidget(view_, 1);
  layout->addWidget(scroll_bar_);
  // Focus given to the control passes to the view, which receives the keys.
  setFocusProxy(view_);
  setFocusPolicy(Qt::StrongFocus);

  view->on_key = [this](QKeyEvent* event) { return HandleKey(event); };
  view->on_mouse = [this](QMouseEvent* event, QEvent::Type type) {
    // The event's point is in viewport coordinates, but RowAt takes control coordinates, so the
    // point is mapped to the control first.
    int row = RowAt(view_->viewport()->mapTo(this, event->position().toPoint()));
    bool right = event->button() == Qt::RightButton;
    if (type == QEvent::MouseButtonPress && (event->button() == Qt::LeftButton || right)) {
      // A press below the last row, or outside the viewport, neither selects nor reports.
      if (row == 0) return;
      SetSelectedRow(row);
      Report({.kind = ListAction::kNewSelection, .row = row, .right_button = right});
    } else if (type == QEvent::MouseButtonRelease && right) {
      // Reported even off the rows, with row 0.
      Report({.kind = ListAction::kRightRelease, .row = row});
    } else if (type == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton) {
      // Only left double-clicks on a row are reported.
      if (row != 0) Report({.kind = ListAction::kDoubleClick, .row = row});
    }
  };
  view->on_wheel = [this](QWheelEvent* event) {
    // One wheel notch is 120 units of angle delta, and a positive value means up. Example: a delta
    // of -240 gives two kDown reports.
    int notches = event->angleDelta().y() / 120;
    // Smaller deltas, as from fine-grained devices, still count as one notch in their direction.
    if (notches == 0 && event->angleDelta().y() != 0)
      notches = event->angleDelta().y() > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(notches); ++i) {
      Report({.kind = ListAction::kScroll,
              .scroll = notches > 0 ? ListScroll::kUp : ListScroll::kDown});
    }
    // Accepted so that the wheel event does not reach the parent widget.
    event->accept();
  };
}

// Members such as columns_ are destroyed before the QWidget base deletes its children, so without
// this the view would outlive columns_.
ListControl::~ListControl() {
  // The view reads the columns while it is torn down; it must go before they do.
  delete view_;
}

void ListControl::SetColumns(std::vector<ListColumnLayout> columns) {
  columns_ = std::move(columns);
  // The reset comes before the sizing so that the header has one section per new column.
  model_->ColumnsChanged();
  bool any_heading = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    view_->header()->resizeSection(static_cast<int>(i), columns_[i].width);
    any_heading = any_heading || !columns_[i].heading.isEmpty();
  }
  // The heading row is hidden only when every heading is empty.
  view_->setHeaderHidden(!any_heading);
}

void ListControl::SetCellSource(ListCellSource* source) {
  model_->SetSource(source);
  // Reading the new source at once replaces the rows shown from the old one.
  Reload();
}

void ListControl::Reload() {
  // Taken before the reset, which drops the view's selection.
  int selected = SelectedRow();
  model_->Refresh();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The widths are applied again after the model reset, as SetColumns does.
    view_->header()->resizeSection(static_cast<int>(i), columns_[i].width);
  }
  // Example: if row 5 is selected and the source shrinks to 2 rows, row 2 is selected. With no
  // rows, or with nothing selected, the result is 0 and the selection is cleared.
  SetSelectedRow(std::min(selected, RowCount()));
}

int ListControl::RowCount() const { return model_->rowCount(); }

QString ListControl::CellText(int row, int column) const {
  // Out-of-range numbers give an invalid index and therefore an empty string.
  return model_->data(model_->index(row - 1, column - 1), Qt::DisplayRole).toString();
}

int ListControl::SelectedRow() const {
  QModelIndex current = view_->currentIndex();
  // A current index without a selected row counts as no selection.
  if (!current.isValid() || !view_->selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    return 0;
  }
  return current.row() + 1;
}

QRect ListControl::SelectedRowRect() const {
  const int row = SelectedRow();
  if (row == 0) return {};
  // The first column's rectangle gives the row's top and height; the width comes from the
  // viewport.
  const QRect cell = view_->visualRect(model_->index(row - 1, 0));
  const QRect shown = cell.intersected(view_->viewport()->rect());
  if (shown.isEmpty()) return {};
  QWidget* viewport = view_->viewport();
  // Mapped to global coordinates from the viewport's left edge; for a partly scrolled row, only
  // the visible part is returned.
  return {viewport->mapToGlobal(QPoint(0, shown.top())), QSize(viewport->width(), shown.height())};
}

void ListControl::SetSelectedRow(int row) {
  // Row 0, a negative row and a row past the end all clear the selection.
  if (row < 1 || row > RowCount()) {
    view_->selectionModel()->clear();
  } else {
    QModelIndex index = model_->index(row - 1, 0);
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The view scrolls so that the highlighted row is visible.
    view_->scrollTo(index);
  }
}

void ListControl::SetThumb(int thumb) {
  // Example: 250 is stored as 100, and -5 as 0.
  thumb_ = std::clamp(thumb, 0, 100);
  // While the user holds the thumb, the value is only stored so the drag is not disturbed; it is
  // shown by the next call made with the slider released.
  if (!scroll_bar_->isSliderDown()) {
    scroll_bar_->setSliderPosition(thumb_);
    scroll_bar_->setValue(thumb_);
  }
}

void ListControl::SetSortMark(int column, bool descending) {
  // A column out of range clears both the mark and its direction.
  const bool valid = column >= 1 && column <= static_cast<int>(columns_.size());
  sort_column_ = valid ? column : 0;
  sort_descending_ = valid && descending;
  ShowSortMark();
}

void ListControl::ShowSortMark() {
  QHeaderView* header = view_->header();
  const Qt::SortOrder order = sort_descending_ ? Qt::DescendingOrder : Qt::AscendingOrder;
  // setSortIndicator is called only on a change, and with the header's signals blocked, so it does
  // not emit sortIndicatorChanged and re-enter this method.
  if (header->sortIndicatorSection() != sort_column_ - 1 || header->sortIndicatorOrder() != order) {
    const QSignalBlocker quiet(header);
    header->setSortIndicator(sort_column_ - 1, order);
  }
  // Sort column 0 becomes section -1 above, and the arrow is hidden.
  header->setSortIndicatorShown(sort_column_ != 0);
  header->viewport()->update();
}

void ListControl::SetScrollBarShown(bool shown) {
  scroll_bar_shown_ = shown;
  scroll_bar_->setVisible(shown);
}

int ListControl::RowHeight() const { return view_->fontMetrics().height() + 2; }

int ListControl::VisibleRows() const {
  // Example: a 200-pixel control with a 1-pixel frame, a 20-pixel heading and 16-pixel rows shows
  // (200 - 2 - 20) / 16 = 11 whole rows.
  int height = this->height() - 2 * view_->frameWidth();
  if (!view_->isHeaderHidden()) height -= view_->header()->sizeHint().height();
  // The horizontal bar is subtracted only while it is showing.
  if (view_->horizontalScrollBar()->isVisible()) height -= view_->horizontalScrollBar()->height();
  // A partial row at the bottom is not counted, and a control too small for one row gives 0.
  return std::max(0, height / RowHeight());
}

int ListControl::RowAt(const QPoint& point) const {
  // Points outside the viewport, such as on the heading or the scroll bar, give 0.
  QPoint in_viewport = view_->viewport()->mapFrom(this, point);
  if (!view_->viewport()->rect().contains(in_viewport)) return 0;
  QModelIndex index = view_->indexAt(in_viewport);
  // Below the last row indexAt finds nothing, which also gives 0.
  return index.isValid() ? index.row() + 1 : 0;
}

void ListControl::Report(const ListAction& action) {
  // Without a sink, actions are dropped.
  if (sink_) sink_(action);
}

void ListControl::OnScrollBarAction(int action) {
  // Only actions that move by a step, by a page or to an end are reported.
  ListScroll scroll;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      scroll = ListScroll::kUp;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      scroll = ListScroll::kDown;
      break;
    case QAbstractSlider::SliderPageStepSub:
      scroll = ListScroll::kPageUp;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      scroll = ListScroll::kPageDown;
      break;
    case QAbstractSlider::SliderToMinimum:
      scroll = ListScroll::kTop;
      break;
    case QAbstractSlider::SliderToMaximum:
      scroll = ListScroll::kBottom;
      break;
    default:
      return;  // the thumb being dragged; reported on release
  }
  // When actionTriggered fires, the bar has moved its slider position but not yet its value.
  // Resetting the position here makes the value settle on the owner's thumb.
  scroll_bar_->setSliderPosition(thumb_);  // the owner moves the thumb, not the bar
  Report({.kind = ListAction::kScroll, .scroll = scroll});
}

// Returns true for the six navigation keys, each reported as one scroll. Any other key goes back
// to RowView's own handling.
bool ListControl::HandleKey(QKeyEvent* event) {
  ListScroll scroll;
  switch (event->key()) {
    case Qt::Key_Up:
      scroll = ListScroll::kUp;
      break;
    case Qt::Key_Down:
      scroll = ListScroll::kDown;
      break;
    case Qt::Key_PageUp:
      scroll = ListScroll::kPageUp;
      break;
    case Qt::Key_PageDown:
      scroll = ListScroll::kPageDown;
      break;
    case Qt::Key_Home:
      scroll = ListScroll::kTop;
      break;
    case Qt::Key_End:
      scroll = ListScroll::kBottom;
      break;
    default:
      return false;
  }
  Report({.kind = ListAction::kScroll, .scroll = scroll});
  return true;
}

}  // namespace ordilan::qt
