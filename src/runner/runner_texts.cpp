#include "runner/runner_texts.h"

namespace rezaro {

std::string_view TextPrinter::form(const RunnerText& text) const {
  if (language_ == UserLanguage::English) {
    return text.english;
  }
  return readable_ ? text.japanese : text.shiftJis;
}

void TextPrinter::print(const RunnerText& text, std::initializer_list<TextFill> fills) {
  std::string_view rest = form(text);
  for (const TextFill& fill : fills) {
    const std::size_t placeholder = rest.find("%s");
    if (placeholder == std::string_view::npos) {
      break;
    }
    output_.appendText(rest.substr(0, placeholder));
    if (fill.isName) {
      printName(fill.text);
    } else {
      output_.appendText(fill.text);
    }
    rest.remove_prefix(placeholder + 2);
  }
  output_.appendText(rest);
}

void TextPrinter::printName(std::string_view name) {
  while (!name.empty()) {
    char piece[256];
    const std::size_t size = output_.sink().encodeName(name, piece, sizeof piece);
    output_.append(std::string_view(piece, size));
  }
}

}  // namespace rezaro
