// Column widths of tables inside paragraphs and cells.
#ifndef OVL_FORMATTING_TABLELAYOUT_H
#define OVL_FORMATTING_TABLELAYOUT_H

#include <cstdint>
#include <vector>

// Shrinks measured columns whose sum passes the available width: the
// narrowest columns keep their widths while together they take at most half
// of it; the excess is taken from the others in proportion to their widths,
// and the reductions add up to it exactly.
void shrink_table_columns(std::vector<int64_t>& columns, int64_t available);

#endif
