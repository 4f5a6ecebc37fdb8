// The per-user start-with-system entry (an XDG autostart file on Linux, a
// launch agent on macOS). The entry starts this executable with no extra
// arguments.
#pragma once

#include <memory>

#include "core/common/result.h"

namespace kestro::shell {

class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Status enable() = 0;
  virtual Status disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// The entry of the platform this program was built for. Its location is
// taken from the environment (HOME and the platform's variables) at each
// call.
std::unique_ptr<Autostart> make_autostart();

}  // namespace kestro::shell
