// Opening a document: checks on the file before MuPDF sees it, the password, and MuPDF's warning
// and error callbacks. MuPDF 1.21 recovers from many faults quietly (it rebuilds a broken
// cross-reference table, reads a content stream up to a broken byte, skips a page object that is
// not a page) and says so only through these callbacks; each report of lost content fails the
// read here. A rebuilt cross-reference table alone loses nothing when every object is still in
// the file (an offset a few bytes off, an index written by a careless tool): such a file is read
// when, after the rebuilding, the page tree holds exactly the pages it counts, each a page
// object present in the file; the pages' content is then checked as any file's is, page by
// page. A truncated download lacks objects, so its page tree comes up short or a page's content
// fails, and it stays damaged.
#include "pdf/mupdf_session.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "pdf/document.h"
#include "pdf/mupdf_calls.h"
#include "pdf/mupdf_page_tree.h"

namespace form26as::pdf {
namespace {

constexpr std::size_t HEADER_WINDOW = 1024;  // where "%PDF-" must appear, as readers allow

// Warnings that mean part of the file was skipped or rebuilt; other warnings (font details and
// the like) change nothing that is read.
constexpr const char* REPAIR_WARNINGS[] = {"repair", "broken xref"};
constexpr const char* LOST_CONTENT_WARNINGS[] = {"read error", "premature end", "non-page object",
                                                 "truncated", "cannot load content stream"};

bool mentions(const char* message, const auto& phrases) {
  if (message == nullptr) return false;
  for (const char* phrase : phrases)
    if (std::strstr(message, phrase) != nullptr) return true;
  return false;
}

void on_warning(void* user, const char* message) {
  auto* reports = static_cast<Reports*>(user);
  if (mentions(message, REPAIR_WARNINGS)) reports->repaired = true;
  if (mentions(message, LOST_CONTENT_WARNINGS)) ++reports->lost_content;
}

void on_error(void* user, const char*) {
  ++static_cast<Reports*>(user)->errors;
}  // nothing printed

// A path given in UTF-8 (as MuPDF takes it), whatever the system's narrow encoding.
std::filesystem::path utf8_path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Checks, before MuPDF sees the file, that it exists, can be read and starts like a PDF.
void check_file(const std::string& utf8, const std::string& name) {
  const std::filesystem::path path = utf8_path(utf8);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) throw UnreadableFile(FailureReason::not_found, name);
  if (std::filesystem::is_directory(status)) throw UnreadableFile(FailureReason::is_folder, name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UnreadableFile(FailureReason::no_permission, name);
  char head[HEADER_WINDOW];
  in.read(head, sizeof head);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad()) throw UnreadableFile(FailureReason::read_error, name);
  if (got == 0) throw NotAPdf(FailureReason::empty, name);
  const std::string_view view(head, got);
  if (view.find("%PDF-") == std::string_view::npos) throw NotAPdf(FailureReason::not_pdf, name);
}

}  // namespace

void throw_damaged(const std::string& name) {
  throw DamagedPdf(FailureReason::damaged, name);
}

bool repaired(Session& s) {
  if (s.reports.repaired) return true;
  pdf_document* pdf = pdf_specifics(s.ctx, s.doc);
  return pdf != nullptr && pdf_was_repaired(s.ctx, pdf);
}

bool repair_lost_content(Session& s) {
  return repaired(s) && !s.repair_recovered_pages;
}

void SessionDeleter::operator()(Session* session) const noexcept {
  if (session == nullptr) return;
  if (session->ctx != nullptr) {
    for (pdf_obj* node : session->page_tree_nodes) pdf_drop_obj(session->ctx, node);
    if (!session->page_objects.empty())
      pdf_drop_page_tree(session->ctx, pdf_specifics(session->ctx, session->doc));
    fz_drop_document(session->ctx, session->doc);
    fz_drop_context(session->ctx);
  }
  delete session;
}

std::string display_name(const std::string& path) {
  const std::u8string file = utf8_path(path).filename().u8string();
  const std::string name(file.begin(), file.end());
  return name.empty() ? path : name;
}

SessionPtr open_session(const std::string& path, const std::string* password) {
  const std::string name = display_name(path);
  check_file(path, name);

  SessionPtr s(new Session);
  s->name = name;
  s->ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (s->ctx == nullptr) throw std::bad_alloc();
  fz_set_warning_callback(s->ctx, on_warning, &s->reports);
  fz_set_error_callback(s->ctx, on_error, &s->reports);

  if (try_open(s->ctx, path.c_str(), &s->doc) != 0 || s->doc == nullptr) throw_damaged(name);

  const int needs = try_needs_password(s->ctx, s->doc);
  if (needs < 0) throw_damaged(name);
  if (needs == 1) {
    if (!password || password->empty())
      throw PasswordRequired(FailureReason::password_required, name);
    const int accepted = try_authenticate(s->ctx, s->doc, password->c_str());
    if (accepted < 0) throw_damaged(name);
    if (accepted == 0) throw WrongPassword(FailureReason::wrong_password, name);
  }
  // A structure rebuilt at opening passes when one walk of the page tree finds every page the
  // root counts, each an object of its own typed /Page (what the page map needs, so the map is
  // the proof); a later rebuilding, or a tree the map cannot hold, still fails.
  const bool rebuilt = repaired(*s);
  s->page_objects = load_page_map(s->ctx, s->doc, s->page_tree_nodes);
  s->repair_recovered_pages = rebuilt && !s->page_objects.empty() && s->reports.lost_content == 0;
  if (repair_lost_content(*s)) throw_damaged(name);
  return s;
}

int session_page_count(Session& s) {
  int count = 0;
  if (try_count_pages(s.ctx, s.doc, &count) != 0 || repair_lost_content(s) ||
      s.reports.lost_content != 0)
    throw_damaged(s.name);
  return count;
}

}  // namespace form26as::pdf
