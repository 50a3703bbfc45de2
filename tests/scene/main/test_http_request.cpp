#include "scene/main/http_request.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/io/http_client_tcp.h"
#include "core/io/stream_peer_tcp.h"
#include "scene/main/timer.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "drivers/windows/ip_windows.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/net_socket_scope.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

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
		engine = memnew(Engine);
		// The time-out timer counts real frame steps, as the main loop gives.
		engine->set_process_step(0.001);
		SceneTreeTest::SetUp();
		IPWindows::make_default();
		ip = IP::create();
		req = memnew(HTTPRequest);
		root->add_child(req);
		req->connect("request_completed", callable_mp(&completion, &Completion::on_completed));
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
		memdelete(ip);
		IP::set_create_func(nullptr);
		memdelete(engine);
	}
	// One frame of the tree: the request's step and the deferred calls.
	void run_once() {
		tree->process(0.001);
		usleep(1000);
	}
	// Steps until the request reports, at most about five seconds.
	void run() {
		for (int i = 0; i < 5000 && !completion.done; i++) {
			run_once();
		}
	}
	String url(const CannedHTTPServer &p_server, const char *p_path) const { return String(("http://127.0.0.1:" + std::to_string(p_server.port()) + p_path).c_str()); }

	NetSocketScope sockets;
	MessageQueue queue;
	Engine *engine = nullptr;
	IP *ip = nullptr;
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
	CannedHTTPServer server;
	server.add("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Test: yes\r\n\r\nhello");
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

TEST_F(HTTPRequestTest, BodyFormsAndRedirectsThroughTheResolver) {
	std::string big(300000, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = char('a' + i % 23);
	}
	struct Case {
		const char *what;
		std::vector<std::vector<std::string>> connections;
		std::string body;
		const char *last_request;
	};
	const Case cases[] = {
		{ "chunked", { { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n" } }, "hello world", "GET /start " },
		{ "until close", { { "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nstreamed to the end" } }, "streamed to the end", "GET /start " },
		{ "several reads", { { "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + big } }, big, "GET /start " },
		{ "relative redirect", { { "HTTP/1.1 302 Found\r\nLocation: /final\r\nContent-Length: 0\r\n\r\n" }, { "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone" } }, "done", "GET /final " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		completion.done = false;
		completion.body.clear();
		CannedHTTPServer server;
		server.connections = c.connections;
		server.linger_msec = 50;
		server.start();
		ASSERT_EQ(req->request(String(("http://localhost:" + std::to_string(server.port()) + "/start").c_str())), OK);
		run();
		server.join();
		ASSERT_TRUE(completion.done);
		EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_SUCCESS));
		EXPECT_EQ(completion.code, 200);
		EXPECT_TRUE(completion.body == c.body) << completion.body.size() << " bytes";
		ASSERT_EQ(server.requests.size(), c.connections.size());
		EXPECT_EQ(server.requests.back().rfind(c.last_request, 0), 0u) << server.requests.back();
	}
}

TEST_F(HTTPRequestTest, RedirectToAnotherHostDropsCredentials) {
	CannedHTTPServer target;
	target.add("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
	target.start();
	CannedHTTPServer first;
	// "localhost" is another host name than "127.0.0.1" for the request.
	first.add("HTTP/1.1 301 Moved\r\nLocation: http://localhost:" + std::to_string(target.port()) + "/there\r\nContent-Length: 0\r\n\r\n");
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
	CannedHTTPServer server;
	server.connections = { { "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n" }, { "HTTP/1.1 302 Found\r\nLocation: http://[bad\r\nContent-Length: 0\r\n\r\n" } };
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
	CannedHTTPServer server;
	server.add("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789");
	server.start();
	req->set_body_size_limit(4);
	ASSERT_EQ(req->request(url(server, "/")), OK);
	run();
	server.join();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_BODY_SIZE_LIMIT_EXCEEDED));
	EXPECT_EQ(completion.code, 200);
}

TEST_F(HTTPRequestTest, WorkerThreadReportsOnTheMainThread) {
	CannedHTTPServer server;
	server.add("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc");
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
	CannedHTTPServer server;
	server.connections = { { response }, { response }, { response } };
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
	// Each frame is a millisecond: the time-out comes after 50 frames.
	req->set_timeout(0.05);
	ASSERT_EQ(req->request(String(("http://127.0.0.1:" + std::to_string(silent.port) + "/").c_str())), OK);
	Timer *timer = Object::cast_to<Timer>(req->get_child(0));
	ASSERT_NE(timer, nullptr);
	EXPECT_FALSE(timer->is_stopped());
	for (int i = 0; i < 20; i++) {
		run_once();
	}
	EXPECT_FALSE(completion.done);
	EXPECT_EQ(req->get_http_client_status(), HTTPClient::STATUS_REQUESTING);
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
	CannedHTTPServer server;
	server.add("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndata");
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

TEST_F(HTTPRequestTest, HttpsUrlNeedsATlsImplementation) {
	ErrorCapture errors;
	EXPECT_EQ(req->request("https://example.com"), ERR_CANT_CONNECT);
	run();
	EXPECT_EQ(completion.result, int(HTTPRequest::RESULT_CANT_CONNECT));
	EXPECT_TRUE(errors.contains("HTTPS is not available in this build."));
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
