// Breaks asked for from outside the keyboard: the break key sent as SIGINT
// while the run prints, draws or waits for a line.
#pragma once

namespace qrv {

class BreakRequests {
 public:
  virtual ~BreakRequests() = default;
  // True once for each request since the last call.
  virtual bool take() = 0;
};

// The SIGINTs caught by the run's signal handlers.
class InterruptSignals final : public BreakRequests {
 public:
  bool take() override;
};

}  // namespace qrv
