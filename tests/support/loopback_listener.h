// A listening POSIX socket on 127.0.0.1 with a port the system chose, for
// tests that play the server side of a protocol byte for byte while the
// engine's own stream peers connect to it.
#pragma once

struct LoopbackListener {
	int fd = -1;
	int port = 0;

	LoopbackListener();
	~LoopbackListener();
	// The next connection (blocking), or -1.
	int accept_one() const;
};
