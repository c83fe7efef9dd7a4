#include "diagnostics/terminal_names.h"

#include <gtest/gtest.h>

#include <string>

namespace rezaro {
namespace {

struct NameCase {
  std::string name;
  std::string utf8Terminal;   // as a UTF-8 terminal shows it
  std::string otherTerminal;  // as a terminal of another character set shows it
};

// The UTF-8 column is what `ls` shows on a UTF-8 terminal, where ls writes it
// the same (the rare forms noted aside are equivalent to the shell).
TEST(TerminalNames, QuotesAndEscapesAsLsDoesOnATerminal) {
  const NameCase cases[] = {
      {"prog.asm", "prog.asm", "prog.asm"},
      {"a%+,-./:@]_{}~#b", "a%+,-./:@]_{}~#b", "a%+,-./:@]_{}~#b"},
      {"ソース.asm", "ソース.asm", "ソース.asm"},
      {"", "''", "''"},
      {"my prog.asm", "'my prog.asm'", "'my prog.asm'"},
      {"#a", "'#a'", "'#a'"},
      {"~a", "'~a'", "'~a'"},
      {"}", "'}'", "'}'"},
      {"a$b", "'a$b'", "'a$b'"},
      {"a'b c", "\"a'b c\"", "\"a'b c\""},
      {"'", "\"'\"", "\"'\""},
      {"a'b$c", "'a'\\''b$c'", "'a'\\''b$c'"},
      {"a'b~", "'a'\\''b~'", "'a'\\''b~'"},
      {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
      {"\x1b[2Jx", "''$'\\033''[2Jx'", "''$'\\033''[2Jx'"},
      {"\x1b]52;c;aGk=\a", "''$'\\033'']52;c;aGk='$'\\a'", "''$'\\033'']52;c;aGk='$'\\a'"},
      {"a\x01\x02"
       "b",
       "'a'$'\\001\\002''b'", "'a'$'\\001\\002''b'"},
      {"a\vb\fc\rd\be", "'a'$'\\v''b'$'\\f''c'$'\\r''d'$'\\b''e'",
       "'a'$'\\v''b'$'\\f''c'$'\\r''d'$'\\b''e'"},
      {"\x7f", "''$'\\177'", "''$'\\177'"},
      {"\x1b'", "''$'\\033'\\'''", "''$'\\033'\\'''"},
      {"a'\tb", "'a'\\'''$'\\t''b'", "'a'\\'''$'\\t''b'"},
      {"a'b\n", "'a'\\''b'$'\\n'", "'a'\\''b'$'\\n'"},  // ls: '''a'\''b'$'\n'
      // C1 controls and what is no UTF-8: escaped on a UTF-8 terminal only.
      {"a\xc2\x85"
       "b",
       "'a'$'\\302\\205''b'",
       "a\xc2\x85"
       "b"},
      {"a\xff"
       "b",
       "'a'$'\\377''b'",
       "a\xff"
       "b"},
      {"a\x80"
       "b",
       "'a'$'\\200''b'",
       "a\x80"
       "b"},
      {"\xc0\xaf"
       "a",
       "''$'\\300\\257''a'",
       "\xc0\xaf"
       "a"},
      {"\xed\xa0\x80", "''$'\\355\\240\\200'", "\xed\xa0\x80"},
      {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'", "\xf4\x90\x80\x80"},
      {"\xe3\x81", "''$'\\343\\201'", "\xe3\x81"},
      {"a\xc2\xa0"
       "b",
       "a\xc2\xa0"
       "b",
       "a\xc2\xa0"
       "b"},
      {"\x83\x5c.asm", "''$'\\203''\\.asm'", "'\x83\\.asm'"},  // Shift_JIS ソ
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(terminalName(c.name, true), c.utf8Terminal) << c.name;
    EXPECT_EQ(terminalName(c.name, false), c.otherTerminal) << c.name;
  }
}

struct CleanCase {
  std::string text;
  std::string utf8;      // cleaned as UTF-8
  std::string shiftJis;  // cleaned as Shift_JIS
};

// Titles, words and redirected names: the same escapes as above, no quotes.
TEST(TerminalNames, CleanTextEscapesWhatWouldActOrFormsNoCharacter) {
  const CleanCase cases[] = {
      {"first lamp", "first lamp", "first lamp"},
      {"bob\rpass\x1b[K", "bob\\rpass\\033[K", "bob\\rpass\\033[K"},
      {"a\tb\x7f", "a\\tb\\177", "a\\tb\\177"},
      {"\xc2\x9b"
       "2J",
       "\\302\\2332J", "\\302\\2332J"},  // CSI
      {"ランプ", "ランプ", "\\343\\203\\251\\343\\203\\263\\343\\203\\227"},
      {"\x83\x89\x83\x93\x83v", "\\203\\211\\203\\223\\203v", "\x83\x89\x83\x93\x83v"},
      {"\xb1\xa0\x80\xfd", "\\261\\240\\200\\375", "\xb1\\240\\200\\375"},
      {"\x83", "\\203", "\\203"},
  };
  for (const CleanCase& c : cases) {
    EXPECT_EQ(cleanText(c.text, Charset::Utf8), c.utf8) << c.text;
    EXPECT_EQ(cleanText(c.text, Charset::ShiftJis), c.shiftJis) << c.text;
  }
}

}  // namespace
}  // namespace rezaro
