// The words of the back matter that follows the last part: the contact table, the legends, the
// notes and the reference tables, for a numbered or a lettered statement.
//
//   BackMatterText back_matter_text(statement)   what the back matter of this statement says
#pragma once

#include <string>
#include <vector>

#include "statement_gen/statement.h"

namespace form26as::gen {

using TextTable = std::vector<std::vector<std::string>>;  // header row first

struct ReferenceTable {
  std::string title;
  std::vector<double> widths;
  TextTable rows;
};

struct BackMatterText {
  std::string document;  // "Annual Tax Statement" or "Form 26AS": the contact header and headings
  TextTable
      contact;  // "Part of <document>" | "Contact in case of any clarification", a row per part
  TextTable booking;                   // *Status Of Booking legends
  TextTable remarks;                   // **Remarks legends
  std::vector<std::string> footnotes;  // what the marks in the part headers mean
  std::vector<std::string>
      notes;  // "a. ...", "b. ...": sentences may name parts, never start with one
  std::vector<ReferenceTable> references;  // section, minor head, ... tables before the glossary
  TextTable glossary;
};

BackMatterText back_matter_text(const Statement& statement);

}  // namespace form26as::gen
