// The helper's reply, in bytes: a magic line, then a kind byte. A table: its rows, each its
// number and cells; each cell its column, kind, text, number and date. A refusal: its message.
// Integers are little-endian; a text is its length and bytes.
#include <cstdint>
#include <cstring>

#include "books/cell_values.h"
#include "books/xls_reader.h"

namespace form26as {
namespace {

// decode_reply compares this line whole, so a reply with a different number in it is refused
// before any field is read.
constexpr std::string_view MAGIC = "form26as-xls-reply 1\n";
constexpr char TABLE = 'T', REFUSAL = 'R';

// Lowest byte first, by shifts, so the host's byte order does not matter: 300 in 4 bytes goes out
// as 2C 01 00 00.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_text(std::string& out, std::string_view text) {
  put(out, text.size(), 4);
  out.append(text);
}

// Reads the reply front to back; any read past its end spoils it.
struct Reader {
  std::string_view in;
  bool bad = false;

  std::uint64_t get(int bytes) {
    if (in.size() < static_cast<std::size_t>(bytes)) {
      // Dropping the rest makes every later read fail too and give 0, so a caller may read several
      // fields in a row and test bad once after them.
      bad = true;
      in = {};
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    in.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
  }

  std::string text() {
    const std::uint64_t size = get(4);
    // The length is checked against the bytes left before anything is copied, so a false one
    // cannot cause a huge allocation.
    if (bad || in.size() < size) {
      bad = true;
      in = {};
      return {};
    }
    std::string out(in.substr(0, size));
    in.remove_prefix(size);
    return out;
  }
};

}  // namespace

std::string encode_table(const Table& table) {
  std::string out(MAGIC);
  out.push_back(TABLE);
  put(out, table.rows.size(), 8);
  for (const TableRow& row : table.rows) {
    put(out, row.number, 8);
    put(out, row.cells.size(), 8);
    for (const Cell& cell : row.cells) {
      put(out, cell.column, 8);
      put(out, static_cast<std::uint64_t>(cell.kind), 1);
      put_text(out, cell.text);
      // The double travels as its bit pattern, so it comes back exactly, with no rounding through
      // decimal text.
      std::uint64_t bits = 0;
      std::memcpy(&bits, &cell.number, sizeof bits);
      put(out, bits, 8);
      // A negative value survives the trip: -1 goes out as FF FF FF FF, and decode_reply's cast
      // through int32_t makes it -1 again.
      put(out, static_cast<std::uint32_t>(cell.date.year), 4);
      put(out, static_cast<std::uint32_t>(cell.date.month), 4);
      put(out, static_cast<std::uint32_t>(cell.date.day), 4);
    }
  }
  return out;
}

std::string encode_refusal(std::string_view message) {
  std::string out(MAGIC);
  out.push_back(REFUSAL);
  put_text(out, message);
  return out;
}

std::optional<Table> decode_reply(std::string_view reply, const std::string& path) {
  if (reply.substr(0, MAGIC.size()) != MAGIC) return std::nullopt;
  Reader r{reply.substr(MAGIC.size())};
  const auto kind = static_cast<char>(r.get(1));
  if (!r.bad && kind == REFUSAL) {
    std::string message = r.text();
    if (r.bad || !r.in.empty() || message.empty()) return std::nullopt;
    // The message already starts with the file name, put there by fail_file in the helper; calling
    // fail_file here would name it twice.
    throw BooksFileError(message);
  }
  if (r.bad || kind != TABLE) return std::nullopt;
  Table table;
  table.file = path;
  table.format = BooksFormat::xls;
  // Every row and cell takes bytes of the reply: counts beyond what is left are lies.
  const std::uint64_t rows = r.get(8);
  // A row takes at least 16 bytes, 8 for its number and 8 for its cell count, so 40 bytes left
  // allow at most 2 rows. This bounds the reserve below.
  if (rows > r.in.size() / 16) return std::nullopt;
  table.rows.reserve(rows);
  for (std::uint64_t i = 0; i < rows && !r.bad; ++i) {
    TableRow row;
    row.number = r.get(8);
    const std::uint64_t cells = r.get(8);
    // A cell with empty text takes 33 bytes: column 8, kind 1, text length 4, number 8, date 12. A
    // field added to encode_table changes this figure.
    if (cells > r.in.size() / 33) return std::nullopt;
    row.cells.reserve(cells);
    for (std::uint64_t c = 0; c < cells && !r.bad; ++c) {
      Cell cell;
      cell.column = r.get(8);
      const std::uint64_t cell_kind = r.get(1);
      // Checked before the cast, against the last enumerator: a kind added after date must take
      // its place here.
      if (cell_kind > static_cast<std::uint64_t>(Cell::Kind::date)) return std::nullopt;
      cell.kind = static_cast<Cell::Kind>(cell_kind);
      cell.text = r.text();
      const std::uint64_t bits = r.get(8);
      std::memcpy(&cell.number, &bits, sizeof bits);
      cell.date.year = static_cast<int>(static_cast<std::int32_t>(r.get(4)));
      cell.date.month = static_cast<int>(static_cast<std::int32_t>(r.get(4)));
      cell.date.day = static_cast<int>(static_cast<std::int32_t>(r.get(4)));
      // Only date cells are checked, since the other kinds also carry a date field, which may hold
      // no real date.
      if (cell.kind == Cell::Kind::date &&
          !is_valid_date(cell.date.year, cell.date.month, cell.date.day))
        return std::nullopt;
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  if (r.bad || !r.in.empty()) return std::nullopt;
  return table;
}

}  // namespace form26as
