/*
 * Stores the grid's cells and serves them to Qt views. Each row is one string with the end offset
 * of each cell stored so far, plus a list of pictures made on first use. With a fixed row, stored
 * row 0 goes out through headerData and view row n is stored row n + 1. Outside a batch, changes
 * are announced with insert, remove or data signals, or with a model reset when the header row
 * comes, goes or is replaced. In a batch the first change opens one reset, further changes stay
 * silent, and EndBatch closes it.
 */
#include "shell/GridModel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace telva {

namespace {

// The rows of a block: separated by CR (CR LF counts as one); a trailing separator ends the
// last row rather than starting an empty one.
template <typename Visit>
void ForEachBlockLine(QStringView block, Visit visit)
{
    qsizetype start = 0;
    const qsizetype size = block.size();
    while (true) {
        qsizetype end = start;
        while (end < size && block[end] != u'\r')
            ++end;
        // An empty block still visits one empty line, so writing it empties the first cell of the
        // range. A visit that returns false stops the walk.
        if (!visit(block.sliced(start, end - start)))
            return;
        if (end >= size)
            return;
        start = end + 1;
        if (start < size && block[start] == u'\n')
            ++start;
        if (start >= size)
            return;
    }
}

// Sort keys are kept by value and side by side, and the texts in one case-folded buffer, so
// that the comparisons of a large sort stay in the cache.
struct NumericKey {
    double number;
    quint32 position;
};

struct GenericKey {
    double number;
    quint32 offset; // of the folded text in the shared buffer
    quint32 length;
    quint32 position;
    bool isNumber;
};

class GenericLess {
public:
    explicit GenericLess(const std::u16string& texts)
        : texts_(texts)
    {
    }

    bool operator()(const GenericKey& a, const GenericKey& b) const
    {
        if (a.isNumber != b.isNumber)
            return a.isNumber; // every number before every text
        if (a.isNumber)
            return a.number < b.number;
        return Text(a).compare(Text(b)) < 0;
    }

private:
    [[nodiscard]] std::u16string_view Text(const GenericKey& key) const
    {
        return std::u16string_view(texts_).substr(key.offset, key.length);
    }

    const std::u16string& texts_;
};

// Plain ASCII is lowered unit by unit without a temporary string; one character from 0x80 up sends
// the whole text through Qt's case folding, which gives the same result for the ASCII part.
// Folding can change the length, so Sort measures it from the buffer.
void AppendFolded(std::u16string& texts, QStringView text)
{
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        const QString folded = text.toString().toCaseFolded();
        texts.append(reinterpret_cast<const char16_t*>(folded.utf16()), static_cast<size_t>(folded.size()));
        return;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        texts.push_back(u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u);
    }
}

} // namespace

// A cell runs from the previous cell's end to its own: with text abcd and ends 1, 1, 4 the cells
// are a, empty and bcd. A cell past the stored ends reads as empty. The view points into the row's
// text and does not survive a change to it.
QStringView GridModel::Row::Cell(int col) const
{
    if (col >= ends.size())
        return {};
    const quint32 start = col == 0 ? 0 : ends[col - 1];
    return QStringView(text).sliced(start, ends[col] - start);
}

void GridModel::Row::SetCell(int col, QStringView value)
{
    if (col >= ends.size()) {
        if (value.isEmpty())
            return;
        const auto end = static_cast<quint32>(text.size());
        // Skipped cells get the current end and thus read as empty: a single end 3 and a write of
        // xy to column 2 give 3, 3, 5.
        while (ends.size() < col)
            ends.append(end);
        text.append(value);
        ends.append(static_cast<quint32>(text.size()));
        return;
    }
    const quint32 start = col == 0 ? 0 : ends[col - 1];
    const quint32 oldLength = ends[col] - start;
    text.replace(start, oldLength, value.data(), value.size());
    // Signed, as a shorter value gives a negative shift: with ends 2, 5 and one character written
    // to column 0, delta is -1 and the ends become 1, 4.
    const auto delta = static_cast<qint64>(value.size()) - static_cast<qint64>(oldLength);
    for (qsizetype k = col; k < ends.size(); ++k)
        ends[k] = static_cast<quint32>(static_cast<qint64>(ends[k]) + delta);
}

