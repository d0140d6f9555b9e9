// Leaving nothing behind when the program is interrupted.
#pragma once

namespace form26as {

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files of any conversion under
// way before the program ends as the signal would end it. Programs call this once, at start,
// before any conversion runs.
void clean_up_on_signals();

// Removes the temporary files of every conversion under way (the ones the signal handlers
// remove): for a program that ends without waiting for them, e.g. with std::_Exit when its
// window closes. The conversions are not stopped, so end the program right after the call, before
// they can make new ones; never fails and never blocks.
void remove_temporary_files() noexcept;

}  // namespace form26as
