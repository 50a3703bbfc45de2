// Checks for code that runs in a death-test child process (registrations and
// process-wide caches that cannot be undone): a failed check prints what
// failed and ends the child with 1, so the parent's EXPECT_EXIT(..., 0) fails.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHILD_CHECK(m_cond)                             \
	if (!(m_cond)) {                                    \
		fprintf(stderr, "check failed: %s\n", #m_cond); \
		std::exit(1);                                   \
	}