void GridModel::Row::Truncate(int cols)
{
    if (ends.size() > cols) {
        text.truncate(cols == 0 ? 0 : ends[cols - 1]);
        ends.resize(cols);
    }
    if (pictures) {
        std::erase_if(*pictures, [cols](const CellPicture& p) { return p.col >= cols; });
        if (pictures->empty())
            pictures.reset();
    }
}

const GridModel::CellPicture* GridModel::Row::FindPicture(int col) const
{
    if (!pictures)
        return nullptr;
    for (const CellPicture& p : *pictures) {
        if (p.col == col)
            return &p;
    }
    return nullptr;
}

GridModel::CellPicture& GridModel::Row::PictureSlot(int col)
{
    if (!pictures)
        pictures = std::make_unique<std::vector<CellPicture>>();
    for (CellPicture& p : *pictures) {
        if (p.col == col)
            return p;
    }
    CellPicture& slot = pictures->emplace_back();
    slot.col = col;
    return slot;
}

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent)
    , alignments_(1, Qt::AlignLeft | Qt::AlignVCenter)
{
}

GridModel::~GridModel() = default;

bool GridModel::Valid(int row, int col) const
{
    return row >= 0 && row < Rows() && col >= 0 && col < cols_;
}

// Opens the reset once, however many changes call it, since beginResetModel must be paired with
// one endResetModel. It has to run before the data is touched.
void GridModel::StartReset()
{
    if (!resetOpen_) {
        beginResetModel();
        resetOpen_ = true;
    }
}

// Does nothing inside a batch, so the setters can call it without asking; resetOpen_ is cleared
// first because views call back into the model while endResetModel runs.
void GridModel::FinishReset()
{
    if (resetOpen_ && !batching_) {
        resetOpen_ = false;
        endResetModel();
    }
}

// No reset is opened yet, so a batch without changes leaves the views untouched.
void GridModel::BeginBatch()
{
    batching_ = true;
}

void GridModel::EndBatch()
{
    batching_ = false;
    FinishReset();
}

void GridModel::SetRows(int rows)
{
    rows = std::max(rows, 0);
    const int old = Rows();
    if (rows == old)
        return;
    // Changes that make or remove the header row go through a reset; so does a batch.
    const bool headerChanges = fixedRows_ == 1 && (old == 0 || rows == 0);
    if (batching_ || headerChanges) {
        StartReset();
        rows_.resize(static_cast<size_t>(rows));
        FinishReset();
        return;
    }
    if (rows > old) {
        // Views count without the fixed row: going from 3 to 5 rows with a header announces view
        // rows 2 to 3.
        beginInsertRows({}, old - fixedRows_, rows - 1 - fixedRows_);
        rows_.resize(static_cast<size_t>(rows));
        endInsertRows();
    } else {
        beginRemoveRows({}, rows - fixedRows_, old - 1 - fixedRows_);
        rows_.resize(static_cast<size_t>(rows));
        endRemoveRows();
    }
}

void GridModel::SetCols(int cols)
{
    cols = std::max(cols, 0);
    const int old = cols_;
    if (cols == old)
        return;
    // Runs between the begin and end calls. Truncate drops the texts and pictures of removed
    // columns, so columns added again later come up empty.
    const auto apply = [this, cols] {
        cols_ = cols;
        alignments_.resize(static_cast<size_t>(cols), Qt::AlignLeft | Qt::AlignVCenter);
        for (Row& row : rows_)
            row.Truncate(cols);
    };
    if (batching_) {
        StartReset();
        apply();
        return;
    }
    if (cols > old) {
        beginInsertColumns({}, old, cols - 1);
        apply();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, cols, old - 1);
        apply();
        endRemoveColumns();
    }
}

