// Stands in for the debugging tool (the program at the other end of the
// remote debugger connection, outside the engine): listens on 127.0.0.1,
// takes one connection and exchanges length-prefixed, value-encoded frames
// with it over plain POSIX calls, so tests see the bytes the engine sends.
// Every wait is bounded.
#pragma once

#include "core/variant/array.h"
#include "tests/support/loopback_listener.h"

#include <cstdint>
#include <vector>

class DebugToolPeer {
	LoopbackListener listener;
	int fd = -1;
	std::vector<uint8_t> pending;

	bool _fill(size_t p_bytes, int p_timeout_msec);

public:
	int port() const { return listener.port; }
	// Waits for the game's connection; false when none came in time.
	bool accept(int p_timeout_msec = 5000);
	// Sends raw bytes, or one frame holding p_value.
	bool send_raw(const std::vector<uint8_t> &p_bytes);
	bool send(const Variant &p_value);
	// The next frame's value; false when none arrived in time or it does not
	// decode.
	bool receive(Variant &r_value, int p_timeout_msec = 5000);
	// True once the game closed the connection (within the timeout).
	bool wait_closed(int p_timeout_msec = 5000);
	void close();
	~DebugToolPeer();
};
