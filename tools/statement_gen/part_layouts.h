// How the portal lays out each part's grid: headings, header rows, column widths and the spans
// of the party cells over the transaction columns. Constant tables.
//
//   const PartLayout* part_layout(numeral)   the layout of part I..X, or null
//   const std::vector<PartLayout>& part_layouts()   all ten, in statement order
//   (the lettered parts A..H: lettered_layouts.h)
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace form26as::gen {

struct HeaderCell {
  HeaderCell(std::string t, std::string m = "", int cs = 1, int rs = 1)
      : text(std::move(t)), mark(std::move(m)), col_span(cs), row_span(rs) {}
  std::string text;
  std::string mark;  // small raised mark after a space
  int col_span = 1, row_span = 1;
};
using HeaderRow = std::vector<HeaderCell>;

enum class PartKind {
  block,   // party header, party row, transaction header, transactions; per party
  flat,    // one header row, then rows (Parts VII, C, D, E, H)
  nested,  // Parts X and G: year header, year row, TAN header, TAN rows; per year
};

struct PartLayout {
  std::string numeral;  // "I".."X", or the letter "A".."H" ("A1", "A2")
  std::string heading;  // as the portal prints it, spacing included
  PartKind kind = PartKind::block;
  std::vector<double> widths;           // relative column widths of the grid
  std::vector<HeaderRow> party_header;  // one row (flat: the table's header)
  std::vector<HeaderRow> txn_header;    // one row, or two for the challan parts V and IX
  std::string gross_label;              // empty: the part has no Gross Total row
  int gross_span = 0;                   // grid columns under the label
  std::string note{};                   // a line drawn below the table, even when it is empty
  bool sized_by_content = false;        // columns as wide as their longest texts, not `widths`
};

const std::vector<PartLayout>& part_layouts();
const PartLayout* part_layout(std::string_view numeral);

// Column spans of a party row (those of the party header row).
std::vector<int> party_spans(const PartLayout& layout);

}  // namespace form26as::gen
