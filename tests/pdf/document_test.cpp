// Reading drawn PDFs end to end: tables, lines, rotation, passwords, damaged and wrong files.
#include "pdf/document.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "drawn_pdfs.h"

using namespace form26as::pdf;
using namespace form26as::pdf::testing;

namespace {

using Row = std::vector<std::optional<std::string>>;
constexpr std::nullopt_t NONE = std::nullopt;

std::vector<Page> read_all(const std::string& path, ReadOptions options = {}) {
  std::vector<Page> pages;
  for_each_page(path, options, [&](Page&& page, int count) {
    EXPECT_EQ(page.index, static_cast<int>(pages.size()));
    EXPECT_GT(count, page.index);
    pages.push_back(std::move(page));
  });
  return pages;
}

// A small deductor table: a header row, a name spanning two columns, an empty cell, a wrapped name.
DrawnTable deductor_table(RuleStyle style) {
  DrawnTable t;
  t.style = style;
  t.xs = {40, 80, 200, 260, 360};
  t.ys = {120, 140, 165, 180};
  t.cells = {
      {0, 0, 1, 1, "Sr. No."},
      {0, 1, 1, 2, "Name of Deductor"},
      {0, 3, 1, 1, "Section"},
      {1, 0, 1, 1, "1"},
      {1, 1, 1, 2, "ICICI BANK\nLIMITED"},
      {1, 3, 1, 1, "194A"},
      {2, 0, 1, 1, "2"},
      {2, 1, 1, 1, "A"},
      {2, 2, 1, 1, ""},
      {2, 3, 1, 1, "192"},
  };
  return t;
}

const std::vector<Row> DEDUCTOR_ROWS = {
    {"Sr. No.", "Name of Deductor", NONE, "Section 1"},
    {"1", "ICICI BANK\nLIMITED", NONE, "194A"},
    {"2", "A", "", "192"},
};

// The deductor table under a heading, with a small raised "1" after "Section".
void draw_deductor_page(cairo_t* cr, RuleStyle style) {
  draw_text(cr, 40, 100, "PART-I - Details of Tax Deducted at Source");
  const DrawnTable t = deductor_table(style);
  draw_table(cr, t);
  cairo_text_extents_t ext;
  cairo_set_font_size(cr, 8);
  cairo_text_extents(cr, "Section", &ext);
  draw_text(cr, t.xs[3] + 3 + ext.x_advance, t.ys[0] + 7, "1", 5);
}

// What kind of failure reading the file gives, with its data and message.
struct Failure {
  std::string kind;
  std::optional<FailureReason> reason;
  std::string file;
  std::optional<int> page;
  std::size_t limit = 0;
  std::string message;
};

Failure failure_of(const std::string& path, std::optional<std::string> password = std::nullopt) {
  ReadOptions options;
  options.password = password ? &*password : nullptr;
  int calls = 0;
  try {
    for_each_page(path, options, [&](Page&&, int) { ++calls; });
  } catch (const PdfError& e) {
    EXPECT_EQ(calls, 0) << "pages were delivered before the failure";
    const char* kind = dynamic_cast<const UnreadableFile*>(&e)     ? "UnreadableFile"
                       : dynamic_cast<const NotAPdf*>(&e)          ? "NotAPdf"
                       : dynamic_cast<const DamagedPdf*>(&e)       ? "DamagedPdf"
                       : dynamic_cast<const PasswordRequired*>(&e) ? "PasswordRequired"
                       : dynamic_cast<const WrongPassword*>(&e)    ? "WrongPassword"
                       : dynamic_cast<const NoPages*>(&e)          ? "NoPages"
                                                                   : "PdfError";
    return {kind, e.reason, e.file, e.page, e.limit, e.what()};
  }
  return {"none", std::nullopt, "", std::nullopt, 0, ""};
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A PDF whose page tree is built node by node; each page shows its label as its only text.
class PageTree {
 public:
  PageTree()
      : objects_{"<< /Type /Catalog /Pages 3 0 R >>",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", ""} {}

  // The root node's object number.
  static constexpr int ROOT = 3;

  // A page object of its own, under `parent`; returns its reference.
  std::string page(int parent, const std::string& label) {
    return ref(add(page_body(parent, label)));
  }
  // A page written inline in its parent's kids.
  std::string inline_page(int parent, const std::string& label) { return page_body(parent, label); }
  // A node of pages: reserve it, then set its kids with `node`.
  int reserve() {
    objects_.emplace_back();
    return static_cast<int>(objects_.size());
  }
  // Sets a node's kids and /Count; `typed` false leaves out its /Type (MuPDF still reads it).
  void node(int num, int parent, const std::vector<std::string>& kids, int count,
            bool typed = true) {
    std::string body = typed ? "<< /Type /Pages" : "<<";
    if (parent != 0) body += " /Parent " + ref(parent);
    body += " /Kids [";
    for (const auto& kid : kids) body += kid + " ";
    body += "] /Count " + std::to_string(count) + " >>";
    objects_[static_cast<std::size_t>(num - 1)] = body;
  }
  std::string write(const std::string& name) const { return write_file(name, pdf_file(objects_)); }

  static std::string ref(int num) { return std::to_string(num) + " 0 R"; }

 private:
  int add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  std::string page_body(int parent, const std::string& label) {
    const std::string content = "BT /F1 12 Tf 50 780 Td (" + label + ") Tj ET";
    const int contents = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                             content + "\nendstream");
    return "<< /Type /Page /Parent " + ref(parent) + " /MediaBox [0 0 595 842] /Contents " +
           ref(contents) + " /Resources << /Font << /F1 2 0 R >> >> >>";
  }

  std::vector<std::string> objects_;
};

// The text of each page read, in the order delivered, the page count given, and the failure
// that ended the read.
struct TreeRead {
  std::vector<std::string> texts;
  int count = 0;
  std::optional<DamagedPdf> failure;
};

TreeRead read_texts(const std::string& path, int threads) {
  TreeRead read;
  ReadOptions options;
  options.threads = threads;
  try {
    for_each_page(path, options, [&](Page&& page, int count) {
      read.texts.push_back(page.text);
      read.count = count;
    });
  } catch (const DamagedPdf& e) {
    read.failure = e;
  }
  return read;
}

std::vector<std::string> labels(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back("p" + std::to_string(i));
  return out;
}

}  // namespace

TEST(DrawnTables, StrokedAndFilledRulesReadTheSame) {
  for (RuleStyle style : {RuleStyle::stroked, RuleStyle::filled_thin}) {
    SCOPED_TRACE(style == RuleStyle::stroked ? "stroked" : "filled");
    const auto path = write_pdf(style == RuleStyle::stroked ? "stroked.pdf" : "filled.pdf",
                                {[&](cairo_t* cr) { draw_deductor_page(cr, style); }});
    const auto pages = read_all(path);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].tables.size(), 1u);
    const Table& t = pages[0].tables[0];
    EXPECT_EQ(t.rows, DEDUCTOR_ROWS);
    EXPECT_NEAR(t.left, 40, 0.5);
    EXPECT_NEAR(t.top, 120, 0.5);
    EXPECT_NEAR(t.right, 360, 0.5);
    EXPECT_NEAR(t.bottom, 180, 0.5);
    // The heading is a line of its own above the table; table text is among the lines too.
    ASSERT_FALSE(pages[0].lines.empty());
    EXPECT_EQ(pages[0].lines[0].text, "PART-I - Details of Tax Deducted at Source");
    EXPECT_LT(pages[0].lines[0].top, t.top);
    EXPECT_GT(pages[0].lines[0].top, 90);
    EXPECT_NE(pages[0].text.find("ICICI BANK"), std::string::npos);
  }
}

