// Texts the window and the command line share: header details, file names as shown, the password
// hint, and wiping a password once it has served.
#pragma once

#include <string>
#include <string_view>

#include "statement/types.h"

namespace form26as {

// What a statement's password usually is; every prompt and password failure says it this way.
inline constexpr std::string_view PASSWORD_HINT =
    "for statements from the tax portal it is usually the date of birth (or of incorporation) "
    "written as eight digits, DDMMYYYY";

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
