#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "cli/password.h"
#include "conversion/failures.h"
#include "conversion/texts.h"

namespace form26as::cli {
namespace {

constexpr int PROMPT_TRIES = 3;

struct Shared {
  Shared(const Options& o, const std::optional<std::string>& p) : options(o), password(p) {}
  const Options& options;
  const std::optional<std::string>& password;  // the caller's, shared by every conversion
  std::mutex prompt_lock;                      // one question on the terminal at a time
  std::mutex output_lock;                      // whole lines on stdout and stderr
  std::atomic<int> finished{0};
  bool show_progress = false;
  std::size_t total = 0;
};

void clear_progress(const Shared& shared) {
  if (shared.show_progress) std::fputs("\r\033[K", stderr);
}

Outcome convert_one(Shared& shared, const std::string& input) {
  Outcome outcome{input, output_for(shared.options, input), std::nullopt, {}};
  Progress progress;
  if (shared.show_progress) {
    progress = [&shared, name = display_name(input)](int read, int count) {
      if (read != count && read % 10 != 0) return;
      std::lock_guard lock(shared.output_lock);
      std::fprintf(stderr, "\r\033[K[%d/%zu] %s: page %d of %d", shared.finished.load() + 1,
                   shared.total, name.c_str(), read, count);
      std::fflush(stderr);
    };
  }
  // The password typed for this statement, if one is asked for; otherwise the shared one is used
  // where it is, never copied.
  std::optional<std::string> typed;
  int tries = 0;
  for (;;) {
    const std::optional<std::string>& password = typed ? typed : shared.password;
    try {
      outcome.result = convert(input, outcome.output, password, progress, shared.options.books);
      break;
    } catch (const PasswordRequired& e) {
      if (password || !can_prompt()) {
        outcome.error = failure_text(e);
        break;
      }
    } catch (const WrongPassword& e) {
      if (shared.password || !can_prompt() || tries >= PROMPT_TRIES) {
        outcome.error = failure_text(e);
        break;
      }
    } catch (const std::exception& e) {
      outcome.error = failure_text(e);
      break;
    }
    // Ask a person on the terminal.
    std::lock_guard prompt(shared.prompt_lock);
    bool answered = false;
    {
      std::lock_guard lock(shared.output_lock);
      clear_progress(shared);
      // The answer replaces the refused password in place, which is wiped first.
      answered = prompt_password(std::string(tries ? "Wrong password. " : "") + "Password for " +
                                     input + " (" + std::string(PASSWORD_HINT) + "): ",
                                 typed ? *typed : typed.emplace());
    }
    ++tries;
    if (!answered) {
      outcome.error =
          "PasswordRequired: " + input + " is password-protected and no password was given";
      break;
    }
  }
  if (typed) wipe(*typed);
  return outcome;
}

// Where a path points, for telling whether two outputs are the same file.
std::string identity(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : p.string();
}

// Two statements whose workbooks would land on the same path (a/x.pdf and b/x.pdf with
// --out-dir): the later one would overwrite the earlier, so every one after the first fails.
std::vector<std::string> output_clashes(const Options& options) {
  std::vector<std::string> errors(options.inputs.size());
  std::map<std::string, std::size_t> first_of;
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string out = output_for(options, options.inputs[i]);
    auto [it, inserted] = first_of.try_emplace(identity(out), i);
    if (!inserted) {
      errors[i] = "InvalidOutputPath: " + out + " is also the workbook of " +
                  options.inputs[it->second] +
                  "; convert one of them with -o or into another --out-dir";
    }
  }
  return errors;
}

void report(Shared& shared, const Outcome& outcome) {
  std::lock_guard lock(shared.output_lock);
  clear_progress(shared);
  if (!outcome.result) {
    std::cerr << outcome.input << ": " << outcome.error << "\n" << std::flush;
  } else {
    // Once standard output has failed (its reader gone) it stays failed: nothing more is tried.
    if (!shared.options.json && std::cout) std::cout << text_report(outcome) << std::flush;
    const Checks& checks = outcome.result->checks;
    for (const CheckFailure& f : checks.failures)
      std::cerr << outcome.input << ": check failed: " << describe(f) << "\n";
    if (checks.failed > checks.failures.size()) {
      std::cerr << outcome.input << ": check failed: " << checks.failed - checks.failures.size()
                << " more checks failed, not listed\n";
    }
    std::cerr << std::flush;
  }
}

}  // namespace

std::vector<Outcome> convert_all(const Options& options, std::optional<std::string>& password) {
  Shared shared{options, password};
  shared.total = options.inputs.size();
  shared.show_progress = !options.quiet && isatty(STDERR_FILENO);
  std::vector<Outcome> outcomes(options.inputs.size());
  int jobs = options.jobs > 0 ? options.jobs
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::min<int>(jobs, static_cast<int>(options.inputs.size()));
  const std::vector<std::string> clashes = output_clashes(options);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < options.inputs.size();) {
      if (!clashes[i].empty()) {
        outcomes[i] = Outcome{options.inputs[i], output_for(options, options.inputs[i]),
                              std::nullopt, clashes[i]};
      } else {
        outcomes[i] = convert_one(shared, options.inputs[i]);
      }
      ++shared.finished;
      report(shared, outcomes[i]);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  if (password) wipe(*password);
  return outcomes;
}

}  // namespace form26as::cli
