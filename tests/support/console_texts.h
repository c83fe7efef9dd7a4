#pragma once

#include <string>

namespace rezaro::testing {

// What every run prints first, and what a run that ends with the usage text
// prints last, as readable UTF-8.
inline const std::string Banner =
    "「ZIR エミュレータ」用 簡易アセンブラ REZaro ver1.0\n"
    "(C) 2026 The REZaro developers\n"
    "\n";
inline const std::string Usage =
    "書式:\tREZARO src [dest]\n"
    "\n"
    "src : ソースファイル名 (.ASM など)\n"
    "dest: 出力先ファイル名 (.ZIR など)\n"
    "\n"
    "ファイル名は拡張子まで正確に指定する必要があります.\n"
    "ソースファイルの拡張子が「.ASM」以外の場合、出力先ファイル名は省略できません.\n";

}  // namespace rezaro::testing
