#include "scene/main/http_request.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/io/http_client_tcp.h"
#include "core/io/stream_peer_tcp.h"
#include "scene/main/timer.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/net_socket_scope.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The HTTP client of the engine cannot dial hosts yet (it needs the resolver):
// this one dials 127.0.0.1 itself for "127.0.0.1" and "localhost" and hands
// the connected stream to the real protocol code, noting every host asked for.
class LoopbackHTTPClient : public HTTPClientTCP {
public:
	static std::vector<std::string> dialled;
	static HTTPClient *make(bool) { return memnew(LoopbackHTTPClient); }

	Error connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_tls) override {
		dialled.push_back(std::string(p_host.utf8().get_data()) + ":" + std::to_string(p_port) + (p_tls.is_valid() ? " tls" : ""));
		if (p_tls.is_valid() || (p_host != "127.0.0.1" && p_host != "localhost")) {
			return ERR_CANT_CONNECT;
		}
		Ref<StreamPeerTCP> socket;
		socket.instantiate();
		if (socket->connect_to_host(IPAddress("127.0.0.1"), p_port) != OK) {
			return ERR_CANT_CONNECT;
		}
		for (int i = 0; i < 2000 && socket->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
			socket->poll();
			usleep(1000);
		}
		if (socket->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
			return ERR_CANT_CONNECT;
		}
		set_connection(socket);
		return OK;
	}
};
std::vector<std::string> LoopbackHTTPClient::dialled;

// Plays an HTTP server on 127.0.0.1: one canned response per connection, in
// order, keeping the request text it read.
class CannedServer {
	LoopbackListener listener;
	std::thread thread;

public:
	std::vector<std::string> responses;
	std::vector<std::string> requests;

	int port() const { return listener.port; }
	void start() {
		thread = std::thread([this] {
			for (const std::string &response : responses) {
				const int fd = listener.accept_one();
				if (fd < 0) {
					return;
				}
				std::string request;
				char buffer[4096];
				while (request.find("\r\n\r\n") == std::string::npos) {
					const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
					if (n <= 0) {
						break;
					}
					request.append(buffer, size_t(n));
				}
				requests.push_back(request);
				send(fd, response.data(), response.size(), MSG_NOSIGNAL);
				shutdown(fd, SHUT_WR);
				while (recv(fd, buffer, sizeof(buffer), 0) > 0) {
				}
				close(fd);
			}
		});
	}
	void join() {
		if (thread.joinable()) {
			thread.join();
		}
	}
	~CannedServer() { join(); }
};

struct Completion : public Object {
	bool done = false;
	int result = -1;
	int code = -1;
	PackedStringArray headers;
	std::string body;
	Thread::ID thread = 0;
	void on_completed(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
		done = true;
		thread = Thread::get_caller_id();
		result = p_result;
		code = p_code;
		headers = p_headers;
		body.assign(reinterpret_cast<const char *>(p_body.ptr()), size_t(p_body.size()));
	}
};

class HTTPRequestTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<Timer>();
		ClassDB::register_class<HTTPRequest>();
	}
	void SetUp() override {
		SceneTreeTest::SetUp();
		saved_create = HTTPClient::_create;
		HTTPClient::_create = &LoopbackHTTPClient::make;
		LoopbackHTTPClient::dialled.clear();
		req = memnew(HTTPRequest);
		root->add_child(req);
		req->connect("request_completed", callable_mp(&completion, &Completion::on_completed));
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
		HTTPClient::_create = saved_create;
	}
	// One step of the request and the deferred calls.
	void run_once() {
		if (req->is_processing_internal()) {
			req->notification(Node::NOTIFICATION_INTERNAL_PROCESS);
		}
		queue.flush();
		usleep(1000);
	}
	// Steps until the request reports, at most about five seconds.
	void run() {
		for (int i = 0; i < 5000 && !completion.done; i++) {
			run_once();
		}
	}
	String url(const CannedServer &p_server, const char *p_path) const { return String(("http://127.0.0.1:" + std::to_string(p_server.port()) + p_path).c_str()); }

	NetSocketScope sockets;
	MessageQueue queue;
	HTTPClient *(*saved_create)(bool) = nullptr;
	HTTPRequest *req = nullptr;
	Completion completion;
};

