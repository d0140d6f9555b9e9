// Getting a statement's password without ever taking it from the command line or showing it.
#pragma once

#include <optional>
#include <string>

namespace form26as::cli {

// The first line of a file (without its line ending); throws std::runtime_error when unreadable.
std::string first_line_of_file(const std::string& path);

// The first line of standard input.
std::string first_line_of_stdin();

// Whether standard input and standard error are both terminals (so a person can be asked).
bool can_prompt();

// Asks on the terminal, without echo; nullopt when the person gives nothing (end of input).
std::optional<std::string> prompt_password(const std::string& prompt);

}  // namespace form26as::cli
