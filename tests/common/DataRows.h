#pragma once

// Qt Test data tables written one row a line: the columns' types and names once, then every row
// as its name and its values in braces. Call it from a _data() function.
//
//     DataRows::add<QString, int>({"text", "length"}, {
//         {"empty", "", 0},
//         {"two letters", "ab", 2},
//     });

#include <QtTest>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <tuple>

namespace DataRows {

// One row: the name QTest::newRow() gets, then a value for each column.
template <typename... Columns> using Row = std::tuple<const char*, Columns...>;

// Declares the columns (types in order, names in `names`) and adds the rows.
template <typename... Columns>
void add(const std::array<const char*, sizeof...(Columns)>& names,
         std::initializer_list<Row<Columns...>> rows)
{
    std::size_t column = 0;
    (QTest::addColumn<Columns>(names[column++]), ...);
    for (const Row<Columns...>& row : rows)
        std::apply([](const char* name,
                      const Columns&... values) { (QTest::newRow(name) << ... << values); },
                   row);
}

} // namespace DataRows
