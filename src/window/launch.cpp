// The program's window with the real conversion (built once the conversion library has convert).
#include "conversion/convert.h"
#include "window/app.h"

namespace form26as {

void launch_gui() {
  Services services = qt_services();
  services.convert = [](const std::string& inp, const std::string& out,
                        const std::optional<std::string>& password,
                        const Progress& progress) { return convert(inp, out, password, progress); };
  services.default_out = default_out;
  run_gui(std::move(services));
}

}  // namespace form26as
