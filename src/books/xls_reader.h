// XLS workbooks are read in a process of their own.
//
// FreeXL trusts the lengths a workbook's records give: a damaged or crafted XLS makes it read,
// and in places write, past the end of its buffers (fuzzing found such files). A ledger often
// comes from a client by mail, so the workbook is read by a small helper program,
// form26as-xls-reader, which runs FreeXL on that one file and writes the sheet's rows to its
// output; what FreeXL does wrong stays in that process. The helper's output is checked as any
// input is: a helper that dies, runs too long, or gives anything but a well-formed reply makes the
// workbook "damaged".
//
//   form26as-xls-reader PATH [SHEET]
//
// The helper lies beside the program (the build's bin folder), or in ../libexec/form26as/ from
// it (an installed program).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/source_file.h"
#include "books/table.h"

namespace form26as {

// Reads the sheet in this process, through FreeXL, as sheets.h's read_xls says. Only the helper
// calls it. Throws BooksFileError, std::bad_alloc.
Table read_xls_here(const SourceFile& source, const std::optional<std::string>& sheet);

// The helper's reply: a table read, or the message of the BooksFileError it met.
std::string encode_table(const Table& table);
std::string encode_refusal(std::string_view message);

// What a reply holds: the table (its file set to path), or throws BooksFileError with the
// helper's message. nullopt for a reply that is not well-formed (cut short, lengths that run
// past its end, bytes left over). Throws std::bad_alloc.
std::optional<Table> decode_reply(std::string_view reply, const std::string& path);

// Runs helper on source's file (and sheet) and gives what it read. Throws BooksFileError with the
// helper's own message, or saying the workbook is damaged when the helper fails, dies, runs past
// seconds or replies with anything else; and when the helper cannot be started.
Table run_xls_reader(const std::string& helper, const SourceFile& source,
                     const std::optional<std::string>& sheet, int seconds = 120);

// Where the helper is: beside this program, else in ../libexec/form26as/ from it; "" when
// neither has it.
std::string xls_reader_path();

}  // namespace form26as