void GridModel::SetFixedRows(int fixedRows)
{
    fixedRows = std::clamp(fixedRows, 0, 1);
    if (fixedRows == fixedRows_)
        return;
    StartReset();
    fixedRows_ = fixedRows;
    FinishReset();
}

QString GridModel::Text(int row, int col) const
{
    if (!Valid(row, col))
        return {};
    return rows_[static_cast<size_t>(row)].Cell(col).toString();
}

// Header cells have no model index and are announced by headerDataChanged. While a reset is open
// nothing is sent, as the views reread the whole model at its end.
void GridModel::CellChanged(int row, int col)
{
    if (resetOpen_)
        return;
    if (row < fixedRows_) {
        Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex at = index(row - fixedRows_, col);
    Q_EMIT dataChanged(at, at);
}

// first and last are stored rows, both included: 0 to 3 with a header announces the header and
// view rows 0 to 2.
void GridModel::RowsChanged(int first, int last)
{
    if (resetOpen_ || first > last || cols_ == 0)
        return;
    if (first < fixedRows_) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        first = fixedRows_;
    }
    if (first <= last)
        Q_EMIT dataChanged(index(first - fixedRows_, 0), index(last - fixedRows_, cols_ - 1));
}

void GridModel::SetText(int row, int col, const QString& text)
{
    if (!Valid(row, col))
        return;
    if (batching_)
        StartReset();
    rows_[static_cast<size_t>(row)].SetCell(col, text);
    CellChanged(row, col);
}

void GridModel::InsertRow(int at, QStringView cells)
{
    at = std::clamp(at, 0, Rows());
    Row row;
    WriteCells(row, 0, cols_ - 1, cells);
    // A row put at 0 becomes the header and turns the old header into a data row; the view row
    // would come out as -1, so this takes a reset.
    const bool headerChanges = fixedRows_ == 1 && at == 0;
    if (batching_ || headerChanges) {
        StartReset();
        rows_.insert(rows_.begin() + at, std::move(row));
        FinishReset();
        return;
    }
    beginInsertRows({}, at - fixedRows_, at - fixedRows_);
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
}

bool GridModel::RemoveRow(int row)
{
    if (row < 0 || row >= Rows())
        return false;
    const bool headerChanges = fixedRows_ == 1 && row == 0;
    if (batching_ || headerChanges) {
        StartReset();
        rows_.erase(rows_.begin() + row);
        FinishReset();
        return true;
    }
    beginRemoveRows({}, row - fixedRows_, row - fixedRows_);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

void GridModel::ClearCells()
{
    if (batching_)
        StartReset();
    for (Row& row : rows_) {
        row.text.clear();
        row.ends.clear();
        row.pictures.reset();
    }
    RowsChanged(0, Rows() - 1);
}

// Clamps the range to the grid, so a range wholly outside gives an empty string. Separators stand
// only between rows and cells: rows a, b and c, d give a TAB b CR c TAB d.
QString GridModel::Block(int top, int left, int bottom, int right) const
{
    QString block;
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, Rows() - 1);
    right = std::min(right, cols_ - 1);
    for (int r = top; r <= bottom; ++r) {
        if (r > top)
            block.append(u'\r');
        for (int c = left; c <= right; ++c) {
            if (c > left)
                block.append(u'\t');
            block.append(rows_[static_cast<size_t>(r)].Cell(c));
        }
    }
    return block;
}

