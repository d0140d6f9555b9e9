/*
 * Passes both calls straight on to the saving code, which does the work.
 */
#include "conversion/cleanup.h"

#include "workbook/save.h"

namespace form26as {

void clean_up_on_signals() {
  remove_temps_on_signals();
}

void remove_temporary_files() noexcept {
  remove_open_temps();
}

}  // namespace form26as
