/*
 * Writes one statement as a PDF by several routes: a copy of the finished drawing, a browser print
 * of the HTML view, or a re-save through a command-line tool. Callers take an entry from
 * producers, can ask program_available about its program, and hand it to produce, which picks the
 * route by kind. Scratch folders last only as long as the call that made them.
 */
#include "statement_gen/producers.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "statement_gen/canvas.h"
#include "statement_gen/html_view.h"
#include "statement_gen/pdf_tools.h"

namespace form26as::gen {

namespace fs = std::filesystem;

namespace {

// A scratch folder removed when it goes out of scope.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and path is taken from it afterwards.
    std::string pattern = (fs::temp_directory_path() / "statement-producer.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw OutputError("cannot make a temporary folder");
    path = pattern;
  }
  ~TempDir() {
    // The error_code form reports a failed removal without throwing, which matters while another
    // exception is unwinding the stack.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void expect_written(const std::string& out, const std::string& by) {
  std::error_code ec;
  if (!fs::exists(out, ec) || fs::file_size(out, ec) == 0)
    throw OutputError(by + " wrote no " + out);
}

}  // namespace

const std::vector<Producer>& producers() {
  static const std::vector<Producer> all = {
      {ProducerKind::cairo, "cairo", ""},
      {ProducerKind::chromium, "chromium", "chromium"},
      {ProducerKind::qpdf, "qpdf", "qpdf"},
      {ProducerKind::mutool, "mutool", "mutool"},
      {ProducerKind::ghostscript, "ghostscript", "gs"},
      {ProducerKind::pdftocairo, "pdftocairo", "pdftocairo"},
  };
  return all;
}

bool program_available(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    // An empty entry stands for the current folder: "/usr/bin::/bin" tries /usr/bin, then ., then
    // /bin.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

void print_html(const std::string& html, const std::string& out) {
  TempDir profile;
  std::error_code ec;
  // A file left from an earlier run would satisfy expect_written even if chromium wrote nothing,
  // so it is removed first.
  fs::remove(out, ec);
  run_tool("chromium",
           {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + profile.path.string(), "--no-pdf-header-footer",
            "--print-to-pdf=" + out, "file://" + fs::absolute(html).string()},
           {0}, true);
  expect_written(out, "chromium");
}

void produce(const Producer& producer, const Statement& statement, const std::string& drawn,
             const std::string& out) {
  switch (producer.kind) {
    case ProducerKind::cairo:
      fs::copy_file(drawn, out, fs::copy_options::overwrite_existing);
      return;
    case ProducerKind::chromium: {
      // This route uses the statement and ignores drawn. The folder must outlive the print,
      // because chromium reads the HTML from it.
      TempDir dir;
      const std::string html = (dir.path / "statement.html").string();
      write_html_view(statement, html);
      print_html(html, out);
      return;
    }
    case ProducerKind::qpdf:
      // qpdf exits with 3 when it finished with warnings, so that code is listed beside 0.
      run_tool("qpdf", {"--object-streams=generate", "--linearize", drawn, out}, {0, 3});
      break;
    case ProducerKind::mutool:
      run_tool("mutool", {"clean", drawn, out}, {0}, true);
      break;
    case ProducerKind::ghostscript:
      run_tool("gs",
               {"-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=pdfwrite", "-o", out, drawn},
               {0}, true);
      break;
    case ProducerKind::pdftocairo:
      run_tool("pdftocairo", {"-pdf", drawn, out}, {0}, true);
      break;
  }
  expect_written(out, producer.name);
}

}  // namespace form26as::gen
