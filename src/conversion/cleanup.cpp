#include "conversion/cleanup.h"

#include "workbook/save.h"

namespace form26as {

void clean_up_on_signals() { remove_temps_on_signals(); }

}  // namespace form26as
