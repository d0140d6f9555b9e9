// One set of books for the reconcile statement, written in every form a firm keeps them: CSV
// with commas or semicolons, Windows-1252, UTF-16 TSV, a Tally ledger export as XLSX (and XLS
// through LibreOffice). Against the statement they give every line result and deductor status.
#pragma once

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace form26as::recon_test {

namespace fs = std::filesystem;

// A row of the books: date as typed, party, TAN, section, TDS as typed (negative as "(700.00)").
struct BookRow {
  std::string date, party, tan, section, tds;
};

inline const std::string ZEPHYR = "Z\xC3\xA9phyr Traders";  // "Zéphyr": é is not ASCII
inline const std::string KAVERI = "Kaveri Software Services Pvt Ltd";
inline const std::string NARMADA =
    "M/s Narmada Engineering Works & Allied Infrastructure Consultancy Ltd.";

// The books, in the file's order. The comments say what each row meets in the statement.
inline const std::vector<BookRow> BOOK_ROWS = {
    {"", "Opening Balance", "", "", ""},                                  // skipped
    {"30-04-2024", KAVERI, "BLRK04521E", "192", "11875.00"},              // Matched
    {"30/06/2024", KAVERI, "BLRK04521E", "192", "23,750.50"},             // Matched within 1.00
    {"01-10-2024", KAVERI, "BLRK04521E", "192", "35625"},                 // Matched, other quarter
    {"31-Dec-2024", KAVERI, "BLRK04521E", "192", "38940"},                // Matched
    {"31.01.2025", KAVERI, "BLRK04521E", "192", "14070"},                 // Matched
    {"2025-03-31", KAVERI, "BLRK04521E", "192", "28140"},                 // Matched (a U)
    {"31-13-2024", KAVERI, "BLRK04521E", "192", "150"},                   // Unreadable
    {"28-03-2024", "Sahyadri Co-op Bank", "PNES10236B", "194A", "1825"},  // Matched, Outside FY
    {"01-07-2024", "Sahyadri Co-op Bank", "PNES10236B", "194A", "2140"},
    {"30-09-2024", "Sahyadri Co-op Bank", "PNES10236B", "194A", "1980"},
    {"31-12-2024", "Sahyadri Co-op Bank", "PNES10236B", "194A", "3850"},
    {"31-03-2025", "Sahyadri Co-op Bank", "PNES10236B", "194A", "2065"},       // no -500: short
    {"15-05-2024", "Sahyadri Co-operative Bank Limited", "", "194A", "1200"},  // Ambiguous
    {"28-06-2024", NARMADA, "", "194C", "300"},  // with the next: Matched in total (580)
    {"29-06-2024", NARMADA, "", "194C", "280"},
    {"12-08-2024", NARMADA, "", "194C", "860"},
    {"19-11-2024", NARMADA, "", "194C", "1200"},  // Differs from 1245: excess 45
    {"07-01-2025", NARMADA, "", "194H", "1280"},
    {"15-02-2025", NARMADA, "", "194H", "1040"},
    {"14-03-2025", NARMADA, "", "194H", "960"},
    {"", "", "", "", ""},  // skipped
    {"05-04-2024", "District Treasury", "BPLT01234G", "194J", "5500"},
    {"18-09-2024", "District Treasury", "BPLT01234G", "194J", "4200"},
    {"20-09-2024", "District Treasury", "BPLT01234G", "194J", "1000"},      // Only in books
    {"10-10-2024", "District Treasury", "BPLT01234G", "194J", "700"},       // Reversed with
    {"15-10-2024", "District Treasury", "BPLT01234G", "194J", "(700.00)"},  // this one
    {"31-12-2024", "District Treasury", "BPLT01234G", "194J", "3800"},
    {"30-01-2025", "District Treasury", "BPLT01234G", "194J", "6000"},
    {"28-02-2025", "District Treasury", "BPLT01234G", "194J", "4500"},
    {"05-12-2024", "Vasundhara Holdings LLP", "AAVFV3390K", "194IA", "33000"},  // a PAN
    {"07-03-2025", "Vasundhara Holdings LLP", "AAVFV3390K", "194IA", "33000"},
    {"12-11-2024", "Delta Exports", "DELX12345Z", "194C", "2000"},  // Only in books
    {"20-11-2024", ZEPHYR, "", "194C", "300"},                      // Party not found
    {"", "Total", "", "", "264830.50"},                             // skipped
};

// The map for books without a TAN column: every party the TAN column named.
inline const std::string MAP_CSV =
    "Party,TAN\n" + KAVERI +
    ",BLRK04521E\nSahyadri Co-op Bank,PNES10236B\nDistrict Treasury,BPLT01234G\n"
    "Vasundhara Holdings LLP,AAVFV3390K\nDelta Exports,DELX12345Z\n";

inline std::string csv_field(const std::string& cell, char delimiter) {
  if (cell.find(delimiter) == std::string::npos && cell.find('"') == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The books as delimited UTF-8 text, CRLF line ends, a title line above the header.
inline std::string books_text(const std::vector<BookRow>& rows, char delimiter) {
  std::string out = "Acme Traders\r\nTDS Receivable 2024-25\r\n";
  auto line = [&](std::vector<std::string> cells) {
    for (std::size_t i = 0; i < cells.size(); ++i)
      out += (i ? std::string(1, delimiter) : "") + csv_field(cells[i], delimiter);
    out += "\r\n";
  };
  line({"Date", "Party Name", "TAN of Deductor", "Section", "TDS Amount (Rs.)"});
  for (const BookRow& r : rows) line({r.date, r.party, r.tan, r.section, r.tds});
  return out;
}

// UTF-8 text as Windows-1252 (the few characters these books hold: ASCII and é).
inline std::string windows_1252(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xC3\xA9") == 0) {
      out += '\xE9';
      ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// UTF-8 text (ASCII and é) as UTF-16 little endian with its BOM, as Excel's "Unicode text".
inline std::string utf16le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    unsigned code = static_cast<unsigned char>(utf8[i]);
    if (utf8.compare(i, 2, "\xC3\xA9") == 0) {
      code = 0xE9;
      ++i;
    }
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
  }
  return out;
}

inline fs::path write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// "dd-mm-yyyy" of a readable row, or nothing.
inline bool date_parts(const std::string& text, lxw_datetime& when) {
  static const std::vector<std::string> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() == 10 && text[4] == '-') {  // yyyy-mm-dd
    when = {std::stoi(text.substr(0, 4)),
            std::stoi(text.substr(5, 2)),
            std::stoi(text.substr(8, 2)),
            0,
            0,
            0};
  } else if (text.size() == 11) {  // dd-Mon-yyyy
    int month = 0;
    while (month < 12 && MONTHS[static_cast<std::size_t>(month)] != text.substr(3, 3)) ++month;
    when = {std::stoi(text.substr(7)), month + 1, std::stoi(text.substr(0, 2)), 0, 0, 0};
  } else if (text.size() == 10) {
    when = {std::stoi(text.substr(6)),
            std::stoi(text.substr(3, 2)),
            std::stoi(text.substr(0, 2)),
            0,
            0,
            0};
  } else {
    return false;
  }
  return when.month >= 1 && when.month <= 12;
}

// The books as TallyPrime exports a ledger to Excel: title rows, then Date | Particulars |
// Vch Type | Vch No. | Debit | Credit, dates as date cells, a reversal in Credit, balance rows.
// No TAN column: the parties need the map.
inline fs::path write_tally_xlsx(const fs::path& path, const std::vector<BookRow>& rows) {
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(book, "Ledger");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "d-mmm-yy");
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "#,##0.00");
  worksheet_write_string(ws, 0, 0, "Acme Traders", nullptr);
  worksheet_write_string(ws, 1, 0, "TDS Receivable", nullptr);
  worksheet_write_string(ws, 2, 0, "1-Apr-2024 to 31-Mar-2025", nullptr);
  const char* headers[] = {"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit"};
  for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(ws, 4, c, headers[c], nullptr);
  lxw_row_t r = 5;
  for (const BookRow& row : rows) {
    if (row.party == "Total") {  // Tally closes with the balance instead
      worksheet_write_string(ws, r, 1, "Closing Balance", nullptr);
      worksheet_write_number(ws, r++, 4, 264830.50, money);
      continue;
    }
    lxw_datetime when{};
    if (date_parts(row.date, when)) {
      worksheet_write_datetime(ws, r, 0, &when, date);
    } else if (!row.date.empty()) {
      worksheet_write_string(ws, r, 0, row.date.c_str(), nullptr);
    }
    if (!row.party.empty()) worksheet_write_string(ws, r, 1, row.party.c_str(), nullptr);
    if (!row.tds.empty()) {
      worksheet_write_string(ws, r, 2, "Journal", nullptr);
      worksheet_write_number(ws, r, 3, r, nullptr);
      std::string tds = row.tds;
      tds.erase(std::remove(tds.begin(), tds.end(), ','), tds.end());
      const bool credit = tds.front() == '(';
      if (credit) tds = tds.substr(1, tds.size() - 2);
      worksheet_write_number(ws, r, credit ? 5 : 4, std::stod(tds), money);
    }
    ++r;
  }
  workbook_close(book);
  return path;
}

// The XLSX saved again as XLS (Excel 97-2003) by LibreOffice; false when it could not.
inline bool to_xls(const fs::path& xlsx, const fs::path& dir) {
  const fs::path profile = dir / "lo-profile";
  const std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" +
                          profile.string() + " --headless --norestore --convert-to xls --outdir '" +
                          dir.string() + "' '" + xlsx.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && fs::exists(fs::path(dir) / "tally.xls");
}

}  // namespace form26as::recon_test