TEST_F(HTTPRequestTest, RefusedUrlsStartNothing) {
	req->set_timeout(1);
	EXPECT_EQ(req->request("ftp://example.com/x"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(req->request("http://"), ERR_INVALID_PARAMETER);
	// No time-out is left running for a request that never started.
	Timer *timer = Object::cast_to<Timer>(req->get_child(0));
	ASSERT_NE(timer, nullptr);
	EXPECT_TRUE(timer->is_stopped());
	req->set_timeout(-1);
	EXPECT_EQ(req->get_timeout(), 1.0);
}

TEST_F(HTTPRequestTest, SimpleGetDeliversBodyAndHeaders) {
	CannedServer server;
	server.responses = { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Test: yes\r\n\r\nhello" };
	server.start();
	ASSERT_EQ(req->request(url(server, "/a?b=1")), OK);
	EXPECT_EQ(req->request(url(server, "/again")), ERR_BUSY);
	run();
	server.join();
	ASSERT_TRUE(completion.done);
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.code, 200);
	EXPECT_EQ(completion.body, "hello");
	EXPECT_EQ(HTTPRequest::_header_value(completion.headers, "x-TEST"), String("yes"));
	ASSERT_EQ(server.requests.size(), 1u);
	EXPECT_EQ(server.requests[0].rfind("GET /a?b=1 HTTP/1.1\r\n", 0), 0u) << server.requests[0];
	EXPECT_NE(server.requests[0].find("Accept-Encoding: gzip, deflate"), std::string::npos);
}

TEST_F(HTTPRequestTest, RedirectToAnotherHostDropsCredentials) {
	CannedServer target;
	target.responses = { "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" };
	target.start();
	CannedServer first;
	// "localhost" is another host name than "127.0.0.1" for the request.
	first.responses = { "HTTP/1.1 301 Moved\r\nLocation: http://localhost:" + std::to_string(target.port()) + "/there\r\nContent-Length: 0\r\n\r\n" };
	first.start();
	PackedStringArray headers;
	headers.push_back("Authorization: Bearer secret");
	headers.push_back("Content-Type: text/plain");
	ASSERT_EQ(req->request(url(first, "/here"), headers, HTTPClient::METHOD_POST, "data"), OK);
	run();
	first.join();
	target.join();
	ASSERT_TRUE(completion.done);
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.body, "ok");
	ASSERT_EQ(first.requests.size(), 1u);
	EXPECT_NE(first.requests[0].find("Authorization: Bearer secret"), std::string::npos);
	ASSERT_EQ(target.requests.size(), 1u);
	EXPECT_EQ(target.requests[0].rfind("GET /there", 0), 0u) << target.requests[0];
	EXPECT_EQ(target.requests[0].find("Authorization"), std::string::npos);
}

TEST_F(HTTPRequestTest, RedirectLimitAndUnparsableLocation) {
	CannedServer server;
	server.responses = { "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 302 Found\r\nLocation: http://[bad\r\nContent-Length: 0\r\n\r\n" };
	server.start();
	req->set_max_redirects(0);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED));
	EXPECT_EQ(completion.code, 302);

	// A location that does not parse is not followed: the 302 is the answer.
	completion.done = false;
	req->set_max_redirects(8);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	server.join();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.code, 302);
}

TEST_F(HTTPRequestTest, AnnouncedBodyAboveTheLimitIsRefused) {
	CannedServer server;
	server.responses = { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789" };
	server.start();
	req->set_body_size_limit(4);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	server.join();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED));
	EXPECT_EQ(completion.code, 200);
}

TEST_F(HTTPRequestTest, WorkerThreadReportsOnTheMainThread) {
	CannedServer server;
	server.responses = { "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc" };
	server.start();
	req->set_use_threads(true);
	ASSERT_EQ(req->request(url(server, "/t")), OK);
	const Thread::ID main = Thread::get_caller_id();
	run();
	server.join();
	ASSERT_TRUE(completion.done);
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.body, "abc");
	EXPECT_EQ(completion.thread, main);
	EXPECT_EQ(req->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);
}