// A line with fewer fields than columns leaves the rest untouched: x TAB y written to columns 2 to
// 4 sets 2 and 3. Fields past right are dropped. An empty line still has one field and empties
// column left.
void GridModel::WriteCells(Row& row, int left, int right, QStringView line)
{
    row.text.reserve(row.text.size() + line.size());
    int col = left;
    qsizetype start = 0;
    while (col <= right) {
        qsizetype end = line.indexOf(u'\t', start);
        const bool last = end < 0;
        if (last)
            end = line.size();
        row.SetCell(col, line.sliced(start, end - start));
        if (last)
            break;
        start = end + 1;
        ++col;
    }
}

void GridModel::WriteBlock(int top, int left, int bottom, int right, QStringView block)
{
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, Rows() - 1);
    right = std::min(right, cols_ - 1);
    if (top > bottom || left > right)
        return;
    if (batching_)
        StartReset();
    int row = top;
    ForEachBlockLine(block, [&](QStringView line) {
        WriteCells(rows_[static_cast<size_t>(row)], left, right, line);
        // Stops the walk once row has passed bottom, so rows_ is not indexed beyond the range;
        // either way row ends one past the last row written, hence row - 1 below.
        return ++row <= bottom;
    });
    RowsChanged(top, row - 1);
}

QPixmap GridModel::Picture(int row, int col) const
{
    if (!Valid(row, col))
        return {};
    const CellPicture* p = rows_[static_cast<size_t>(row)].FindPicture(col);
    return p != nullptr ? p->picture : QPixmap();
}

void GridModel::SetPicture(int row, int col, const QPixmap& picture)
{
    if (!Valid(row, col))
        return;
    if (batching_)
        StartReset();
    Row& target = rows_[static_cast<size_t>(row)];
    if (picture.isNull()) {
        // Empties an existing entry rather than removing it, so the alignment set for the cell is
        // kept for the next picture; without an entry none is made.
        if (target.FindPicture(col) != nullptr)
            target.PictureSlot(col).picture = QPixmap();
    } else {
        target.PictureSlot(col).picture = picture;
    }
    CellChanged(row, col);
}

Qt::Alignment GridModel::PictureAlignment(int row, int col) const
{
    if (!Valid(row, col))
        return Qt::AlignLeft | Qt::AlignVCenter;
    const CellPicture* p = rows_[static_cast<size_t>(row)].FindPicture(col);
    return p != nullptr ? p->alignment : (Qt::AlignLeft | Qt::AlignVCenter);
}

void GridModel::SetPictureAlignment(int row, int col, Qt::Alignment alignment)
{
    if (!Valid(row, col))
        return;
    if (batching_)
        StartReset();
    // Makes an entry even without a picture, so the alignment can be set first; CellData treats an
    // entry with a null picture as no picture.
    rows_[static_cast<size_t>(row)].PictureSlot(col).alignment = alignment;
    CellChanged(row, col);
}

Qt::Alignment GridModel::ColAlignment(int col) const
{
    if (col < 0 || col >= cols_)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return alignments_[static_cast<size_t>(col)];
}

void GridModel::SetColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols_)
        return;
    if ((alignment & Qt::AlignVertical_Mask) == 0)
        alignment |= Qt::AlignVCenter;
    if (batching_)
        StartReset();
    alignments_[static_cast<size_t>(col)] = alignment;
    if (!resetOpen_ && Rows() > 0) {
        if (fixedRows_ == 1)
            Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, col), index(rowCount() - 1, col), {Qt::TextAlignmentRole});
    }
}

void GridModel::SetToolTip(const QString& text)
{
    toolTip_ = text;
}

