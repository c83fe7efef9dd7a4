// writeTrace() against rezaro-run run in this process on the same image,
// switches and clock count, and states set by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embed/rezaro.h"
#include "platform/memory_host.h"
#include "runner/runner.h"
#include "support/captured_console.h"

namespace rezaro {
namespace {

constexpr std::size_t Unlimited = std::size_t{1} << 30;

std::string programOutput(const embed::Program& program, std::vector<const char*> words) {
  MemoryHost host;
  host.files["prog.zir"] = embed::formatImage(program);
  words.insert(words.begin(), "rezaro-run");
  words.push_back("prog.zir");
  testing::CapturedConsole errors;
  EXPECT_EQ(runRezaroRun(static_cast<int>(words.size()), words.data(),
                         {host, errors, UserLanguage::English}),
            0)
      << errors.bytes();
  return host.consoleBytes;
}

std::string traceOf(const embed::Program& program, embed::TraceRequest request) {
  request.limit = Unlimited;
  return embed::writeTrace(program, request).value_or("(none)");
}

// IN A, ADD A 1111, JNC 0000, OUT 0101, JMP 0100: loops until the switches
// make the sum carry, then halts.
const embed::Program CarryThenHaltProgram{{0x20, 0x0F, 0xE0, 0xB5, 0xF4},
                                          {embed::Clock::TenHertz, true}};
// A counter on the lamps that never halts, without a beep, at 1 Hz.
const embed::Program Counter{{0x01, 0x40, 0x90, 0xF0}, {embed::Clock::OneHertz, false}};
// MOV A 0011, OUT 0101, JMP 0010: halts on its third clock.
const embed::Program HaltingProgram{{0x33, 0xB5, 0xF2}, {embed::Clock::Manual, false}};

TEST(TraceExport, SameBytesAsTheProgramInEveryFormat) {
  struct Case {
    const embed::Program* program;
    std::uint64_t clocks;
    std::vector<embed::InputChange> schedule;
    const char* in;
  };
  const std::vector<Case> cases = {
      {&CarryThenHaltProgram, 40, {{5, 0b0001}}, "0000,0001@5"},
      {&CarryThenHaltProgram, 40, {{1, 0b0011}, {9, 0b0000}, {30, 0b1111}}, "0011,0000@9,1111@30"},
      {&Counter, 70, {}, "0000"},
      {&HaltingProgram, 2, {}, "0000"},
      {&HaltingProgram, 0, {}, "0000"},
  };
  const std::vector<std::pair<embed::TraceFormat, const char*>> formats = {
      {embed::TraceFormat::Text, "text"},
      {embed::TraceFormat::Json, "json"},
      {embed::TraceFormat::Vcd, "vcd"},
      {embed::TraceFormat::Csv, "csv"}};
  for (const Case& example : cases) {
    for (const auto& [format, name] : formats) {
      const std::string steps = std::to_string(example.clocks);
      SCOPED_TRACE(std::string(name) + " --steps " + steps + " --in " + example.in);
      EXPECT_EQ(traceOf(*example.program, {format, example.clocks, 0, example.schedule, {}}),
                programOutput(*example.program,
                              {"--format", name, "--steps", steps.c_str(), "--in", example.in}));
    }
  }
}

// Set by hand after the halt: the halted state holds until then, the edit is
// the state after its clock, and the run goes on from it to the next halt.
TEST(TraceExport, StateSetByHandIsTheStateAfterItsClock) {
  const embed::MachineState edited{0, 0, 5, 0, false};
  EXPECT_EQ(traceOf(HaltingProgram, {embed::TraceFormat::Csv, 10, 0, {}, {{4, edited}}}),
            "step,address,code,a,b,carry,out,pc,in\r\n"
            "1,0,51,3,0,0,0,1,0\r\n"
            "2,1,181,3,0,0,5,2,0\r\n"
            "3,2,242,3,0,0,5,2,0\r\n"
            "4,2,242,0,0,0,5,0,0\r\n"
            "5,0,51,3,0,0,5,1,0\r\n"
            "6,1,181,3,0,0,5,2,0\r\n"
            "7,2,242,3,0,0,5,2,0\r\n");
  // Before the first clock: the dump starts from it.
  const std::string vcd =
      traceOf(Counter, {embed::TraceFormat::Vcd, 1, 0, {}, {{0, {7, 0, 0, 2, true}}}});
  EXPECT_NE(vcd.find("$dumpvars\r\nb0111 a\r\nb0000 b\r\n1c\r\nb0000 o\r\nb0010 p\r\n"),
            std::string::npos)
      << vcd;
}

TEST(TraceExport, RefusesEditsOutOfOrderAndTracesOverTheLimit) {
  const embed::MachineState state{};
  EXPECT_FALSE(embed::writeTrace(
      Counter, {embed::TraceFormat::Csv, 10, 0, {}, {{3, state}, {3, state}}, Unlimited}));
  EXPECT_FALSE(embed::writeTrace(
      Counter, {embed::TraceFormat::Csv, 10, 0, {{4, 1}, {2, 1}}, {}, Unlimited}));
  const std::string whole = traceOf(Counter, {embed::TraceFormat::Csv, 20000, 0, {}, {}});
  EXPECT_EQ(embed::writeTrace(Counter, {embed::TraceFormat::Csv, 20000, 0, {}, {}, whole.size()}),
            whole);
  EXPECT_FALSE(
      embed::writeTrace(Counter, {embed::TraceFormat::Csv, 20000, 0, {}, {}, whole.size() - 1}));
}

}  // namespace
}  // namespace rezaro
