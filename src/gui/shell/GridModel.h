#pragma once

#include "shell/GenericOrder.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <vector>

namespace telva {

// The four orders of Grid::Sort.
enum class GridSortOrder {
    GenericAscending,  // a text that is wholly a number compares as a number, any other as text
    GenericDescending,
    NumericAscending,  // the number at the start of the text, 0 when there is none
    NumericDescending,
};


// The texts and pictures of a Grid. Rows and columns are addressed as the grid numbers them:
// with one fixed row, grid row 0 is the header (Qt's horizontal header data) and grid row r is
// the model's row r - 1. Each row keeps its cells in one string with their end offsets, so a
// list of a hundred thousand files costs one allocation per row rather than one per cell.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        PictureRole = Qt::UserRole + 1,
        PictureAlignmentRole,
    };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    [[nodiscard]] int Rows() const { return static_cast<int>(rows_.size()); }
    void SetRows(int rows);
    [[nodiscard]] int Cols() const { return cols_; }
    void SetCols(int cols);
    [[nodiscard]] int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int fixedRows);

    [[nodiscard]] QString Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    // Inserts a row at `at` (Rows() appends) filled from tab-separated cells.
    void InsertRow(int at, QStringView cells);
    bool RemoveRow(int row);
    // Empties every cell and removes every picture; the shape stays.
    void ClearCells();

    // Block text of the range: rows separated by carriage returns, cells by tabs.
    [[nodiscard]] QString Block(int top, int left, int bottom, int right) const;
    void WriteBlock(int top, int left, int bottom, int right, QStringView block);

    [[nodiscard]] QPixmap Picture(int row, int col) const;
    void SetPicture(int row, int col, const QPixmap& picture);
    [[nodiscard]] Qt::Alignment PictureAlignment(int row, int col) const;
    void SetPictureAlignment(int row, int col, Qt::Alignment alignment);

    [[nodiscard]] Qt::Alignment ColAlignment(int col) const;
    void SetColAlignment(int col, Qt::Alignment alignment);
    void SetToolTip(const QString& text);

    // Stable sort of rows first..last (grid numbering) by one column.
    void Sort(int first, int last, int col, GridSortOrder order);

    // While a batch is open every change goes into one model reset, sent when it ends.
    void BeginBatch();
    void EndBatch();
    [[nodiscard]] bool Batching() const { return batching_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct CellPicture {
        int col = 0;
        QPixmap picture;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    struct Row {
        QString text;                        // the cells' texts one after another
        QVarLengthArray<quint32, 6> ends;    // end offset of each stored cell; later cells are empty
        std::unique_ptr<std::vector<CellPicture>> pictures; // rare, so kept out of line

        [[nodiscard]] QStringView Cell(int col) const;
        void SetCell(int col, QStringView value);
        void Truncate(int cols);
        [[nodiscard]] const CellPicture* FindPicture(int col) const;
        CellPicture& PictureSlot(int col);
    };

    [[nodiscard]] bool Valid(int row, int col) const;
    [[nodiscard]] QVariant CellData(int row, int col, int role) const;
    void CellChanged(int row, int col);
    void RowsChanged(int first, int last);
    void StartReset();
    void FinishReset();
    void WriteCells(Row& row, int left, int right, QStringView line);

    std::vector<Row> rows_;
    int cols_ = 1;
    int fixedRows_ = 0;
    std::vector<Qt::Alignment> alignments_;
    QString toolTip_;
    bool batching_ = false;
    bool resetOpen_ = false;
};

} // namespace telva