TEST(DrawnTables, RotatedPageReadsUprightInDisplayCoordinates) {
  const auto drawn =
      write_pdf("turned.pdf", {[](cairo_t* cr) { draw_deductor_page(cr, RuleStyle::stroked); }},
                /*upright_after_rotation=*/true);
  const auto rotated = temp_path("rotated.pdf");
  ASSERT_TRUE(run("qpdf --rotate=+90:1 '" + drawn + "' '" + rotated + "'")) << "qpdf is needed";
  const auto pages = read_all(rotated);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].tables.size(), 1u);
  const Table& t = pages[0].tables[0];
  EXPECT_EQ(t.rows, DEDUCTOR_ROWS);
  EXPECT_NEAR(t.left, 40, 0.5);
  EXPECT_NEAR(t.top, 120, 0.5);
  EXPECT_EQ(pages[0].lines[0].text, "PART-I - Details of Tax Deducted at Source");
}

TEST(DrawnPages, PageWithoutTablesGivesLinesTopToBottom) {
  const auto path = write_pdf(
      "text_only.pdf", {[](cairo_t* cr) {
                          draw_text(cr, 300, 40, "Data updated till 6-Jul-2024");
                          draw_text(cr, 40, 200, "Contact Information");
                          draw_text(cr, 40, 120, "PART-VI-Details of Tax Collected at Source");
                        },
                        [](cairo_t* cr) {
                          cairo_arc(cr, 300, 300, 50, 0, 6.3);  // curves are no rulings
                          cairo_stroke(cr);
                          cairo_rectangle(cr, 40, 500, 200, 100);  // a box: one empty cell
                          cairo_fill(cr);
                        }});
  const auto pages = read_all(path);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[1].tables.size(), 1u);
  EXPECT_EQ(pages[1].tables[0].rows, (std::vector<Row>{{""}}));
  EXPECT_NEAR(pages[1].tables[0].top, 500, 0.5);
  EXPECT_TRUE(pages[1].lines.empty());
  EXPECT_TRUE(pages[0].tables.empty());
  ASSERT_EQ(pages[0].lines.size(), 3u);
  EXPECT_EQ(pages[0].lines[0].text, "Data updated till 6-Jul-2024");
  EXPECT_EQ(pages[0].lines[1].text, "PART-VI-Details of Tax Collected at Source");
  EXPECT_EQ(pages[0].lines[2].text, "Contact Information");
  EXPECT_NEAR(pages[0].lines[1].top, 120 - 8 * 0.9, 1.0);  // top of the box, not the baseline
  EXPECT_LT(pages[0].lines[0].top, pages[0].lines[1].top);
  EXPECT_LT(pages[0].lines[1].top, pages[0].lines[2].top);
  EXPECT_EQ(pages[0].text,
            "Data updated till 6-Jul-2024\nPART-VI-Details of Tax Collected at Source\nContact "
            "Information");
}

