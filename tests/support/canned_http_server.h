// A scripted HTTP server on 127.0.0.1 (a port the system chose) for tests of
// the engine's HTTP client and request node. It takes the connections in
// turn; on each it reads one request (head, then a Content-Length body) per
// canned response, keeps the request text, sends the response, and after the
// connection's last response closes its side and waits for the client to
// close. Every wait is bounded (five seconds), so a client that never comes
// leaves the thread instead of hanging the test.
#pragma once

#include "tests/support/loopback_listener.h"

#include <string>
#include <thread>
#include <vector>

class CannedHTTPServer {
	LoopbackListener listener;
	std::thread thread;

	void _serve();

public:
	// One entry per connection, each the responses sent on it in order.
	std::vector<std::vector<std::string>> connections;
	// How long the server waits after a connection's last response before
	// closing its side, so the close arrives apart from the data.
	int linger_msec = 0;
	// Every request received (head and body), in order; read after join.
	std::vector<std::string> requests;

	int port() const { return listener.port; }
	// One connection answering one request with p_response.
	void add(const std::string &p_response) { connections.push_back({ p_response }); }
	void start();
	void join();
	~CannedHTTPServer() { join(); }
};
