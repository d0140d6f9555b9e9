// Leaving nothing behind when the program is interrupted.
#pragma once

namespace form26as {

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files of any conversion under
// way before the program ends as the signal would end it. Programs call this once, at start,
// before any conversion runs.
void clean_up_on_signals();

// For a program that ends without waiting for the conversions under way, e.g. with std::_Exit when
// its window closes: removes their temporary files that have a name (on file systems without
// nameless files; the others go with the process) and makes every later save fail before it gives
// its workbook a name, so none appears however the program ends. Waits only for a save that is
// giving its workbook its name (a link and a rename); never fails. End the program right after.
void remove_temporary_files() noexcept;

}  // namespace form26as
