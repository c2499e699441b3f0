// SPDX-License-Identifier: MIT
#include "forms/peer.h"
#include "forms/qt/qt.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>

// Draws the cells and only the grid lines the options ask for; the grid never scrolls.
class GridWidget : public QWidget {
public:
    explicit GridWidget(TControl& grid); // kept as a TControl while it is made

    // The cast is unchecked, so the control must be a TStringGrid, and nothing may call this until
    // that object is fully constructed.
    const TStringGrid& Grid() const { return static_cast<const TStringGrid&>(grid_); }

    // What the widget shows of the cell: a column wider than the grid has room for is cut off.
    QRect CellRect(int col, int row) const
    {
        // In a widget 100 wide, a column at x 80 and 50 wide comes back 20 wide; one wholly
        // outside comes back empty.
        const TStringGrid::Cell c = Grid().CellAt(col, row);
        return QRect(c.x, c.y, c.width, c.height).intersected(rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TStringGrid& g = Grid();
        QPainter painter(this);
        const QPalette pal = palette();
        painter.fillRect(rect(), pal.color(QPalette::Base));
        painter.setPen(pal.color(QPalette::WindowText));
        // An outline drawn with a one-pixel pen covers one pixel more than the size given: at
        // width 100 the right edge falls on x 99, the last one inside.
        painter.drawRect(0, 0, width() - 1, height() - 1);
        const QColor lineColor = pal.color(QPalette::Mid);
        g.ForEachCell([&](const TStringGrid::Cell& c) {
            const QRect cell(c.x, c.y, c.width, c.height);
            if (c.fixed)
                painter.fillRect(cell, pal.color(QPalette::Button));
            painter.setPen(pal.color(QPalette::Text));
            // A cell at x 10 and 64 wide has its text from x 12 in a width of 60; longer text is
            // cut off there, and a line break does not start a second line.
            painter.drawText(cell.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             forms::Text(c.text));
            // The pen is shared with the text, so it is set again for each cell. The lines lie
            // just past the cell's own pixels: at x 10 and width 64 the fill ends at x 73 and the
            // vertical line stands at 74.
            painter.setPen(lineColor);
            if (c.vertLine)
                painter.drawLine(c.x + c.width, c.y, c.x + c.width, c.y + c.height);
            if (c.horzLine)
                painter.drawLine(c.x, c.y + c.height, c.x + c.width, c.y + c.height);
        });
    }

private:
    // Not owned: the grid must live as long as the widget may paint or be read.
    TControl& grid_;
};

// ---- What a screen reader reads of the grid ----

namespace {

class GridAccessible;

// A cell: its text; one outside the fixed rows and columns also its place in the table and
// the headers above it and before it.
class CellAccessible : public forms::SimpleAccessible, public QAccessibleTableCellInterface {
public:
    CellAccessible(GridAccessible* table, int col, int row) : table_(table), col_(col), row_(row) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    int Col() const { return col_; }
    int Row() const { return row_; }

private:
    bool Header() const;
    // A plain pointer back, not owned; it stays good because the table deletes its cells in its
    // destructor.
    GridAccessible* table_;
    int col_, row_; // in the grid, the fixed rows and columns counted
};

// The grid: a table whose children are its cells, row by row; its rows and columns are those
// outside the fixed ones.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(GridWidget* widget) : QAccessibleWidget(widget, QAccessible::Table) {}
    // Qt's registry owns the registered cells, so they are deleted through it by id and not with
    // delete.
    ~GridAccessible() override
    {
        for (const auto& [place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    const GridWidget& Widget() const { return *static_cast<const GridWidget*>(widget()); }
    const TStringGrid& Grid() const { return Widget().Grid(); }

    // The cell's interface, made when first asked for and kept while the grid lives; null
    // outside the grid.
    QAccessibleInterface* Cell(int col, int row) const
    {
        if (col < 0 || row < 0 || col >= Grid().ColCount() || row >= Grid().RowCount())
            return nullptr;
        // Looking up a missing place inserts the id 0, which means not made yet. The bounds are
        // checked first, so no entry is added for a place outside the grid.
        QAccessible::Id& id = cells_[{row, col}];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new CellAccessible(const_cast<GridAccessible*>(this), col, row));
        return QAccessible::accessibleInterface(id);
    }

    // The cell's interface if a screen reader has had it.
    QAccessibleInterface* MadeCell(int col, int row) const
    {
        // Searched with find, since indexing the map would add an entry for a cell nobody has
        // asked for.
        const auto found = cells_.find({row, col});
        return found == cells_.end() ? nullptr : QAccessible::accessibleInterface(found->second);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the table part has its own address, and the
        // caller takes the untyped pointer for exactly that part.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Fixed rows and columns count here, unlike in rowCount and columnCount, so headers can be
    // reached as children too.
    int childCount() const override { return Grid().RowCount() * Grid().ColCount(); }

    QAccessibleInterface* child(int index) const override
    {
        // With 4 columns, index 6 is column 2 of row 1. Zero columns must be caught before the
        // division; an index past the end gives a row that Cell refuses.
        const int cols = Grid().ColCount();
        return index < 0 || cols == 0 ? nullptr : Cell(index % cols, index / cols);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The inverse of child: column 2 of row 1 in 4 columns gives 6. A cell kept from before
        // the grid shrank is no longer valid and gets -1, as do null and another table's cell.
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->parent() != this || !cell->isValid())
            return -1;
        return cell->Row() * Grid().ColCount() + cell->Col();
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Checked before the fixed ones are added: with one fixed column, -1 would otherwise
        // become 0 and return a header.
        if (row < 0 || column < 0)
            return nullptr;
        return Cell(column + Grid().FixedCols(), row + Grid().FixedRows());
    }
    // With 1 column and 2 fixed ones this is 0, not -1.
    int columnCount() const override { return std::max(0, Grid().ColCount() - Grid().FixedCols()); }
    int rowCount() const override { return std::max(0, Grid().RowCount() - Grid().FixedRows()); }
    // A column is described by its headers' text, a row by its own.
    QString columnDescription(int column) const override
    {
        // Two fixed rows holding "Size" and "KB" give "Size KB"; without fixed rows the
        // description is empty.
        QStringList headers;
        for (int row = 0; row < Grid().FixedRows() && row < Grid().RowCount(); ++row)
            headers << forms::Text(Grid().Cells(column + Grid().FixedCols(), row));
        return headers.join(' ');
    }
    QString rowDescription(int row) const override
    {
        QStringList headers;
        for (int col = 0; col < Grid().FixedCols() && col < Grid().ColCount(); ++col)
            headers << forms::Text(Grid().Cells(col, row + Grid().FixedRows()));
        return headers.join(' ');
    }

    // Nothing is ever selected.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Mutable because the const Cell fills it on demand.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_; // by row and column
};

bool CellAccessible::isValid() const
{
    // The table comes first, as the grid is reached through its widget. Upper bounds are enough:
    // Cell makes no cell with a negative place.
    return table_->isValid() && col_ < table_->Grid().ColCount() && row_ < table_->Grid().RowCount();
}

QWindow* CellAccessible::window() const { return table_->window(); }
QAccessibleInterface* CellAccessible::parent() const { return table_; }

bool CellAccessible::Header() const { return row_ < table_->Grid().FixedRows() || col_ < table_->Grid().FixedCols(); }

QString CellAccessible::text(QAccessible::Text t) const
{
    // Read from the grid at each call, so an interface kept by a screen reader gives the present
    // text.
    return t == QAccessible::Name && isValid() ? forms::Text(table_->Grid().Cells(col_, row_)) : QString();
}

QRect CellAccessible::rect() const
{
    if (!isValid())
        return {};
    // CellRect is in the widget's coordinates, while accessibility wants the screen's; only the
    // corner needs mapping.
    const QRect r = table_->Widget().CellRect(col_, row_);
    return QRect(table_->Widget().mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role CellAccessible::role() const
{
    // Rows are tested first, so a corner cell, fixed both ways, is a column header.
    if (row_ < table_->Grid().FixedRows())
        return QAccessible::ColumnHeader;
    return col_ < table_->Grid().FixedCols() ? QAccessible::RowHeader : QAccessible::Cell;
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = table_->state().invisible;
    return state;
}

void* CellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // A header has no place in the table proper: with one fixed row, row 0 would have the row
    // index -1. It therefore offers no table cell interface.
    return type == QAccessible::TableCellInterface && !Header() ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    // Cell makes any header not asked for before, so the same interface is returned each time.
    QList<QAccessibleInterface*> headers;
    for (int row = 0; row < table_->Grid().FixedRows(); ++row)
        headers << table_->Cell(col_, row);
    return headers;
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface*> headers;
    for (int col = 0; col < table_->Grid().FixedCols(); ++col)
        headers << table_->Cell(col, row_);
    return headers;
}

// Undoes the shift in cellAt: with one fixed column, grid column 3 is table column 2.
int CellAccessible::columnIndex() const { return col_ - table_->Grid().FixedCols(); }
int CellAccessible::rowIndex() const { return row_ - table_->Grid().FixedRows(); }
QAccessibleInterface* CellAccessible::table() const { return table_; }

QAccessibleInterface* GridAccessibleFactory(const QString&, QObject* object)
{
    // Null for any other object lets Qt go on to the other factories.
    auto* widget = dynamic_cast<GridWidget*>(object);
    return widget ? new GridAccessible(widget) : nullptr;
}

} // namespace

GridWidget::GridWidget(TControl& grid) : grid_(grid)
{
    // A static is initialised once, so the first grid installs the factory and later ones do not
    // install it again.
    static const bool readable = (QAccessible::installFactory(GridAccessibleFactory), true);
    (void)readable;
}

namespace forms {
QWidget* NewGrid(TControl& grid) { return new GridWidget(grid); }
}

// A cell a screen reader has read before may be kept by it: it hears of the new text.
void forms::peer::CellChanged(QWidget* grid, int col, int row)
{
    // Without this check the query below would build the grid's interface though nothing reads it.
    if (!QAccessible::isActive())
        return;
    auto* table = dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    // MadeCell rather than Cell: a cell never handed out has no reader to tell, and none is made
    // just for the event.
    if (QAccessibleInterface* cell = table ? table->MadeCell(col, row) : nullptr) {
        // The name is what changed, because text gives the cell's content as its name.
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
