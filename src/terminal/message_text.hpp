// MessageText: text from outside (file names, option values) made safe to show in a message.
#pragma once

#include <string>
#include <string_view>

namespace digipat {

// `text` with every control character written as \xHH (lower-case hex), so
// that a message on a terminal shows it and never acts on it: the C0 codes,
// DEL, and the C1 codes both as raw bytes (0x80 to 0x9F outside a UTF-8
// sequence) and UTF-8-encoded (0xC2 0x80 to 0xC2 0x9F, both bytes escaped).
// Every other well-formed UTF-8 sequence is kept as it is, and so are the
// bytes 0xA0 to 0xFF that begin no such sequence.
std::string EscapeControls(std::string_view text);

}  // namespace digipat
