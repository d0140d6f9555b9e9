// Getting a statement's password without ever taking it from the command line or showing it.
//
// Each reader reads straight into the caller's string, one byte at a time, so that the password
// exists in that string only: no stream or stdio buffer, no temporary string, no moved-from
// string keeps a copy, and what follows the first line stays unread. When the string has to
// grow, its old buffer is wiped before it is freed. The caller wipes the string once the password
// has served (wipe in conversion/texts.h).
#pragma once

#include <string>

namespace form26as::cli {

// Puts the first line of the file at path (without its line ending) into line, wiping what line
// held. Throws std::runtime_error when the file cannot be opened or read; line is then empty.
void first_line_of_file(const std::string& path, std::string& line);

// Puts the first line of standard input (without its line ending) into line, wiping what line
// held; empty at the end of input. When standard input is a terminal, what is typed is not
// echoed (EchoOff in cli/terminal.h: the terminal is given back on every way out, signals
// included). Throws std::runtime_error when standard input cannot be read.
void first_line_of_stdin(std::string& line);

// Whether standard input and standard error are both terminals (so a person can be asked).
bool can_prompt();

// Writes prompt to standard error and reads the answer from standard input into answer, without
// echo on a terminal (given back as it was on every way out, as above), wiping what answer held.
// False, with answer empty, when the person gives
// nothing (end of input) or standard input cannot be read.
bool prompt_password(const std::string& prompt, std::string& answer);

}  // namespace form26as::cli
