// form26as: converts Form 26AS statements (PDF) into Excel workbooks from the command line.
#include <csignal>
#include <iostream>

#include "cli/batch.h"
#include "cli/password.h"
#include "cli/summary.h"
#include "conversion/cleanup.h"
#include "conversion/texts.h"

using namespace form26as::cli;

int main(int argc, char** argv) {
  form26as::clean_up_on_signals();
  // A reader that goes away (`form26as ... | head`) must not end the batch half done: writes to
  // it fail instead, the streams stop writing after the first failure, and every statement is
  // still converted; the exit status says how the conversions went, as always.
  std::signal(SIGPIPE, SIG_IGN);
  Options options;
  try {
    options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "form26as: " << e.what() << "\nTry 'form26as --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << USAGE;
    return 0;
  }
  if (options.version) {
    std::cout << "form26as " << FORM26AS_VERSION << "\n";
    return 0;
  }
  // The summary's path is settled before any statement is converted: a mistake in it stops the
  // run before the long work, not after.
  std::optional<form26as::SummaryPlan> summary;
  try {
    if (options.summary) summary = plan_batch_summary(options);
  } catch (const std::exception& e) {
    std::cerr << "form26as: --summary: " << form26as::failure_text(e) << "\n";
    return 2;
  }
  // Read straight into its one place; convert_all wipes it when done.
  std::optional<std::string> password;
  try {
    if (options.password_file) first_line_of_file(*options.password_file, password.emplace());
    if (options.password_stdin) first_line_of_stdin(password.emplace());
  } catch (const std::exception& e) {
    if (password) form26as::wipe(*password);
    std::cerr << "form26as: " << e.what() << "\n";
    return 2;
  }
  std::vector<Outcome> outcomes = convert_all(options, password);
  bool all_ok = true;
  for (const auto& o : outcomes) {
    all_ok = all_ok && o.result.has_value() && !(options.strict && o.result->checks.failed > 0);
  }
  if (options.json) {
    std::cout << "[";
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      std::cout << (i ? ",\n " : "") << json_report(outcomes[i]);
    }
    std::cout << "]\n";
  }
  if (summary && !finish_batch_summary(*summary, outcomes)) all_ok = false;
  // The batch's closing line; with --json, standard output carries the JSON alone, which holds
  // every figure of the line.
  if (!options.json && (summary || outcomes.size() > 1) && std::cout)
    std::cout << batch_line(outcomes, options.summary) << std::flush;
  return all_ok ? 0 : 1;
}
