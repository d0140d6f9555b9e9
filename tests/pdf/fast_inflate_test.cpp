// Content streams decoded in one call: what is taken must be byte for byte what MuPDF's own
// stream decodes, and whatever might decode otherwise (other filters, parameters, damaged data)
// must be left to MuPDF. The room rule is the one the streamed read follows: contents of the
// limit or more are too large.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "pdf/mupdf_fast_inflate.h"

using namespace form26as::pdf;

namespace {

std::string zlib_of(const std::string& data) {
  uLongf n = compressBound(static_cast<uLong>(data.size()));
  std::string out(n, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6),
      Z_OK);
  out.resize(n);
  return out;
}

// Operators of a table row, repeated to `size` bytes.
std::string contents_of(std::size_t size) {
  std::string s;
  for (int i = 0; s.size() < size; ++i)
    s += "BT /F1 7 Tf 1 0 0 1 " + std::to_string(40 + i % 500) + ".25 700 Tm (Row " +
         std::to_string(i) + ") Tj ET 0.5 w 36 " + std::to_string(i % 700) + " m 560 0 l S\n";
  s.resize(size);
  return s;
}

// A document whose streams are written into a file's bytes and read back from them, as a
// statement's are: streams held in memory are read another way, and left to MuPDF.
struct Mupdf {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  pdf_document* doc = nullptr;   // being written
  pdf_document* read = nullptr;  // the written bytes, opened
  Mupdf() {
    // The damaged cases warn, and a stream held in memory cannot be opened raw.
    fz_set_warning_callback(
        ctx, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        ctx, [](void*, const char*) {}, nullptr);
    doc = pdf_create_document(ctx);
  }
  ~Mupdf() {
    pdf_drop_document(ctx, read);
    pdf_drop_document(ctx, doc);
    fz_drop_context(ctx);
  }

  // A stream object holding `stored` as its data, its dictionary filled in by `fill`; its
  // number.
  int stream(const std::string& stored, const std::function<void(pdf_obj*)>& fill) {
    pdf_obj* dict = pdf_new_dict(ctx, doc, 4);
    fill(dict);
    fz_buffer* buf = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(stored.data()), stored.size());
    pdf_obj* ref = pdf_add_stream(ctx, doc, buf, dict, 1);
    const int num = pdf_to_num(ctx, ref);
    fz_drop_buffer(ctx, buf);
    pdf_drop_obj(ctx, dict);
    pdf_drop_obj(ctx, ref);
    return num;
  }

  // Writes the document out and opens what was written.
  void write_and_open() {
    fz_buffer* bytes = fz_new_buffer(ctx, 1 << 16);
    fz_output* out = fz_new_output_with_buffer(ctx, bytes);
    pdf_write_options opts = pdf_default_write_options;
    pdf_write_document(ctx, doc, out, &opts);
    fz_close_output(ctx, out);
    fz_drop_output(ctx, out);
    fz_stream* in = fz_open_buffer(ctx, bytes);
    read = pdf_open_document_with_stream(ctx, in);
    fz_drop_stream(ctx, in);
    fz_drop_buffer(ctx, bytes);
  }

  pdf_obj* object(int num) { return pdf_new_indirect(ctx, read, num, 0); }

  // What MuPDF's stream gives for the object.
  std::string decoded(pdf_obj* ref) {
    fz_buffer* buf = pdf_load_stream(ctx, ref);
    unsigned char* data = nullptr;
    const std::size_t n = fz_buffer_storage(ctx, buf, &data);
    std::string s(reinterpret_cast<char*>(data), n);
    fz_drop_buffer(ctx, buf);
    return s;
  }
};

void flate(Mupdf& m, pdf_obj* dict) {
  pdf_dict_put(m.ctx, dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
}

}  // namespace

