/*
 * Turns one part's data and its layout into grid rows and hands them to a callback in print order,
 * so no grid is stored here. The layout decides the shape: the count of widths gives the columns,
 * party_spans the party cells, and the part's kind the order of headers and rows. Rows are checked
 * as they are built, so add may already have received rows when a ShapeError is thrown.
 */
#include "statement_gen/part_grid.h"

#include <string>

namespace form26as::gen {

namespace {

// Makes one cell per span and pads a short row with empty cells. Spans {1, 4, 1, 1, 1, 1} give six
// cells over nine columns.
GridRow value_row(const Row& values, const std::vector<int>& spans, const std::string& what) {
  if (values.size() > spans.size())
    throw ShapeError(what + " has " + std::to_string(values.size()) + " cells, the layout " +
                     std::to_string(spans.size()));
  GridRow row;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    GridCell c;
    c.text = i < values.size() ? values[i] : "";
    c.col_span = spans[i];
    row.cells.push_back(std::move(c));
  }
  return row;
}

}  // namespace

GridRow header_row(const HeaderRow& cells, Colour fill, Colour colour, bool bold) {
  GridRow row;
  for (const HeaderCell& h : cells) {
    GridCell c;
    c.text = h.text;
    c.mark = h.mark;
    c.col_span = h.col_span;
    c.row_span = h.row_span;
    c.fill = fill;
    c.colour = colour;
    c.bold = bold;
    row.cells.push_back(std::move(c));
  }
  return row;
}

bool part_grid_rows(const PartSection& p, const PartLayout& part_layout,
                    const std::function<void(GridRow)>& add) {
  const PartLayout* layout = &part_layout;
  const std::size_t ncols = layout->widths.size();
  const std::vector<int> pspans = party_spans(*layout);
  const std::vector<int> tspans(ncols, 1);
  const bool empty = p.parties.empty() && p.rows.empty() && p.generated_parties == 0;
  auto party_header = [&] {
    for (const HeaderRow& r : layout->party_header) add(header_row(r, DARK_BLUE, WHITE, false));
  };
  auto txn_header = [&] {
    for (const HeaderRow& r : layout->txn_header) add(header_row(r, LIGHT_BLUE, BLACK, false));
  };
  // The header is repeated for each party. In a nested part a year takes the party's place and its
  // TAN rows are the transactions.
  auto block = [&](const Party& party) {
    party_header();
    add(value_row(party.cells, pspans, "Part " + p.numeral + " party row"));
    txn_header();
    for (const Row& t : party.txns)
      add(value_row(t, tspans, "Part " + p.numeral + " transaction row"));
  };
  if (layout->kind == PartKind::flat) {
    party_header();
    for (const Row& r : p.rows) add(value_row(r, tspans, "Part " + p.numeral + " row"));
  } else if (empty && layout->kind == PartKind::block) {
    party_header();
    GridRow blank = value_row({}, pspans, "");
    blank.min_height = BLANK_ROW;
    add(std::move(blank));
    txn_header();
  } else if (empty) {
    party_header();
  } else {
    for (const Party& party : p.parties) block(party);
    // Generated parties follow the listed ones and are made one at a time, so a long part need not
    // be held in memory.
    for (int i = 0; i < p.generated_parties; ++i) block(p.make_party(i));
  }
  if (!layout->gross_label.empty()) {
    GridRow g;
    GridCell label;
    label.text = layout->gross_label;
    label.col_span = layout->gross_span;
    label.bold = true;
    label.align = Align::left;
    g.cells.push_back(std::move(label));
    // Part IV has 8 columns and a label over 6, which leaves 2 amounts. gross_span must not exceed
    // the column count, or this unsigned subtraction wraps.
    const std::size_t amounts = ncols - static_cast<std::size_t>(layout->gross_span);
    if (p.gross.size() > amounts)
      throw ShapeError("Part " + p.numeral + " gross row has too many amounts");
    for (std::size_t i = 0; i < amounts; ++i) {
      GridCell a;
      a.text = i < p.gross.size() ? p.gross[i] : "";
      g.cells.push_back(std::move(a));
    }
    add(std::move(g));
  }
  return empty;
}

}  // namespace form26as::gen
