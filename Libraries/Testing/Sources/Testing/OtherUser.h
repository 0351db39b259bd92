#pragma once

#include <string>
#include <sys/types.h>

// Whether a child of this process can run as another user, user and group id `id` (setgid, then
// setuid), as a test of what that user's files or objects do to ours needs: root can; an ordinary
// user cannot, nor can the root of a user namespace that does not map the id (`unshare -r`); and a
// process of that id already is no other user. Empty when it can; otherwise why not
// ("setuid(65534): Invalid argument"), for the test's GTEST_SKIP. Ask before starting a child that
// answers on a pipe: a child that cannot change its id never answers.
std::string WhyNoProcessAsUser(uid_t id);
