/*
 * Shows a compact image list to Qt's views as table rows without moving any record: byName_,
 * ordered_ and rows_ hold indexes into list_. SetList sorts byName_ once per list, Order derives
 * ordered_ from it for the chosen column, and the images that pass Shows become rows_. A new list
 * resets the model, while sort and SetFilter go through Rebuild, which carries persistent indexes
 * over to the new rows. Cell texts are made in data when a view asks for them.
 */
#include "u_tocmodel.h"

#include "u_commands.h"
#include "u_visibleoutput.h"

#include <QLatin1StringView>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// A field filled to its last byte has no closing zero, so the length is bounded by the field's
// size. The view points into the record and holds only while the list is unchanged.
QLatin1StringView Latin1(const char *field, size_t size)
{
    return QLatin1StringView(field, qsizetype(strnlen(field, size)));
}

// Orders images by one column, ascending; ties are left to a stable sort.
struct TColumnLess {
    const TTocList &list;
    int column;

    bool operator()(int a, int b) const
    {
        const TTocEntry &x = list.At(a);
        const TTocEntry &y = list.At(b);
        switch (column) {
        case TTocModel::StartupColumn:
            return std::strncmp(x.StartupId, y.StartupId, sizeof x.StartupId) < 0;
        case TTocModel::TypeColumn:
            return std::strncmp(x.MediaType, y.MediaType, sizeof x.MediaType) < 0;
        case TTocModel::SizeColumn:
            return x.SizeKb < y.SizeKb;
        default: {
            // A mode column: the images without the mark first, as an empty text sorts.
            const unsigned bit = 1u << (column - TTocModel::FirstModeColumn);
            // Both sides are either 0 or bit. For column 6 the bit is 4: Modes 3 gives 0 and Modes
            // 5 gives 4, so the image with Modes 3 comes first.
            return (x.Modes & bit) < (y.Modes & bit);
        }
        }
    }
};

} // namespace

TTocModel::TTocModel(QObject *parent) : QAbstractTableModel(parent), locale_(QLocale::system())
{
}

void TTocModel::SetList(TTocList list)
{
    // A reset drops persistent indexes, as the old image numbers mean nothing in the new list.
    // Rebuild would look them up through the old rows_, so the rows are filled here directly.
    beginResetModel();
    list_ = std::move(list);
    locale_ = QLocale::system();
    byName_.resize(size_t(list_.Count()));
    std::iota(byName_.begin(), byName_.end(), 0);
    // The platform list's text sort: by the names' characters, case counting.
    std::stable_sort(byName_.begin(), byName_.end(),
                     [this](int a, int b) { return list_.NameLess(a, b); });
    Order();
    rows_.clear();
    for (const int image : ordered_) {
        if (Shows(image))
            rows_.push_back(image);
    }
    endResetModel();
}

void TTocModel::Clear()
{
    SetList(TTocList());
}

void TTocModel::Order()
{
    if (sortColumn_ == NameColumn) {
        ordered_ = byName_;
        if (sortOrder_ == Qt::DescendingOrder)
            std::reverse(ordered_.begin(), ordered_.end());
        return;
    }
    // Sorted from the order by name, so equal values keep their names' order either way.
    ordered_ = byName_;
    const TColumnLess less{list_, sortColumn_};
    // Descending swaps the arguments instead of reversing the result, which would reverse ties
    // too. With sizes A 5, B 7, C 5, ascending gives A C B and descending B A C.
    if (sortOrder_ == Qt::AscendingOrder)
        std::stable_sort(ordered_.begin(), ordered_.end(), less);
    else
        std::stable_sort(ordered_.begin(), ordered_.end(),
                         [&less](int a, int b) { return less(b, a); });
}

bool TTocModel::Shows(int image) const
{
    if (filter_.isEmpty())
        return true;
    if (list_.NameContains(image, filter_))
        return true;
    const TTocEntry &entry = list_.At(image);
    return Latin1(entry.StartupId, sizeof entry.StartupId).contains(filter_, Qt::CaseInsensitive);
}

