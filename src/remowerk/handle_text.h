// How vendor handles and sessions are written as text for JavaScript.
#pragma once

#include <cstdint>
#include <string>

namespace remowerk {

// Reads a handle from decimal text the way the client has always written and read
// them: leading white space skipped, one optional sign, digits up to the first other
// character; no digits gives 0, a value above 4294967295 gives 4294967295, and a minus
// sign negates modulo 2^32 ("-1" gives 4294967295).
uint32_t HandleFromText(const std::string& utf8);

// Unsigned decimal text without sign, grouping or leading zeros.
std::string HandleToText(uint32_t handle);

// The key of a session's callback: handle and session in lower-case hexadecimal joined
// by an underscore ("12c_a" for handle 300 and session 10).
std::string SessionKey(uint32_t handle, uint32_t session);

}  // namespace remowerk