// Sorts small keys with their old positions, then moves the rows once. Rows are gathered by
// position: keys 30, 10, 20 sorted upwards give positions 1, 2, 0. Fixed rows are never included,
// and fewer than two rows or a column out of range end the call.
void GridModel::Sort(int first, int last, int col, GridSortOrder order)
{
    first = std::max(first, fixedRows_);
    last = std::min(last, Rows() - 1);
    if (first >= last || col < 0 || col >= cols_)
        return;
    const size_t count = static_cast<size_t>(last) - static_cast<size_t>(first) + 1;
    const auto cell = [&](size_t i) { return rows_[static_cast<size_t>(first) + i].Cell(col); };
    std::vector<quint32> positions(count);

    if (order == GridSortOrder::NumericAscending || order == GridSortOrder::NumericDescending) {
        std::vector<NumericKey> keys(count);
        for (size_t i = 0; i < count; ++i)
            keys[i] = {ParseLeadingNumber(cell(i)).value, static_cast<quint32>(i)};
        if (order == GridSortOrder::NumericAscending)
            std::stable_sort(keys.begin(), keys.end(), [](const NumericKey& a, const NumericKey& b) {
                return a.number < b.number;
            });
        else
            std::stable_sort(keys.begin(), keys.end(), [](const NumericKey& a, const NumericKey& b) {
                // Swapping the operands, instead of negating the result, keeps equal keys in their
                // old order under stable_sort.
                return b.number < a.number;
            });
        for (size_t i = 0; i < count; ++i)
            positions[i] = keys[i].position;
    } else {
        std::u16string texts;
        std::vector<GenericKey> keys(count);
        for (size_t i = 0; i < count; ++i) {
            const QStringView text = cell(i);
            const LeadingNumber number = ParseLeadingNumber(text);
            GenericKey& key = keys[i];
            key.position = static_cast<quint32>(i);
            // 12 is a number, but 12 abc is text although it starts with one.
            key.isNumber = number.found && number.whole;
            key.number = key.isNumber ? number.value : 0.0;
            key.offset = static_cast<quint32>(texts.size());
            if (!key.isNumber)
                AppendFolded(texts, text);
            key.length = static_cast<quint32>(texts.size()) - key.offset;
        }
        const GenericLess less(texts);
        if (order == GridSortOrder::GenericAscending)
            std::stable_sort(keys.begin(), keys.end(), less);
        else
            std::stable_sort(keys.begin(), keys.end(),
                             [&less](const GenericKey& a, const GenericKey& b) { return less(b, a); });
        for (size_t i = 0; i < count; ++i)
            positions[i] = keys[i].position;
    }

    // Rows move in the storage; the view's persistent indexes stay at their row numbers, as the
    // grid's current row does.
    const bool signal = !resetOpen_ && !batching_;
    if (batching_)
        StartReset();
    if (signal)
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(count);
    // Each position occurs once, so no row is moved from twice. The rows go through a second
    // vector because their targets may still hold rows not yet moved.
    for (const quint32 p : positions)
        sorted.push_back(std::move(rows_[static_cast<size_t>(first) + p]));
    std::move(sorted.begin(), sorted.end(), rows_.begin() + first);
    if (signal)
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // A fixed row in a grid with no rows would give -1.
    return std::max(Rows() - fixedRows_, 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

// Takes a stored row, so data() and headerData() share it. An entry whose picture is null answers
// both picture roles with an invalid variant, which the cell delegate takes as nothing to draw.
QVariant GridModel::CellData(int row, int col, int role) const
{
    if (!Valid(row, col))
        return {};
    const Row& r = rows_[static_cast<size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
        return r.Cell(col).toString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignments_[static_cast<size_t>(col)]);
    case Qt::ToolTipRole:
        return toolTip_.isEmpty() ? QVariant() : QVariant(toolTip_);
    case PictureRole:
    case PictureAlignmentRole: {
        const CellPicture* p = r.FindPicture(col);
        if (p == nullptr || p->picture.isNull())
            return {};
        if (role == PictureRole)
            return p->picture;
        return QVariant::fromValue(p->alignment);
    }
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    return CellData(index.row() + fixedRows_, index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || fixedRows_ == 0)
        return {};
    // A header is not drawn by the cell delegate, so its picture is offered under the role that
    // Qt's header view draws itself.
    if (role == Qt::DecorationRole)
        return CellData(0, section, PictureRole);
    return CellData(0, section, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace telva
