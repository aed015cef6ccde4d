#pragma once
// Where item i of a group with that many items and columns goes: filled down each column
// first, as many rows as the fullest column needs.
#include <QGridLayout>
#include <QPoint>

namespace GroupGrid {

inline int Rows(int count, int columns)
{
    if (count <= 0)
        return 0;
    columns = columns < 1 ? 1 : columns;
    return (count + columns - 1) / columns;
}

// x = column, y = row.
inline QPoint Cell(int index, int count, int columns)
{
    const int rows = Rows(count, columns);
    return rows == 0 ? QPoint() : QPoint(index / rows, index % rows);
}

// A fresh grid for the group's items, replacing the one it had.
inline QGridLayout *NewGrid(QWidget *group, QGridLayout *old)
{
    delete old;
    auto *grid = new QGridLayout(group);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    return grid;
}

// Columns share the width and rows the height evenly, as the form designer placed them.
inline void Spread(QGridLayout *grid, int count, int columns)
{
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    for (int r = 0; r < Rows(count, columns); ++r)
        grid->setRowStretch(r, 1);
}

} // namespace GroupGrid
