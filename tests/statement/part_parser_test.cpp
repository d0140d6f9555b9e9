/*
 * Checks how the rows of one part become party and transaction records. Each row first loses its
 * absent cells and is then classed by its text; what a data row becomes depends on the headers
 * seen before it. Values are paired by position with the labels of the header in force, and a
 * transaction keeps a link to the party above it. The two parse helpers feed a fresh parser in row
 * order, so the order of rows matters and no state passes from one test to the next.
 */
#include "statement/part_parser.h"

#include <gtest/gtest.h>

#include "parse_part.h"

using namespace form26as;
using form26as::testing::parse_block_part;
using form26as::testing::parse_flat_part;
using form26as::testing::row_kind_name;

namespace {

// An absent cell is not the same as an empty one: compress drops the first and keeps the second.
const Cell NA = std::nullopt;

// The list holds Cells, so texts and NA can be mixed in one row.
RawRow row(std::initializer_list<Cell> cells) {
  return RawRow(cells);
}

// A record as (key, text-or-"<absent>") pairs, for compact comparisons.
std::vector<std::pair<std::string, std::string>> flat(const Record& r) {
  // Entries are listed in record order, so a comparison of the pairs checks their order too.
  // Absence is tested first because std::get would throw on a value that is not text.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [k, v] : r.entries)
    out.emplace_back(k, is_absent(v) ? "<absent>" : std::get<std::string>(v));
  return out;
}

using Flat = std::vector<std::pair<std::string, std::string>>;

// The text of a transaction's party context field (PARTY_CONTEXT_HEADERS order): "-" without a
// party or without the field, "<absent>" for an absent value.
std::string context_text(const Record& txn, std::size_t field) {
  // The party pointer is tested before it is dereferenced; transactions met before any party have
  // none.
  const Value* v = txn.party ? context_field(*txn.party, field) : nullptr;
  if (v == nullptr) return "-";
  return is_absent(*v) ? "<absent>" : std::get<std::string>(*v);
}

// The gap of two absent cells also appears in the party rows of the typical part, and header and
// row both shrink to four cells before pairing.
const RawRow PARTY_HDR =
    row({"Sr. No.", "Name of Deductor", NA, NA, "TAN of Deductor", "Total Amount Paid/ Credited"});
const RawRow TXN_HDR = row({"Sr. No.", "Section 1", "Transaction Date", "Amount Paid / Credited"});

}  // namespace

TEST(Compress, DropsAbsentKeepsEmpty) {
  EXPECT_EQ(compress(row({NA, "a", "", NA, "b"})), (CompressedRow{"a", "", "b"}));
  // A row of absent cells becomes an empty row, which is classed as blank, whereas a row holding
  // one empty text is classed as other.
  EXPECT_TRUE(compress(row({NA, NA})).empty());
}

TEST(Classify, Table) {
  struct Case {
    CompressedRow row;
    RowKind kind;
  };
  // The cases fix the order of the rules: gross comes before a mention of "Name of", and that
  // mention before both the transaction header and data. The mention is found across neighbouring
  // cells too, so "Company Name" next to "of Deductor" counts. Case matters: "NAME OF DEDUCTOR" is
  // no such mention, and the row falls to the "Sr. No." rule.
  const Case cases[] = {
      {{}, RowKind::blank},
      {{"Gross Total Across Deductor(s)", "Name of"}, RowKind::gross},
      {{"Sr. No.", "Name of Deductor"}, RowKind::party_header},
      {{"1", "Name Of Deductee"}, RowKind::party_header},        // a data row mentioning it
      {{"Company Name", "of Deductor"}, RowKind::party_header},  // across neighbours
      {{"Sr. No.", "Section 1"}, RowKind::txn_header},
      {{"Sr.No.", "Section 1"}, RowKind::other},
      {{"Sr. No.", "NAME OF DEDUCTOR"}, RowKind::txn_header},
      {{"1,000", "x"}, RowKind::data},
      {{"-1"}, RowKind::data},
      {{"1."}, RowKind::other},
      {{"1a"}, RowKind::other},
      {{""}, RowKind::other},
      {{"", ""}, RowKind::other},
      {{"No Transactions Present"}, RowKind::other},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& s : c.row) shown += "[" + s + "]";
    // The names are compared instead of the enum values, so a failure prints readable kinds.
    EXPECT_EQ(row_kind_name(classify(c.row)), row_kind_name(c.kind)) << shown;
  }
}

