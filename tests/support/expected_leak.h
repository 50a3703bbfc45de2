// For tests that check a leak report: what is allocated while an
// ExpectedLeak lives is kept out of the leak checker's exit report, since
// the engine keeps leaked records alive on purpose after reporting them.
#pragma once

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

class ExpectedLeak {
#ifdef __SANITIZE_ADDRESS__
	__lsan::ScopedDisabler disabler;
#endif

public:
	// User-provided, so a scope holding one is not an unused variable.
	ExpectedLeak() {}
	~ExpectedLeak() {}
};
