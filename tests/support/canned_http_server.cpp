#include "tests/support/canned_http_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr int WAIT_MSEC = 5000;

bool wait_readable(int p_fd) {
	pollfd pfd = { p_fd, POLLIN, 0 };
	return ::poll(&pfd, 1, WAIT_MSEC) == 1;
}

// One request: the head up to its empty line, then Content-Length bytes.
bool read_request(int p_fd, std::string &r_request) {
	r_request.clear();
	char c;
	while (r_request.find("\r\n\r\n") == std::string::npos) {
		if (!wait_readable(p_fd) || recv(p_fd, &c, 1, 0) != 1) {
			return false;
		}
		r_request += c;
	}
	size_t body = 0;
	const size_t at = r_request.find("Content-Length: ");
	if (at != std::string::npos) {
		body = size_t(strtoul(r_request.c_str() + at + 16, nullptr, 10));
	}
	while (body > 0) {
		if (!wait_readable(p_fd) || recv(p_fd, &c, 1, 0) != 1) {
			return false;
		}
		r_request += c;
		body--;
	}
	return true;
}

} // namespace

void CannedHTTPServer::start() {
	thread = std::thread([this] { _serve(); });
}

void CannedHTTPServer::join() {
	if (thread.joinable()) {
		thread.join();
	}
}

void CannedHTTPServer::_serve() {
	for (const std::vector<std::string> &responses : connections) {
		if (!wait_readable(listener.fd)) {
			return;
		}
		const int fd = listener.accept_one();
		if (fd < 0) {
			return;
		}
		for (const std::string &response : responses) {
			std::string request;
			if (!read_request(fd, request)) {
				break;
			}
			requests.push_back(request);
			send(fd, response.data(), response.size(), MSG_NOSIGNAL);
		}
		if (linger_msec > 0) {
			std::this_thread::sleep_for(std::chrono::milliseconds(linger_msec));
		}
		shutdown(fd, SHUT_WR);
		char buffer[256];
		while (wait_readable(fd) && recv(fd, buffer, sizeof(buffer), 0) > 0) {
		}
		::close(fd);
	}
}