TEST(PairRow, ShorterSideDecidesAndRepeatsKeepFirstPosition) {
  EXPECT_EQ(flat(pair_row({"a", "b", "c", "d"}, {"1", "2", "3"})),
            (Flat{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  // The fifth value has no label to go with and is dropped.
  EXPECT_EQ(flat(pair_row({"a", "b", "c", "d"}, {"1", "2", "3", "4", "5"})).size(), 4u);
  // A label that comes twice keeps its first place but takes the last value: "x" stays second and
  // holds "4", not "2".
  EXPECT_EQ(flat(pair_row({"a", "x", "c", "x"}, {"1", "2", "3", "4"})),
            (Flat{{"a", "1"}, {"x", "4"}, {"c", "3"}}));
}

TEST(BlockParser, EmptyInput) {
  auto r = parse_block_part({});
  EXPECT_TRUE(r.parties.empty());
  EXPECT_TRUE(r.transactions.empty());
  EXPECT_TRUE(parse_flat_part({}).empty());
}

TEST(BlockParser, TypicalPartWithTwoParties) {
  const std::vector<RawRow> rows = {
      PARTY_HDR,
      row({"1", "ICICI BANK LIMITED", NA, NA, "MUMI10105E", "24300.00"}),
      TXN_HDR,
      row({"1", "194A", "31-Mar-2025", "24300.00"}),
      PARTY_HDR,
      row({"2", "ACME LTD", NA, NA, "DELA12345B", "100.00"}),
      TXN_HDR,
      row({"1", "194C", "01-Apr-2024", "60.00"}),
      row({"2", "194C", "02-Apr-2024", "40.00"}),
  };
  auto r = parse_block_part(rows);
  ASSERT_EQ(r.parties.size(), 2u);
  EXPECT_EQ(flat(r.parties[0]), (Flat{{"Sr. No.", "1"},
                                      {"Name of Deductor", "ICICI BANK LIMITED"},
                                      {"TAN of Deductor", "MUMI10105E"},
                                      {"Total Amount Paid/ Credited", "24300.00"}}));
  ASSERT_EQ(r.transactions.size(), 3u);
  EXPECT_EQ(flat(r.transactions[0]), (Flat{{"Sr. No.", "1"},
                                           {"Section 1", "194A"},
                                           {"Transaction Date", "31-Mar-2025"},
                                           {"Amount Paid / Credited", "24300.00"}}));
  // Field 0 is the name, 1 the TAN or PAN, and 2 the acknowledgement number, which this party
  // header does not have.
  EXPECT_EQ(context_text(r.transactions[0], 0), "ICICI BANK LIMITED");
  EXPECT_EQ(context_text(r.transactions[0], 1), "MUMI10105E");
  EXPECT_EQ(context_text(r.transactions[0], 2), "-");
  // The third transaction stands under the second party header, so its context must have moved on
  // from the first party.
  EXPECT_EQ(context_text(r.transactions[2], 0), "ACME LTD");
  // A party record has no party above it.
  EXPECT_EQ(r.parties[0].party, nullptr);
}

TEST(BlockParser, StateMachineCases) {
  struct Case {
    const char* name;
    std::vector<RawRow> rows;
    std::vector<std::string> party_names;          // "Name of Deductor" of each party
    std::vector<std::string> txn_first_and_party;  // "Sr. No./party name" of each transaction
  };
  const auto ctx = [](const Record& t) {
    const Value* sr = record_find(t, "Sr. No.");
    std::string s = sr ? std::get<std::string>(*sr) : "?";
    return s + "/" + context_text(t, 0);
  };
  // After a party header the next data row becomes the party, and rows of other kinds in between
  // do not end that wait. Later data rows are transactions, provided that a transaction header has
  // been seen. Its columns outlive a new party header: in the case with two party headers, "3" is
  // paired with the header at the very top and falls under Q.
  const Case cases[] = {
      {"data rows before any header are dropped",
       {row({"1", "x"}), PARTY_HDR, row({"1", "P"}), TXN_HDR, row({"7", "a"})},
       {"P"},
       {"7/P"}},
      {"a stray row between header and party row keeps expecting",
       {PARTY_HDR, row({"stray"}), row({}), row({"1", "P"}), TXN_HDR, row({"5"})},
       {"P"},
       {"5/P"}},
      {"a gross row between header and party row keeps expecting",
       {PARTY_HDR, row({"Gross Total Across Deductor(s)", "9"}), row({"1", "P"})},
       {"P"},
       {}},
      {"transactions without any party carry no context",
       {TXN_HDR, row({"1", "a"}), row({"2", "b"})},
       {},
       {"1/-", "2/-"}},
      {"a second party row without its header becomes a transaction",
       {PARTY_HDR, row({"1", "P"}), TXN_HDR, row({"1", "a"}), row({"2", "Q"})},
       {"P"},
       {"1/P", "2/P"}},
      {"two party headers in a row: transactions fall under the second, old txn columns",
       {TXN_HDR, PARTY_HDR, row({"1", "P"}), PARTY_HDR, row({"2", "Q"}), row({"3", "t"})},
       {"P", "Q"},
       {"3/Q"}},
      {"transactions after a party with no txn header yet are dropped",
       {PARTY_HDR, row({"1", "P"}), row({"2", "t"})},
       {"P"},
       {}},
  };
  for (const auto& c : cases) {
    auto r = parse_block_part(c.rows);
    std::vector<std::string> parties, txns;
    for (const auto& p : r.parties) {
      const Value* v = record_find(p, "Name of Deductor");
      parties.push_back(v ? std::get<std::string>(*v) : "?");
    }
    for (const auto& t : r.transactions) txns.push_back(ctx(t));
    // Both lists are compared whole, so an extra, lost or misplaced record fails the case.
    EXPECT_EQ(parties, c.party_names) << c.name;
    EXPECT_EQ(txns, c.txn_first_and_party) << c.name;
  }
}

TEST(BlockParser, ContextEntriesFollowTheParty) {
  // Empty acknowledgement: name and TAN/PAN entries, no acknowledgement entry.
  const std::vector<RawRow> with_ack = {
      row({"Sr. No.", "Acknowledgement Number", "Name of Deductor", "PAN of  Deductor"}),
      row({"1", "", "SELLER", "ABCDE1234F"}), TXN_HDR, row({"1", "194IA", "d", "5.00"})};
  auto r = parse_block_part(with_ack);
  ASSERT_EQ(r.transactions.size(), 1u);
  // The party row's empty acknowledgement counts as no entry, so field 2 gives "-" and not an
  // empty text.
  EXPECT_EQ(context_text(r.transactions[0], 0), "SELLER");
  EXPECT_EQ(context_text(r.transactions[0], 1), "ABCDE1234F");
  EXPECT_EQ(context_text(r.transactions[0], 2), "-");
  // The context is the party's own, not entries of the transaction's record.
  EXPECT_EQ(r.transactions[0].entries.size(), 4u);

  // With the acknowledgement filled in and nothing else changed, the third field appears.
  auto filled = with_ack;
  filled[1] = row({"1", "AB123", "SELLER", "ABCDE1234F"});
  EXPECT_EQ(context_text(parse_block_part(filled).transactions[0], 2), "AB123");

  // A party header found only through "Name Of" in a data-less way: no name column in the record.
  const std::vector<RawRow> nameless = {row({"Sr. No.", "Deductor Name Of", "TAN"}), row({"1"}),
                                        TXN_HDR, row({"1", "x"})};
  auto n = parse_block_part(nameless);
  ASSERT_EQ(n.transactions.size(), 1u);
  // The row "1" has just one value, so the party record ends after "Sr. No." and has no name. The
  // name field is then present but absent in value, unlike an acknowledgement, which is left out
  // altogether.
  EXPECT_EQ(context_text(n.transactions[0], 0), "<absent>");
}

TEST(BlockParser, AbsentCellShiftsPairingLeft) {
  // The row has five cells against four labels. Once the absent one is dropped, "194A" moves to
  // second place under "Section 1" and the rest line up behind it.
  const std::vector<RawRow> rows = {TXN_HDR, row({"1", NA, "194A", "31-Mar-2025", "9.00"})};
  auto r = parse_block_part(rows);
  ASSERT_EQ(r.transactions.size(), 1u);
  EXPECT_EQ(flat(r.transactions[0]), (Flat{{"Sr. No.", "1"},
                                           {"Section 1", "194A"},
                                           {"Transaction Date", "31-Mar-2025"},
                                           {"Amount Paid / Credited", "9.00"}}));
}

TEST(FlatParser, HeaderRulesAndSkippedRows) {
  const RawRow hdr = row({"Sr. No.", "Financial Year", "Short Payment"});
  // A flat part has no parties: a "Sr. No." header sets the columns and each data row under it
  // gives a record. The row with "Name of" leaves the columns in force, so "2024-25" is still
  // paired with "Financial Year". The later "TANs" header replaces them for the last row.
  const std::vector<RawRow> rows = {
      row({"1", "dropped: no header yet"}),
      hdr,
      row({"1", "2023-24", "0.00"}),
      row({"Sr. No.", "Name of Deductor", "x"}),  // mentions "Name of": skipped, not a header
      row({"2", "2024-25", "10.00"}),
      row({"Gross Total", "1"}),
      row({"Sr. No.", "TANs", "Short Payment"}),
      row({"1", "MUMI10105E", "5.00"}),
  };
  auto r = parse_flat_part(rows);
  // Of the eight rows, the data row before the first header, the three header-like rows and the
  // gross row give no record.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(flat(r[1]),
            (Flat{{"Sr. No.", "2"}, {"Financial Year", "2024-25"}, {"Short Payment", "10.00"}}));
  EXPECT_EQ(flat(r[2]),
            (Flat{{"Sr. No.", "1"}, {"TANs", "MUMI10105E"}, {"Short Payment", "5.00"}}));
  // Even the TAN row, which stands below the year rows, carries no link to a year; flat records
  // leave the party null.
  for (const auto& rec : r) EXPECT_EQ(rec.party, nullptr);
}