// p_text compressed as a gzip stream by the engine's own compressor.
std::string gzipped(const std::string &p_text) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	gz->start_compression(false);
	gz->put_data(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
	gz->finish();
	std::string out(size_t(gz->get_available_bytes()), '\0');
	gz->get_data(reinterpret_cast<uint8_t *>(out.data()), int(out.size()));
	return out;
}

TEST_F(HTTPRequestTest, GzipBodiesAreDecodedAndLimitedByTheirDecodedSize) {
	const std::string text(2000, 'z');
	const std::string packed = gzipped(text);
	ASSERT_LT(packed.size(), 200u);
	const std::string response = "HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nContent-Length: " + std::to_string(packed.size()) + "\r\n\r\n" + packed;
	CannedServer server;
	server.responses = { response, response, response };
	server.start();
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.body, text);
	EXPECT_EQ(req->get_downloaded_bytes(), int64_t(packed.size()));

	completion.done = false;
	req->set_body_size_limit(1000);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED));

	// Without gzip accepted the body arrives as it was sent.
	completion.done = false;
	req->set_body_size_limit(-1);
	req->set_accept_gzip(false);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	server.join();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_EQ(completion.body, packed);
}

TEST_F(HTTPRequestTest, SilentServerTimesOut) {
	// Connections are taken by the system's backlog and never answered.
	LoopbackListener silent;
	req->set_timeout(5);
	ASSERT_EQ(req->request(String(("http://127.0.0.1:" + std::to_string(silent.port) + "/").c_str())), OK);
	Timer *timer = Object::cast_to<Timer>(req->get_child(0));
	ASSERT_NE(timer, nullptr);
	EXPECT_FALSE(timer->is_stopped());
	for (int i = 0; i < 20; i++) {
		run_once();
	}
	EXPECT_FALSE(completion.done);
	// The timer's time is up.
	timer->emit_signal("timeout");
	run();
	ASSERT_TRUE(completion.done);
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_TIMEOUT));
	EXPECT_EQ(completion.code, 0);
	EXPECT_EQ(req->get_http_client_status(), HTTPClient::STATUS_DISCONNECTED);
}

TEST_F(HTTPRequestTest, BodyGoesIntoTheDownloadFile) {
	char dir[] = "/tmp/orvex-http-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string file = std::string(dir) + "/body.bin";
	CannedServer server;
	server.responses = { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndata" };
	server.start();
	req->set_download_file(file.c_str());
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	server.join();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
	EXPECT_TRUE(completion.body.empty());
	FILE *f = fopen(file.c_str(), "rb");
	ASSERT_NE(f, nullptr);
	char got[8] = {};
	EXPECT_EQ(fread(got, 1, sizeof(got), f), 4u);
	fclose(f);
	EXPECT_EQ(std::string(got, 4), "data");
	const std::string cleanup = std::string("rm -rf ") + dir;
	(void)system(cleanup.c_str());
}

TEST_F(HTTPRequestTest, HttpsUrlDialsPort443WithTls) {
	EXPECT_EQ(req->request("https://example.com"), ERR_CANT_CONNECT);
	run();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_CANT_CONNECT));
	EXPECT_EQ(LoopbackHTTPClient::dialled, std::vector<std::string>({ "example.com:443 tls" }));
}

TEST_F(HTTPRequestTest, HeaderHelpers) {
	PackedStringArray h;
	h.push_back(" accept-encoding: x");
	h.push_back(":nothing");
	h.push_back("Empty:");
	h.push_back("Time: 12:30");
	EXPECT_TRUE(HTTPRequest::_headers_contain(h, "Accept-Encoding"));
	EXPECT_FALSE(HTTPRequest::_headers_contain(h, "Content-Type"));
	EXPECT_EQ(HTTPRequest::_header_value(h, "time"), String("12:30"));
	EXPECT_EQ(HTTPRequest::_header_value(h, "empty"), String());
}

} // namespace
