// Texts the window and the command line share: header details, file names as shown, the password
// hint, and wiping a password once it has served.
#pragma once

#include <string>
#include <string_view>

#include "statement/types.h"

namespace form26as {

// What a statement's password usually is, as a clause; every prompt, help text and password
// failure says it this way, through this constant or password_hint_sentence.
inline constexpr std::string_view PASSWORD_HINT =
    "for statements from the tax portal it is usually the date of birth (or of incorporation) "
    "written as eight digits, DDMMYYYY";

// PASSWORD_HINT as a sentence of its own: a capital first letter and a full stop.
std::string password_hint_sentence();

// text broken into lines of at most width bytes at its spaces (a longer word stands alone on its
// line), each line ended by '\n'. For fixed-width terminal texts of ASCII words.
std::string wrap_words(std::string_view text, std::size_t width);

// A header detail as text: empty when the key is missing or holds no value.
std::string detail_text(const Meta& meta, std::string_view key);

// A file as named to a person: the last component of its path, or the path itself when that is
// empty (a path ending in a slash).
std::string display_name(const std::string& path);

// Overwrites every byte a string holds, spare capacity included, and empties it. Call it on each
// copy of a password once the copy has served; a string moved from keeps its bytes in its inline
// buffer, so wipe the source of a move too.
void wipe(std::string& secret) noexcept;

}  // namespace form26as
