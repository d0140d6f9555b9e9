// The operator-level read's tokenizer against MuPDF's own (pdf_lex) on the same bytes: every
// token it answers must be MuPDF's token, numbers to the last bit, strings and names byte for
// byte; where it answers `unsupported` MuPDF's interpreter reads the page instead, so that is
// allowed only where the tokenizer says it leaves things to MuPDF.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "pdf/mupdf_fast_lex.h"
#include "pdf/mupdf_matrix.h"

using namespace form26as::pdf;

namespace {

struct Tok {
  Token type = Token::end;
  std::string text;        // a string's bytes, a name, a keyword
  std::uint32_t bits = 0;  // a number's float, bit for bit
  bool operator==(const Tok&) const = default;
};

std::string show(const Tok& t) {
  return std::to_string(static_cast<int>(t.type)) + " '" + t.text + "' " + std::to_string(t.bits);
}

std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// One token by pdf_lex; an error it throws reads as PDF_TOK_ERROR.
pdf_token lex_one(fz_context* ctx, fz_stream* stm, pdf_lexbuf* buf) {
  pdf_token t = PDF_TOK_ERROR;
  fz_var(t);
  fz_try(ctx) {
    t = pdf_lex(ctx, stm, buf);
  }
  fz_catch(ctx) {
    t = PDF_TOK_ERROR;
  }
  return t;
}

class MuPdf {
 public:
  MuPdf() : ctx_(fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED)) {
    fz_set_warning_callback(
        ctx_, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        ctx_, [](void*, const char*) {}, nullptr);
  }
  ~MuPdf() { fz_drop_context(ctx_); }

  // MuPDF's tokens for `bytes`, up to its end or the first error token.
  std::vector<Tok> tokens(const std::string& bytes) {
    std::vector<Tok> out;
    fz_stream* stm =
        fz_open_memory(ctx_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    pdf_lexbuf buf;
    pdf_lexbuf_init(ctx_, &buf, PDF_LEXBUF_SMALL);
    for (bool more = true; more;) {
      const pdf_token t = lex_one(ctx_, stm, &buf);
      Tok tok;
      switch (t) {
        case PDF_TOK_INT:
          tok = {Token::number, "", bits_of(static_cast<float>(buf.i))};
          break;
        case PDF_TOK_REAL:
          tok = {Token::number, "", bits_of(buf.f)};
          break;
        case PDF_TOK_STRING:
          tok = {Token::string, std::string(buf.scratch, buf.len)};
          break;
        case PDF_TOK_NAME:
          tok = {Token::name, buf.scratch};
          break;
        case PDF_TOK_KEYWORD:
          tok = {Token::keyword, buf.scratch};
          break;
        case PDF_TOK_TRUE:
        case PDF_TOK_FALSE:
        case PDF_TOK_NULL:
          tok = {Token::constant, "", 0};
          break;
        case PDF_TOK_OPEN_ARRAY:
          tok = {Token::open_array, "", 0};
          break;
        case PDF_TOK_CLOSE_ARRAY:
          tok = {Token::close_array, "", 0};
          break;
        case PDF_TOK_OPEN_DICT:
          tok = {Token::open_dict, "", 0};
          break;
        case PDF_TOK_CLOSE_DICT:
          tok = {Token::close_dict, "", 0};
          break;
        case PDF_TOK_EOF:
        case PDF_TOK_ENDSTREAM:
          tok = {Token::end, "", 0};
          more = false;
          break;
        default:
          tok = {Token::unsupported, "", 0};
          more = false;
          break;
      }
      out.push_back(tok);
    }
    pdf_lexbuf_fin(ctx_, &buf);
    fz_drop_stream(ctx_, stm);
    return out;
  }

 private:
  fz_context* ctx_;
};

MuPdf& mupdf() {
  static MuPdf m;
  return m;
}

// Our tokens for `bytes`, up to the end or the first unsupported one.
std::vector<Tok> ours(const std::string& bytes) {
  Lexer lx;
  lx.p = reinterpret_cast<const unsigned char*>(bytes.data());
  lx.end = lx.p + bytes.size();
  std::vector<Tok> out;
  for (;;) {
    const Token t = next_token(lx);
    Tok tok{t, "", 0};
    if (t == Token::number) tok.bits = bits_of(lx.number);
    if (t == Token::string || t == Token::name) tok.text = lx.text;
    if (t == Token::keyword) {
      // The packed operator stands for the word.
      for (std::uint32_t k = lx.key; k != 0; k >>= 8) tok.text.push_back(static_cast<char>(k));
    }
    out.push_back(tok);
    if (t == Token::end || t == Token::unsupported) return out;
  }
}

// Compares the two token lists; `supported` says whether ours must read all of it.
void expect_same_tokens(const std::string& bytes, bool supported) {
  const std::vector<Tok> theirs = mupdf().tokens(bytes);
  const std::vector<Tok> mine = ours(bytes);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (mine[i].type == Token::unsupported) {
      EXPECT_FALSE(supported) << "'" << bytes << "' token " << i << " left to MuPDF";
      return;
    }
    ASSERT_LT(i, theirs.size()) << "'" << bytes << "'";
    EXPECT_EQ(show(mine[i]), show(theirs[i])) << "'" << bytes << "' token " << i;
  }
  EXPECT_EQ(mine.size(), theirs.size()) << "'" << bytes << "'";
}

