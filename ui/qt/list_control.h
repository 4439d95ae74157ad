#pragma once
// The list control: a page of rows that its owner keeps (a browse keeps exactly the visible rows
// of its view), shown with the columns of a list format, and a vertical scroll bar whose thumb is
// the owner's (0 to 100), not the rows' count.
//
// The list does not move its highlight or its thumb on its own for navigation: arrow and page
// keys, the wheel and the scroll bar are reported as scroll actions, and the owner answers by
// reloading rows, setting the highlight and setting the thumb. A click on a row selects it at once
// and is reported as a new selection. A click on a column heading is only reported: the owner
// re-sorts and sets the heading's sort mark, which nothing else moves.
#include <QScrollBar>
#include <QString>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractItemModel;

namespace ordilan::qt {

struct ListColumnLayout {
  QString heading;
  int width = 0;  // pixels
  Qt::Alignment alignment = Qt::AlignLeft;
  Qt::Alignment heading_alignment = Qt::AlignLeft;
  bool right_border = false;
};

// The cell texts the list shows, row by row, read again on every Reload.
class ListCellSource {
 public:
  virtual ~ListCellSource() = default;
  virtual int RowCount() const = 0;
  virtual QString CellText(int row, int column) const = 0;  // row and column 0-based
  // Called before the rows are read again (drop anything cached).
  virtual void Refresh() {}
};

enum class ListScroll { kUp, kDown, kPageUp, kPageDown, kTop, kBottom };

struct ListAction {
  enum Kind {
    kNewSelection,  // `row` was selected with the mouse (`right_button` tells which button)
    kScroll,        // `scroll`
    kThumbDrag,     // the thumb was dragged to `thumb`
    kDoubleClick,   // on `row`
    kRightRelease,  // on `row` (0 outside the rows)
    kHeadingClick,  // on the heading of `column`
  };
  Kind kind = kNewSelection;
  int row = 0;  // 1-based, 0 none
  ListScroll scroll = ListScroll::kUp;
  int thumb = 0;
  bool right_button = false;
  int column = 0;  // 1-based
};

class ListControl : public QWidget {
  Q_OBJECT

 public:
  using ActionSink = std::function<void(const ListAction&)>;

  explicit ListControl(QWidget* parent = nullptr);
  ~ListControl() override;

  void SetColumns(std::vector<ListColumnLayout> columns);
  const std::vector<ListColumnLayout>& columns() const { return columns_; }
  // Not owned; must outlive the control or be replaced first. Null shows no rows.
  void SetCellSource(ListCellSource* source);
  void SetActionSink(ActionSink sink) { sink_ = std::move(sink); }

  // Reads the rows again from the source; keeps the highlight's row number when it still exists.
  void Reload();
  int RowCount() const;
  QString CellText(int row, int column) const;  // 1-based row and column, as shown

  int SelectedRow() const;  // 1-based, 0 none
  void SetSelectedRow(int row);
  // Where the highlighted row is on the screen (global pixels, the list's whole width); empty
  // when no row is highlighted or it is scrolled out of sight.
  QRect SelectedRowRect() const;

  int thumb() const { return thumb_; }
  void SetThumb(int thumb);
  // The heading of `column` (1-based; 0 none) shows an arrow for the rows' order.
  void SetSortMark(int column, bool descending);
  int sort_column() const { return sort_column_; }
  bool sort_descending() const { return sort_descending_; }

  void SetScrollBarShown(bool shown);
  bool scroll_bar_shown() const { return scroll_bar_shown_; }

  int RowHeight() const;
  // Whole rows the list shows at its present size.
  int VisibleRows() const;
  // The row under a point of the control, 1-based, 0 none.
  int RowAt(const QPoint& point) const;

  QTreeView* view() const { return view_; }
  QScrollBar* scroll_bar() const { return scroll_bar_; }

 private:
  class Model;
  class Delegate;

  void Report(const ListAction& action);
  void OnScrollBarAction(int action);
  void ShowSortMark();
  bool HandleKey(QKeyEvent* event);

  std::vector<ListColumnLayout> columns_;
  QTreeView* view_ = nullptr;
  QScrollBar* scroll_bar_ = nullptr;
  Model* model_ = nullptr;
  ActionSink sink_;
  int thumb_ = 0;
  bool scroll_bar_shown_ = true;
  int sort_column_ = 0;
  bool sort_descending_ = false;
};

}  // namespace ordilan::qt
