// The crash handler: on an access violation (signal 11), a floating-point
// fault (8) or an illegal instruction (4) it prints a crash report through
// the engine's error output (banner, signal, engine version, the project's
// crash message, the native backtrace with function, file and line, every
// script language's backtrace) and lets the fault end the process with the
// system's default action. Installed by OS_Windows::initialize; disabled by
// the "--disable-crash-handler" option, after which faults take the default
// path at once. The report runs on the faulting thread and takes no locks.
#pragma once

class CrashHandler {
	bool disabled = false;

public:
	void initialize();
	// Restores the default actions; idempotent.
	void disable();
	bool is_disabled() const { return disabled; }
};
