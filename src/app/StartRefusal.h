#pragma once

#include <string>

namespace isle {

/// Tells why this copy does not start on its data directory, as every start tells it: on stderr after
/// "islestack: ", and in a message box too when `tellInABox` (the player's own save is at stake and no
/// terminal may be watching). Returns the exit status for it. A second copy on the same directory would
/// write over the first one's progress; so would any copy on a directory that cannot be locked.
int RefuseToStart(const std::string& why, bool tellInABox);

}  // namespace isle