TEST(DrawnPages, TextDrawnTwiceReadsOnceAndInvisibleTextCounts) {
  // Render modes: 2 fills and strokes (fake bold), 6 also clips, 3 is invisible (a scan's text
  // layer); a rectangle filled and stroked at once ("B") is still one cell.
  const auto path = pdf_with_content("modes.pdf",
                                     "BT /F1 12 Tf 2 Tr 50 780 Td (Bold) Tj ET\n"
                                     "q BT /F1 12 Tf 6 Tr 50 760 Td (Clipped) Tj ET Q\n"
                                     "BT /F1 12 Tf 3 Tr 50 740 Td (Hidden) Tj ET\n"
                                     "BT /F1 12 Tf 0 Tr 50 720 Td (Plain) Tj ET\n"
                                     "0.5 w 45 600 100 30 re B\n"
                                     "BT /F1 10 Tf 50 610 Td (Cell) Tj ET\n");
  const auto pages = read_all(path);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].text, "Bold\nClipped\nHidden\nPlain\nCell");
  const double baseline = 842 - 780;
  EXPECT_LT(pages[0].lines.at(0).top,
            baseline - 12 * 0.6);  // the top of the box, above the baseline
  EXPECT_GT(pages[0].lines.at(0).top, baseline - 12 * 1.2);
  ASSERT_EQ(pages[0].tables.size(), 1u);
  EXPECT_EQ(pages[0].tables[0].rows, (std::vector<Row>{{"Cell"}}));
  EXPECT_NEAR(pages[0].tables[0].top, 842 - 630, 0.5);
}

