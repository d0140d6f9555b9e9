/*
 * Puts together the sentences the window shows about progress, credit, reconciliation and checks.
 * Each function works from its arguments alone and returns a new string, so none depends on
 * another having run first. success_text is the largest: it joins fixed lines with optional
 * paragraphs from not_final_text, recon_line and the failed checks.
 */
#include "window/format.h"

#include "conversion/texts.h"
#include "statement/details.h"
#include "window/look.h"

namespace form26as {

std::string count_text(const std::variant<std::int64_t, std::string>& count) {
  if (const auto* n = std::get_if<std::int64_t>(&count)) return std::to_string(*n);
  return std::get<std::string>(count);
}

std::string running_status(int pages_read, int page_count) {
  std::string text = RUNNING_STATUS;
  if (page_count <= 0) return text;
  return text + "  page " + group_indian(std::to_string(pages_read)) + " of " +
         group_indian(std::to_string(page_count));
}

// find_last_of looks for either character, so "C:\a/b.xlsx" gives "b.xlsx". A path without a
// separator is returned whole, and "out/" gives an empty name.
std::string suggested_name(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The spaces at both ends are part of the text and leave a margin inside the label's coloured
// background.
std::string credit_label_text(const Layout& layout, double credit) {
  return "  " + std::string(layout.credit_label) + "   " + inr(credit) + "  ";
}

namespace {

// The sentence on the credit not yet booked final, with a blank line after it; empty when every
// transaction is booked "F". A status printed blank shows as "blank" in the list of letters.
std::string not_final_text(const std::vector<StatusTotal>& status) {
  std::string letters;
  for (const StatusTotal& s : status) {
    if (s.status == FINAL_STATUS) continue;
    // Each entry that is not final adds its letter in list order: F, U and a blank one give "U,
    // blank".
    letters += (letters.empty() ? "" : ", ") + (s.status.empty() ? std::string("blank") : s.status);
  }
  // No letters means that nothing is pending, and the empty result lets the caller append it
  // without a test.
  if (letters.empty()) return {};
  const NotFinal sum = not_final(status);
  return inr(sum.deposited) + " of the credit, in " + std::to_string(sum.transactions) +
         (sum.transactions == 1 ? " transaction" : " transactions") +
         ", is not yet booked final (status " + letters + "): it may be refused when you file.\n\n";
}

}  // namespace

// Adds up the two kinds of mismatch separately, so a shortfall cannot cancel an excess. Deductors
// with any other status are left out of both counts. The differences keep their sign, so a sum can
// print as negative.
std::string recon_line(const Reconciliation& recon) {
  std::size_t short_count = 0, excess_count = 0;
  Paise short_sum = 0, excess_sum = 0;
  for (const DeductorRow& d : recon.deductors) {
    if (d.status == DeductorStatus::short_in_statement) {
      ++short_count;
      short_sum += d.difference;
    } else if (d.status == DeductorStatus::excess_in_statement) {
      ++excess_count;
      excess_sum += d.difference;
    }
  }
  auto deductors = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " deductor" : " deductors");
  };
  const std::string books = "Books " + display_name(recon.books_file) + ": ";
  // The short sentence needs both counts to be zero. With one deductor in excess and none short,
  // the line still says "0 deductors short" beside "1 deductor in excess".
  if (short_count == 0 && excess_count == 0)
    return books + "no deductor is short or in excess in the statement.";
  return books + deductors(short_count) + " short in the statement (" + inr_paise(short_sum) +
         "), " + deductors(excess_count) + " in excess (" + inr_paise(excess_sum) +
         "); see the Reconciliation sheet.";
}

// r.layout must point to a layout, as it is read without a test. The optional paragraphs each end
// with a blank line of their own, so leaving one out does not disturb the spacing before "Saved
// to:".
std::string success_text(const ConversionResult& r, const std::string& out_path) {
  const Meta& meta = r.meta;
  std::string text =
      "Excel created successfully.\n"
      "\n"
      "Assessee: " +
      detail_text(meta, NAME_KEY) + "\n" + "PAN: " + detail_text(meta, PAN_KEY) +
      "   FY: " + detail_text(meta, FY_KEY) + "\n" + std::string(r.layout->credit_short) + " " +
      inr(r.credit) + "\n\n" + not_final_text(r.status);
  if (r.reconciliation) text += recon_line(*r.reconciliation) + "\n\n";
  if (r.checks.failed > 0) {
    text += checks_line(r.checks) +
            ": some figures do not add up to the statement's own totals. "
            "They are listed on the Index sheet; check them against the statement before you rely "
            "on them.\n\n";
  }
  return text + "Saved to:\n" + out_path;
}

// With 2 failures in 9 checks the line begins "Done, but 2 of 9 checks failed". The path comes
// last in both forms, so a long one does not push the outcome out of sight.
std::string done_status(const ConversionResult& r, const std::string& out_path) {
  if (r.checks.failed == 0) return DONE_STATUS + out_path;
  return "Done, but " + std::to_string(r.checks.failed) + " of " + std::to_string(r.checks.made) +
         " checks failed (see the Index sheet).  Saved to:  " + out_path;
}

}  // namespace form26as