// The candidates must stand in display order and include every image the filter lets through.
void TTocModel::Rebuild(const std::vector<int> &candidates)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> rows;
    rows.reserve(candidates.size());
    for (const int image : candidates) {
        if (Shows(image))
            rows.push_back(image);
    }
    // Asked for only after the signal above, because selections store their persistent indexes in
    // answer to it.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        // Maps an image to its new row, -1 when hidden: rows 4, 1, 3 give rowOf[4] = 0, rowOf[1] =
        // 1 and rowOf[3] = 2.
        std::vector<int> rowOf(size_t(list_.Count()), -1);
        for (size_t row = 0; row < rows.size(); ++row)
            rowOf[size_t(rows[row])] = int(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before) {
            // This needs the old rows_ to learn which image the index stood on, so rows_ is
            // replaced only after the loop.
            const int row = rowOf[size_t(rows_[size_t(index.row())])];
            after << (row < 0 ? QModelIndex() : createIndex(row, index.column()));
        }
        changePersistentIndexList(before, after);
    }
    rows_ = std::move(rows);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTocModel::SetFilter(const QString &text)
{
    if (text == filter_)
        return;
    // A longer text shows no image the shorter one hid: only the rows shown are looked at.
    const bool narrower = !filter_.isEmpty() && text.contains(filter_, Qt::CaseInsensitive);
    // Set before Rebuild, which reads it through Shows.
    filter_ = text;
    if (narrower) {
        const std::vector<int> shown = rows_;
        Rebuild(shown);
    } else {
        // Any other text may bring hidden images back, so the search starts from the whole list.
        Rebuild(ordered_);
    }
}

void TTocModel::sort(int column, Qt::SortOrder order)
{
    // Qt's views pass -1 for no sort column; the present order then stays.
    if (column < 0 || column >= ColumnCount)
        return;
    if (column == sortColumn_ && order == sortOrder_)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    Order();
    // Starts from ordered_, since rows_ still has the previous order.
    Rebuild(ordered_);
}

void TTocModel::SetCaptions(const QStringList &captions)
{
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TTocModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TTocModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTocModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (column == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // Only the first three mode columns, 4 to 6, are centred; the later ones keep the view's
        // default.
        if (column >= FirstModeColumn && column < FirstModeColumn + 3)
            return int(Qt::AlignCenter);
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    const int image = ImageAt(index.row());
    switch (column) {
    case NameColumn: return list_.Name(image);
    case StartupColumn: return list_.StartupId(image);
    case TypeColumn: return list_.MediaType(image);
    case SizeColumn: return list_.SizeText(image, locale_);
    default:
        return list_.HasMode(image, column - FirstModeColumn + 1) ? QStringLiteral("X") : QString();
    }
}

QVariant TTocModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // With fewer captions than columns, the remaining headers are empty.
    if (role == Qt::DisplayRole)
        return section < captions_.size() ? captions_[section] : QString();
    // A first click on a header sorts upwards, whatever the style's habit.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role == Qt::TextAlignmentRole) {
        if (section == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section >= FirstModeColumn && section < FirstModeColumn + 3)
            return int(Qt::AlignCenter);
    }
    return {};
}

TCountTexts LanguageCountTexts()
{
    TCountTexts texts;
    texts.Images = CommonMessage(QStringLiteral("S_IMAGES"), texts.Images);
    texts.OneImage = CommonMessage(QStringLiteral("S_ONEIMAGE"), texts.OneImage);
    texts.ImagesOf = CommonMessage(QStringLiteral("S_IMAGESOF"), texts.ImagesOf);
    return texts;
}

QString ImageCountText(const TTocModel &model, const TCountTexts &texts)
{
    const int total = model.ImageCount();
    // The filter is tested first, so a filtered disk with one image still gets the "of" form, even
    // when no image is hidden.
    if (!model.Filter().isEmpty())
        return FillPlaceholders(texts.ImagesOf,
                                {QString::number(model.rowCount()), QString::number(total)});
    if (total == 1)
        return texts.OneImage;
    return FillPlaceholders(texts.Images, {QString::number(total)});
}
