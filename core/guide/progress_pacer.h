// Which progress reports of a guide download reach the page. A large guide
// saves thousands of channels in a blink and reports every few of them; each
// report crossing to the page costs a render there, so only the ones that
// change what the dialog shows (a phase, a percentage) or that come after a
// quiet spell are passed on. The last report of a download always changes
// its phase, so it always passes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/guide/guide_download.h"

namespace kestro::guide {

class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuietSpell{250};

  // True when `progress`, reported at `now`, is to be sent; it then counts as sent.
  bool pass(const GuideProgress& progress, Clock::time_point now) {
    const bool changed = !sent_ || progress.phase != sent_->phase || progress.percentage != sent_->percentage;
    if (!changed && now - sent_at_ < kQuietSpell) return false;
    sent_ = Sent{progress.phase, progress.percentage};
    sent_at_ = now;
    return true;
  }

 private:
  struct Sent {
    std::string phase;
    int percentage = 0;
  };
  std::optional<Sent> sent_;
  Clock::time_point sent_at_{};
};

}  // namespace kestro::guide
