#pragma once

#include <cstdint>
#include <string>

#include "processor/processor.h"
#include "source/directive_line.h"

namespace rezaro {

// A run as a value change dump, which waveform viewers read: the reset state
// at time 0, the state after clock n at time n, and only the values that
// change. One time unit is one clock of the image's setting (1 s, 100 ms; a
// manual clock counts 1 s a press). `in` at time n is the switches during
// clock n, and at time 0 those of clock 1. An image that beeps adds the
// event `beep`, which fires at every clock run. Appends to a string, so that
// a file, a pipe or the page may take the bytes; lines end in CR LF.
class VcdWriter {
 public:
  VcdWriter(ClockSelection clock, bool beep) : clock_(clock), beep_(beep) {}

  // The declarations and the values at time 0: `start`, the reset state
  // unless a run begins from a state set by hand.
  void appendHeader(std::string& out, std::uint8_t firstIn, const MachineState& start = {});
  // The changes that clock `record.clock` brings.
  void appendClock(std::string& out, const ClockRecord& record);
  // Marks the end of a run of `clocks` clocks, so that a viewer shows it
  // whole even where nothing changed at its end.
  void appendEnd(std::string& out, std::uint64_t clocks) const;

 private:
  ClockSelection clock_;
  bool beep_;
  MachineState last_;
  std::uint8_t lastIn_ = 0;
  std::uint64_t lastTime_ = 0;
};

}  // namespace rezaro
