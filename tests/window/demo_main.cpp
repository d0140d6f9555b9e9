// The window with Qt's dialogs and a stand-in conversion that returns a fixed summary.
#include <chrono>
#include <thread>

#include "window/app.h"

// Runs the window on the services from qt_services with two replaced: the default output is the
// input path plus ".xlsx", and the conversion reports 20 pages at 50 ms each, about a second in
// all, before returning the same result for whatever input.
int main() {
  using namespace form26as;
  Services services = qt_services();
  services.default_out = [](const std::string& in) { return in + ".xlsx"; };
  services.convert = [](const std::string&, const std::string&, const std::optional<std::string>&,
                        const Progress& progress) {
    for (int page = 1; page <= 20; ++page) {
      progress(page, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ConversionResult r;
    r.meta = {{"PAN", "AAAPL1234C"}, {"Financial Year", "2024-25"}, {"Name of Assessee", "DEMO"}};
    r.rows = {{"I", "Tax Deducted at Source", std::int64_t{2}, 4, 56930.0, "Credit"},
              {"X", "TDS / TCS Defaults", std::string("-"), 5, 200.0, "Default payable"}};
    r.credit = 56930.0;
    return r;
  };
  return run_gui(std::move(services));
}
