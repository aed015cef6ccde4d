#pragma once
// The image list's model: the compact table of contents shown in the described twelve
// columns, each row formatted only when it is drawn. The rows stand in the order of the
// image names until a column is sorted; a filter narrows them to the images whose name
// or startup ID holds a text.
#include <QAbstractTableModel>
#include <QLocale>
#include <QStringList>
#include <vector>

#include "u_toclist.h"

// The words of the image count, in the user's language.
struct TCountTexts {
    QString Images = QStringLiteral("%s images");
    QString OneImage = QStringLiteral("1 image");
    QString ImagesOf = QStringLiteral("%s of %s images");
};
TCountTexts LanguageCountTexts();

class TTocModel;
// How many images the disk holds, "37 images" ("1 image"); while a filter narrows the
// list, how many of them it shows: "12 of 37 images".
QString ImageCountText(const TTocModel &model, const TCountTexts &texts);

class TTocModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 12;
    enum Column { NameColumn = 0, StartupColumn, TypeColumn, SizeColumn, FirstModeColumn };

    explicit TTocModel(QObject *parent = nullptr);

    // Takes the list over; the rows then stand by name, the sorting and the filter as
    // they were.
    void SetList(TTocList list);
    void Clear();
    const TTocList &List() const { return list_; }
    // Images on the disk, shown or not.
    int ImageCount() const { return list_.Count(); }
    // The image a row shows.
    int ImageAt(int row) const { return rows_[size_t(row)]; }

    // Case-insensitive; an empty text shows every image.
    void SetFilter(const QString &text);
    QString Filter() const { return filter_; }
    void SetCaptions(const QStringList &captions);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    bool Shows(int image) const;
    // The rows for the current order and filter; persistent indexes (the selection, the
    // current row) follow their images, or go when their image is filtered out.
    void Rebuild(const std::vector<int> &candidates);
    void Order();

    TTocList list_;
    std::vector<int> byName_; // every image, in the order of the names
    std::vector<int> ordered_; // every image, in the order of the sorted column
    std::vector<int> rows_;   // the images shown, top to bottom
    int sortColumn_ = NameColumn;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString filter_;
    QStringList captions_;
    QLocale locale_;
};