TEST(DrawnPages, ManyPagesEachWithItsOwnTable) {
  std::vector<std::function<void(cairo_t*)>> draws;
  for (int i = 0; i < 5; ++i) {
    draws.push_back([i](cairo_t* cr) {
      DrawnTable t;
      t.xs = {40, 100};
      t.ys = {50.0 + 20 * i, 70.0 + 20 * i};
      t.cells = {{0, 0, 1, 1, "page " + std::to_string(i + 1)}};
      draw_table(cr, t);
    });
  }
  const auto path = write_pdf("five.pdf", draws);
  for (int threads : {1, 2, 3}) {
    ReadOptions options;
    options.threads = threads;
    const auto pages = read_all(path, options);
    ASSERT_EQ(pages.size(), 5u) << threads;
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(pages[static_cast<std::size_t>(i)].tables.size(), 1u);
      EXPECT_EQ(pages[static_cast<std::size_t>(i)].tables[0].rows,
                (std::vector<Row>{{"page " + std::to_string(i + 1)}}));
    }
  }
}

TEST(PageTrees, PagesComeInDocumentOrderWhateverTheTreeShape) {
  // Pages are found through MuPDF's page map when the tree suits it, else by a walk from the root
  // for each page; both must give the same pages in the same order.
  struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> texts;
  };
  std::vector<Case> cases;
  {
    PageTree t;  // 300 pages in one list
    std::vector<std::string> kids;
    for (const auto& label : labels(1, 300)) kids.push_back(t.page(PageTree::ROOT, label));
    t.node(PageTree::ROOT, 0, kids, 300);
    cases.push_back({"flat", t.write("flat.pdf"), labels(1, 300)});
  }
  {
    PageTree t;  // nodes of uneven size, an empty node, pages between nodes
    const int a = t.reserve(), b = t.reserve(), c = t.reserve(), empty = t.reserve();
    t.node(a, PageTree::ROOT, {t.page(a, "p1"), t.page(a, "p2"), t.page(a, "p3")}, 3);
    t.node(c, b, {t.page(c, "p5"), t.page(c, "p6")}, 2);
    t.node(b, PageTree::ROOT, {PageTree::ref(c), t.page(b, "p7")}, 3);
    t.node(empty, PageTree::ROOT, {}, 0);
    t.node(PageTree::ROOT, 0,
           {PageTree::ref(a), t.page(PageTree::ROOT, "p4"), PageTree::ref(b), PageTree::ref(empty),
            t.page(PageTree::ROOT, "p8")},
           8);
    cases.push_back({"nested", t.write("nested.pdf"), labels(1, 8)});
  }
  {
    PageTree t;  // one page object listed twice
    const std::string first = t.page(PageTree::ROOT, "p1");
    t.node(PageTree::ROOT, 0, {first, t.page(PageTree::ROOT, "p2"), first}, 3);
    cases.push_back({"shared page", t.write("shared.pdf"), {"p1", "p2", "p1"}});
  }
  {
    PageTree t;  // a page written inline: MuPDF's map holds object numbers only
    t.node(PageTree::ROOT, 0,
           {t.page(PageTree::ROOT, "p1"), t.inline_page(PageTree::ROOT, "p2"),
            t.page(PageTree::ROOT, "p3")},
           3);
    cases.push_back({"inline page", t.write("inline.pdf"), labels(1, 3)});
  }
  {
    PageTree t;  // 80 levels of single nodes (MuPDF's walk from the root sees a cycle at random)
    int parent = PageTree::ROOT;
    std::vector<int> chain;
    for (int level = 0; level < 80; ++level) chain.push_back(t.reserve());
    t.node(PageTree::ROOT, 0, {PageTree::ref(chain[0]), t.page(PageTree::ROOT, "p3")}, 3);
    for (std::size_t level = 0; level < chain.size(); ++level) {
      const int num = chain[level];
      if (level + 1 < chain.size())
        t.node(num, parent, {PageTree::ref(chain[level + 1])}, 2);
      else
        t.node(num, parent, {t.page(num, "p1"), t.page(num, "p2")}, 2);
      parent = num;
    }
    cases.push_back({"deep", t.write("deep.pdf"), labels(1, 3)});
  }
  {
    PageTree t;  // a node without /Type
    const int a = t.reserve();
    t.node(a, PageTree::ROOT, {t.page(a, "p2"), t.page(a, "p3")}, 2, false);
    t.node(PageTree::ROOT, 0, {t.page(PageTree::ROOT, "p1"), PageTree::ref(a)}, 3);
    cases.push_back({"untyped node", t.write("untyped.pdf"), labels(1, 3)});
  }
  for (const auto& c : cases) {
    for (int threads : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      const TreeRead read = read_texts(c.path, threads);
      EXPECT_FALSE(read.failure) << read.failure->what();
      EXPECT_EQ(read.texts, c.texts);
      EXPECT_EQ(read.count, static_cast<int>(c.texts.size()));
    }
  }
}

