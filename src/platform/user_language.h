#pragma once

namespace rezaro {

// The language a user reads the program's messages in, as the system's
// settings say: Japanese, or English for any other.
enum class UserLanguage { English, Japanese };

}  // namespace rezaro