TEST(WholeStreamInflate, TakesCleanFlateAndLeavesTheRestToMupdf) {
  Mupdf m;
  const std::string text = contents_of(20000);
  const std::string z = zlib_of(text);
  std::string damaged_sum = z;
  damaged_sum.back() = static_cast<char>(damaged_sum.back() ^ 1);
  const std::string raw_deflate = z.substr(2, z.size() - 6);  // no zlib header or checksum
  auto with = [&](auto... steps) { return [&m, steps...](pdf_obj* dict) { (steps(dict), ...); }; };
  auto named = [&m](pdf_obj* name) {
    return [&m, name](pdf_obj* dict) { pdf_dict_put(m.ctx, dict, PDF_NAME(Filter), name); };
  };
  auto filters = [&m](std::vector<pdf_obj*> names) {
    return [&m, names](pdf_obj* dict) {
      pdf_obj* a = pdf_dict_put_array(m.ctx, dict, PDF_NAME(Filter), 2);
      for (pdf_obj* n : names) pdf_array_push(m.ctx, a, n);
    };
  };
  auto params = [&m](pdf_obj* dict) {
    pdf_obj* p = pdf_dict_put_dict(m.ctx, dict, PDF_NAME(DecodeParms), 1);
    pdf_dict_put_int(m.ctx, p, PDF_NAME(Predictor), 1);
  };
  struct Case {
    const char* name;
    std::string stored;
    std::function<void(pdf_obj*)> fill;
    bool taken;
  };
  const Case cases[] = {
      {"FlateDecode", z, named(PDF_NAME(FlateDecode)), true},
      {"Fl in an array of one", z, filters({PDF_NAME(Fl)}), true},
      {"bytes after the data's end", z + "\r\nendstream junk", named(PDF_NAME(FlateDecode)), true},
      {"a wrong checksum", damaged_sum, named(PDF_NAME(FlateDecode)), false},
      {"cut short", z.substr(0, z.size() / 2), named(PDF_NAME(FlateDecode)), false},
      {"deflate without the zlib wrapping", raw_deflate, named(PDF_NAME(FlateDecode)), false},
      {"not compressed at all", text, named(PDF_NAME(FlateDecode)), false},
      {"parameters (even harmless ones)", z, with(named(PDF_NAME(FlateDecode)), params), false},
      {"a second filter", z, filters({PDF_NAME(FlateDecode), PDF_NAME(FlateDecode)}), false},
      {"no filter", text, [](pdf_obj*) {}, false},
  };
  std::vector<int> nums;
  for (const Case& c : cases) nums.push_back(m.stream(c.stored, c.fill));
  // An array of streams is joined by MuPDF's own rules: left to it.
  const int first = nums.front();
  pdf_obj* array = pdf_new_array(m.ctx, m.doc, 2);
  pdf_array_push_drop(m.ctx, array, pdf_new_indirect(m.ctx, m.doc, first, 0));
  pdf_array_push_drop(m.ctx, array, pdf_new_indirect(m.ctx, m.doc, first, 0));
  pdf_obj* array_ref = pdf_add_object_drop(m.ctx, m.doc, array);
  const int array_num = pdf_to_num(m.ctx, array_ref);
  pdf_drop_obj(m.ctx, array_ref);
  m.write_and_open();

  InflateScratch scratch;
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    pdf_obj* ref = m.object(nums[i]);
    const auto got = inflate_contents(m.ctx, ref, out, 1u << 20, scratch);
    EXPECT_EQ(got.has_value(), c.taken);
    if (got && c.taken) {
      ASSERT_GE(*got, 0);
      const std::string mine(out.begin(), out.begin() + *got);
      EXPECT_EQ(mine, m.decoded(ref));
      EXPECT_EQ(mine, text);
    }
    pdf_drop_obj(m.ctx, ref);
  }
  pdf_obj* array_in_file = m.object(array_num);
  pdf_obj* joined = pdf_resolve_indirect(m.ctx, array_in_file);
  EXPECT_TRUE(pdf_is_array(m.ctx, joined));
  EXPECT_FALSE(inflate_contents(m.ctx, joined, out, 1u << 20, scratch).has_value());
  pdf_drop_obj(m.ctx, array_in_file);

  // A stream still held in memory (as in a document being edited) is left to MuPDF.
  pdf_obj* held = pdf_new_indirect(m.ctx, m.doc, first, 0);
  EXPECT_FALSE(inflate_contents(m.ctx, held, out, 1u << 20, scratch).has_value());
  pdf_drop_obj(m.ctx, held);
}

TEST(WholeStreamInflate, ContentsOfTheLimitOrMoreAreTooLarge) {
  // A streamed read into room of `limit` bytes finds contents of exactly the limit too large
  // (it cannot tell them from longer ones), so this read must too. Highly compressible data
  // needs the room grown more than once; a scratch reused from a larger page needs none.
  Mupdf m;
  const std::size_t limit = 300000;
  const std::size_t sizes[] = {limit - 1, limit, limit + 1, 3 * limit, 10, limit - 1};
  std::vector<int> nums;
  for (const std::size_t size : sizes)
    nums.push_back(m.stream(zlib_of(std::string(size, '0')), [&](pdf_obj* d) { flate(m, d); }));
  m.write_and_open();
  InflateScratch scratch;
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const std::size_t size = sizes[i];
    SCOPED_TRACE(size);
    pdf_obj* ref = m.object(nums[i]);
    const auto got = inflate_contents(m.ctx, ref, out, limit, scratch);
    ASSERT_TRUE(got.has_value());
    if (size >= limit) {
      EXPECT_EQ(*got, -1);
    } else {
      ASSERT_EQ(*got, static_cast<std::ptrdiff_t>(size));
      EXPECT_EQ(std::string(out.begin(), out.begin() + *got), std::string(size, '0'));
    }
    EXPECT_LE(out.size(), limit);
    pdf_drop_obj(m.ctx, ref);
  }
}