TEST(PageTrees, ATreeThatLiesFailsAtTheFirstMissingPage) {
  // A /Count above the pages there are, a node that holds itself, pages deeper than MuPDF reads:
  // the pages before the missing one are delivered, then the read fails naming it.
  PageTree deep;
  {
    std::vector<int> chain;
    for (int level = 0; level < 150; ++level) chain.push_back(deep.reserve());
    deep.node(PageTree::ROOT, 0, {PageTree::ref(chain[0])}, 1);
    int parent = PageTree::ROOT;
    for (std::size_t level = 0; level < chain.size(); ++level) {
      const int num = chain[level];
      deep.node(num, parent,
                {level + 1 < chain.size() ? PageTree::ref(chain[level + 1]) : deep.page(num, "p1")},
                1);
      parent = num;
    }
  }
  PageTree short_tree;
  short_tree.node(PageTree::ROOT, 0,
                  {short_tree.page(PageTree::ROOT, "p1"), short_tree.page(PageTree::ROOT, "p2")},
                  4);
  PageTree cycle;
  cycle.node(PageTree::ROOT, 0, {cycle.page(PageTree::ROOT, "p1"), PageTree::ref(PageTree::ROOT)},
             2);
  struct Case {
    std::string path;
    std::vector<std::string> texts;
    int failing_page;
  };
  const Case cases[] = {{short_tree.write("short.pdf"), labels(1, 2), 3},
                        {cycle.write("cycle.pdf"), labels(1, 1), 2},
                        {deep.write("too_deep.pdf"), {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const TreeRead read = read_texts(c.path, 1);
    EXPECT_EQ(read.texts, c.texts);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->reason, FailureReason::page_unreadable) << read.failure->what();
    EXPECT_EQ(read.failure->page, c.failing_page) << read.failure->what();
    EXPECT_EQ(read.failure->file, std::filesystem::path(c.path).filename().string());
  }
}

TEST(Failures, EachKindIsTypedWithItsReasonAndNamesTheFile) {
  const auto good =
      write_pdf("good.pdf", {[](cairo_t* cr) { draw_deductor_page(cr, RuleStyle::stroked); }});
  const std::string bytes = read_bytes(good);
  const std::string folder = temp_path("a_folder");
  std::filesystem::create_directories(folder);
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\0\0\0\0:~\x9bU", 33);
  using enum FailureReason;
  struct Case {
    const char* what;
    std::string path, kind;
    FailureReason reason;
  };
  const Case cases[] = {
      {"missing file", temp_path("nowhere.pdf"), "UnreadableFile", not_found},
      {"missing file, name not in ASCII", temp_path("नहीं मिली ₹.pdf"), "UnreadableFile", not_found},
      {"a folder", folder, "UnreadableFile", is_folder},
      {"empty file", write_file("empty.pdf", ""), "NotAPdf", empty},
      {"text file", write_file("notes.pdf", "Annual Tax Statement\nnot really a PDF\n"), "NotAPdf",
       not_pdf},
      {"text file, name not in ASCII", write_file("विवरण.pdf", "not a PDF\n"), "NotAPdf", not_pdf},
      {"PNG image", write_file("scan.png", png), "NotAPdf", not_pdf},
      {"truncated at a tenth", write_file("tenth.pdf", bytes.substr(0, bytes.size() / 10)),
       "DamagedPdf", damaged},
      {"truncated at half", write_file("half.pdf", bytes.substr(0, bytes.size() / 2)), "DamagedPdf",
       damaged},
      {"no pages", zero_page_pdf(), "NoPages", no_pages},
  };
  for (const auto& c : cases) {
    const Failure f = failure_of(c.path);
    const std::string name = std::filesystem::path(c.path).filename().string();
    EXPECT_EQ(f.kind, c.kind) << c.what << ": " << f.message;
    EXPECT_EQ(f.reason, c.reason) << c.what << ": " << f.message;
    EXPECT_EQ(f.file, name) << c.what;
    EXPECT_EQ(f.page, std::nullopt) << c.what << ": " << f.message;
    EXPECT_NE(f.message.find(name), std::string::npos) << c.what << ": " << f.message;
  }
  EXPECT_EQ(failure_of(good).kind, "none");
  EXPECT_EQ(failure_of(write_file("विवरण ₹.pdf", bytes)).kind, "none");
  // Cut just before its cross-reference table the file still holds every object: MuPDF rebuilds
  // the table, the page tree finds every page it counts, and the file reads.
  EXPECT_EQ(failure_of(write_file("no_xref.pdf", bytes.substr(0, bytes.rfind("xref")))).kind,
            "none");
}

TEST(Failures, ABrokenPageFailsTheRead) {
  // MuPDF reads past both faults quietly (an empty page); the read must fail at the broken page,
  // after delivering the page before it.
  struct Case {
    bool broken_stream;
    std::vector<int> delivered;
  };
  const Case cases[] = {{true, {0}}, {false, {0}}};
  for (const auto& c : cases) {
    const auto path = pdf_with_broken_second_page(
        c.broken_stream ? "bad_stream.pdf" : "not_a_page.pdf", c.broken_stream);
    for (int threads : {1, 2}) {
      SCOPED_TRACE(path + ", threads " + std::to_string(threads));
      ReadOptions options;
      options.threads = threads;
      std::vector<int> delivered;
      try {
        for_each_page(path, options, [&](Page&& page, int count) {
          EXPECT_EQ(count, 3);
          EXPECT_EQ(page.text, "Hello");
          delivered.push_back(page.index);
        });
        ADD_FAILURE() << "the broken page was read without complaint";
      } catch (const DamagedPdf& e) {
        EXPECT_EQ(e.reason, FailureReason::page_unreadable) << e.what();
        EXPECT_EQ(e.page, 2) << e.what();
        EXPECT_EQ(std::string(e.what()),
                  std::filesystem::path(path).filename().string() + ", page 2: cannot be read");
      }
      EXPECT_EQ(delivered, c.delivered);
    }
  }
}

TEST(Failures, APageThatDrawsWithoutEndFails) {
  // Form XObjects forty deep, each drawing the next twice: 2^40 boxes on one page. MuPDF would
  // draw them for days; the read stops at the page's drawing budget and says why.
  const Failure f = failure_of(FORM26AS_PDF_TEST_DATA "/forms_fanout.pdf");
  EXPECT_EQ(f.kind, "DamagedPdf") << f.message;
  EXPECT_EQ(f.reason, FailureReason::too_many_items) << f.message;
  EXPECT_EQ(f.file, "forms_fanout.pdf");
  EXPECT_EQ(f.page, 1) << f.message;
  EXPECT_EQ(f.limit, 2'000'000u) << f.message;
}

TEST(Failures, APageThatRunsTooManyInstructionsFails) {
  // Path operators that are never painted call no device, so only their count can stop them.
  // Up to 20,000,000 instructions (operators and operands) a page reads; past that it fails,
  // whether they come in one compressed stream or in a form drawn again and again (MuPDF counts
  // each stream from zero).
  const std::string moves = [] {
    std::string s;
    for (int i = 0; i < 1'000'000; ++i) s += "0 0 m\n";  // 3,000,000 instructions
    return s;
  }();
  const auto form_page = [&](const std::string& name, int draws) {
    std::string content;
    for (int i = 0; i < draws; ++i) content += "/X Do\n";
    return write_file(
        name, pdf_file({
                  "<< /Type /Catalog /Pages 2 0 R >>",
                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                  "/Resources << /XObject << /X 5 0 R >> >> >>",
                  deflated_stream(content),
                  deflated_stream(moves, "/Type /XObject /Subtype /Form /BBox [0 0 595 842]"),
              }));
  };
  std::string seven_streams;
  for (int i = 0; i < 7; ++i) seven_streams += moves;  // 21,000,000 in one stream
  struct Case {
    std::string path;
    bool fails;
  };
  const Case cases[] = {
      {write_file("one_stream.pdf",
                  pdf_file({
                      "<< /Type /Catalog /Pages 2 0 R >>",
                      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                      deflated_stream(seven_streams),
                  })),
       true},
      {form_page("form_drawn_7_times.pdf", 7), true},
      {form_page("form_drawn_6_times.pdf", 6), false},
  };
  for (const auto& c : cases) {
    const Failure f = failure_of(c.path);
    if (!c.fails) {
      EXPECT_EQ(f.kind, "none") << c.path << ": " << f.message;
      continue;
    }
    EXPECT_EQ(f.kind, "DamagedPdf") << c.path << ": " << f.message;
    EXPECT_EQ(f.reason, FailureReason::too_many_instructions) << c.path << ": " << f.message;
    EXPECT_EQ(f.page, 1) << c.path << ": " << f.message;
    EXPECT_EQ(f.limit, 20'000'000u) << c.path << ": " << f.message;
  }
}

TEST(Passwords, NeededWrongRightAndOwnerOnly) {
  const auto plain =
      write_pdf("plain.pdf", {[](cairo_t* cr) { draw_deductor_page(cr, RuleStyle::stroked); }});
  const std::string password = "16061977";
  const auto locked = temp_path("locked.pdf");
  const auto owner_only = temp_path("owner_only.pdf");
  ASSERT_TRUE(
      run("qpdf --encrypt " + password + " owner-secret 256 -- '" + plain + "' '" + locked + "'"));
  ASSERT_TRUE(run("qpdf --encrypt '' owner-secret 256 -- '" + plain + "' '" + owner_only + "'"));

  const Failure none = failure_of(locked);
  EXPECT_EQ(none.kind, "PasswordRequired") << none.message;
  EXPECT_EQ(none.reason, FailureReason::password_required) << none.message;
  EXPECT_EQ(none.file, std::filesystem::path(locked).filename().string());
  EXPECT_EQ(failure_of(locked, "").reason, FailureReason::password_required);

  for (const std::string wrong : {"01011970", "owner-secret-not", "16061977 "}) {
    const Failure f = failure_of(locked, wrong);
    EXPECT_EQ(f.kind, "WrongPassword") << wrong << ": " << f.message;
    EXPECT_EQ(f.reason, FailureReason::wrong_password) << wrong << ": " << f.message;
    EXPECT_EQ(f.message.find(wrong), std::string::npos) << "the password leaked: " << f.message;
    EXPECT_EQ(f.message.find(password), std::string::npos) << f.message;
  }

  ReadOptions right;
  right.password = &password;
  for (int threads : {1, 2}) {
    right.threads = threads;
    const auto pages = read_all(locked, right);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].tables.size(), 1u);
    EXPECT_EQ(pages[0].tables[0].rows, DEDUCTOR_ROWS);
  }
  const auto open = read_all(owner_only);
  ASSERT_EQ(open.size(), 1u);
  ASSERT_EQ(open[0].tables.size(), 1u);
  EXPECT_EQ(open[0].tables[0].rows, DEDUCTOR_ROWS);
}