TEST(FastLex, NumbersAreMuPdfsToTheLastBit) {
  // Each followed by a space: MuPDF reads a number at the very end of the data the same way.
  const char* supported[] = {
      "0", "1", "-1", "+5", "--5", "-", "+", ".", "-.", ".5", "-.5", "5.", "-0", "-0.0", "0.0",
      "007", "0.1", "3.14159", "841.89", "-66.453618", "0.000-5684342", "5-3.2", "1-", "+.5",
      "123456789", "2147483647", "1234567.8", "0.12345678", "99999999.9", "1.000000000001",
      "0.0000000001", "0.000000001234", "12345.678901", "999999999.5", "-1.00000001",
      // fz_atof reads an underflow as 1
      "-0.00000000000000000000000000000000000000000001"};
  for (const char* n : supported) expect_same_tokens(std::string(n) + " 1 ", true);
  // Left to MuPDF: integers past an int, Acrobat-style reals with ten digits before the point,
  // exponents and other letters, a second point, numbers past MuPDF's scratch buffer.
  const std::string left[] = {"2147483648", "-99999999999", "12345678901.5", "1e5",
                              "1.2.3",      "5a",           "1e5x",          std::string(250, '7')};
  for (const std::string& n : left) expect_same_tokens(n + " 1 ", false);
}

TEST(FastLex, RandomRealsAreMuPdfsToTheLastBit) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int> digit('0', '9'), length(1, 12), sign(0, 3);
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    std::string n = sign(random) == 0 ? "-" : "";
    const int before = length(random) % 9, after = length(random);
    for (int k = 0; k < before; ++k) n.push_back(static_cast<char>(digit(random)));
    n.push_back('.');
    for (int k = 0; k < after; ++k) n.push_back(static_cast<char>(digit(random)));
    bytes += n + (i % 2 ? "\n" : " ");
  }
  expect_same_tokens(bytes, true);
}

TEST(FastLex, StringsNamesAndKeywordsAreMuPdfs) {
  const struct {
    const char* bytes;
    bool supported;
  } cases[] = {
      {"(plain) (nested (parens (deep)) ok) (a\\)b\\(c)", true},
      {"(\\n\\r\\t\\b\\f\\\\ \\q \\101\\0101\\7\\777\\38)", true},
      {"(line\\\ncontinued\\\r\nand\\\rmore) (raw\r\nbreaks)", true},
      {"<48656C6C6F> <48 65\n6c 6C\t6f> <4> <486> <> <  >", true},
      {"/F1 /F#31 /A#20B /#41#42 /bad#4 /bad#4G /zero#00 /x#0 /# /", true},
      {"BT ET T* Tf ' \" f* b* W* BDC EMC T#66 endstream Tj", true},
      {"true false null [1 (a) /b] << /k 1 /l << /m [] >> >>", true},
      {"% a comment\r\n1 %another\n2\0\t\f 3", true},
      {"(unterminated", false},
      {"<4G>", false},
      {"<48", false},
      {"}", false},
      {"R", false},
      {"obj", false},
      {"trailer", false},
      {"\x01op", false},
      {"/this_name_is_far_too_long_for_mupdf_which_cuts_names_at_one_hundred_and_twenty_seven_"
       "bytes_and_warns_about_it_0123456789",
       false},
  };
  for (const auto& c : cases) expect_same_tokens(c.bytes, c.supported);
  // A NUL inside a string, which a C string above would cut.
  expect_same_tokens(std::string("(a\0b) \0 Tj", 10), true);
}

}  // namespace

// The matrix arithmetic the text read does inline must be MuPDF's to the bit, or a glyph could
// land a rounding apart from where the device path puts it.
TEST(FastMatrices, ConcatAndPreTranslateAreMupdfsBitForBit) {
  std::mt19937 rng(1977);
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, 3.4e38f, 0.1f, 595.276f, 7.5e-4f};
  auto any = [&] {
    if (rng() % 4 == 0) return specials[rng() % std::size(specials)];
    return std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng);
  };
  auto same = [](const fz_matrix& x, const fz_matrix& y) {
    return bits_of(x.a) == bits_of(y.a) && bits_of(x.b) == bits_of(y.b) &&
           bits_of(x.c) == bits_of(y.c) && bits_of(x.d) == bits_of(y.d) &&
           bits_of(x.e) == bits_of(y.e) && bits_of(x.f) == bits_of(y.f);
  };
  for (int i = 0; i < 20000; ++i) {
    const fz_matrix one{any(), any(), any(), any(), any(), any()};
    const fz_matrix two{any(), any(), any(), any(), any(), any()};
    const float tx = any(), ty = any();
    ASSERT_TRUE(same(concat(one, two), fz_concat(one, two))) << i;
    ASSERT_TRUE(same(pre_translate(one, tx, ty), fz_pre_translate(one, tx, ty))) << i;
  }
}
