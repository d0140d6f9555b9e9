// Leaving nothing behind when the program is interrupted.
#pragma once

namespace form26as {

// Makes SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the temporary files of any conversion under
// way before the program ends as the signal would end it. Programs call this once, at start,
// before any conversion runs.
void clean_up_on_signals();

}  // namespace form26as
