#pragma once
// Where item i of a group with that many items and columns goes: filled down each column
// first, as many rows as the fullest column needs.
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

} // namespace GroupGrid
