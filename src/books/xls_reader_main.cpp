// form26as-xls-reader PATH [SHEET]: reads one sheet of an XLS workbook through FreeXL and writes
// it, or why it cannot be read, to its output as xls_reader.h's reply. Run by the program, never
// by people: what FreeXL does wrong on a crafted workbook stays in this process.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "books/xls_reader.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Bounds on what a runaway FreeXL may take: the program stops waiting long before. (Address
// space is not bounded under AddressSanitizer, whose shadow memory alone is far larger.)
void limit_self() {
  const rlimit cpu{300, 300};
  setrlimit(RLIMIT_CPU, &cpu);
  if (!SANITIZED) {
    const rlimit memory{std::size_t{4} << 30, std::size_t{4} << 30};
    setrlimit(RLIMIT_AS, &memory);
  }
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

bool write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: form26as-xls-reader PATH [SHEET]\n");
    return 2;
  }
  limit_self();
  namespace fa = form26as;
  std::string reply;
  try {
    const fa::SourceFile source = fa::load_source(argv[1]);
    std::optional<std::string> sheet;
    if (argc == 3) sheet = argv[2];
    reply = fa::encode_table(fa::read_xls_here(source, sheet));
  } catch (const fa::BooksFileError& e) {
    reply = fa::encode_refusal(e.what());
  } catch (const std::exception&) {
    return 1;
  }
  return write_all(reply) ? 0 : 1;
}
