#include "core/io/http_client_tcp.h"
#include "core/io/stream_peer_tcp.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

std::string bytes_str(const PackedByteArray &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

// An in-memory peer: the test queues what the server sends and reads what
// the client wrote. Reads and writes can be limited to a few bytes per call,
// and a closed peer answers reads past its data with ERR_FILE_EOF.
class ScriptedStream : public StreamPeer {
	VXCLASS(ScriptedStream, StreamPeer);

public:
	std::string incoming;
	size_t read_pos = 0;
	std::string written;
	bool closed = false;
	int max_write = INT_MAX;
	int max_read = INT_MAX;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		written.append(reinterpret_cast<const char *>(p_data), size_t(p_bytes));
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = std::min(p_bytes, max_write);
		written.append(reinterpret_cast<const char *>(p_data), size_t(r_sent));
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int rec = 0;
		const Error err = get_partial_data(p_buffer, p_bytes, rec);
		return err == OK && rec == p_bytes ? OK : ERR_FILE_EOF;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const size_t avail = incoming.size() - read_pos;
		if (avail == 0) {
			r_received = 0;
			return closed ? ERR_FILE_EOF : OK;
		}
		r_received = int(std::min({ size_t(p_bytes), avail, size_t(max_read) }));
		memcpy(p_buffer, incoming.data() + read_pos, size_t(r_received));
		read_pos += size_t(r_received);
		return OK;
	}
	int get_available_bytes() const override { return int(incoming.size() - read_pos); }
};

class HTTPClientTest : public testing::Test {
protected:
	NetSocketScope sockets; // every client owns a TCP stream
	Ref<HTTPClientTCP> client;
	Ref<ScriptedStream> stream;

	void SetUp() override {
		client.instantiate();
		stream.instantiate();
	}

	// The host fields come from connect_to_host, which finds no resolver
	// here; the stream is then given directly.
	void connect(const char *p_host = "server1", int p_port = 80) {
		ErrorCapture errors;
		EXPECT_EQ(client->connect_to_host(p_host, p_port), ERR_CANT_RESOLVE);
		client->set_connection(stream);
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	}

	// Sends a request and feeds p_response; polls until the head is read.
	void exchange(HTTPClient::Method p_method, const char *p_url, const std::string &p_response, const Vector<String> &p_headers = Vector<String>()) {
		ASSERT_EQ(client->request(p_method, p_url, p_headers, nullptr, 0), OK);
		stream->incoming += p_response;
		for (int i = 0; i < 100 && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
			client->poll();
		}
	}

	std::string request_text(HTTPClient::Method p_method, const char *p_url, const Vector<String> &p_headers, const std::string &p_body = "") {
		stream->written.clear();
		EXPECT_EQ(client->request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(p_body.data()), int(p_body.size())), OK);
		client->poll();
		client->close();
		client->set_connection(stream);
		return stream->written;
	}
};

const std::string UA = "User-Agent: OrvexEngine/4.6.1.stable.official (Windows)\r\n";

} // namespace

TEST_F(HTTPClientTest, GetRequestAndFixedLengthResponse) {
	connect();
	exchange(HTTPClient::METHOD_GET, "/index.html", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nX-Test: yes\r\n\r\nhello world");
	EXPECT_EQ(stream->written, "GET /index.html HTTP/1.1\r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_code(), 200);
	EXPECT_EQ(client->get_response_body_length(), 11);
	EXPECT_FALSE(client->is_response_chunked());
	EXPECT_TRUE(client->has_response());
	// The head was read to its end and no further.
	EXPECT_EQ(stream->read_pos, stream->incoming.size() - 11);

	stream->max_read = 4;
	std::string body;
	while (client->get_status() == HTTPClient::STATUS_BODY) {
		body += bytes_str(client->read_response_body_chunk());
	}
	EXPECT_EQ(body, "hello world");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// Headers are handed over once.
	List<String> headers;
	ASSERT_EQ(client->get_response_headers(&headers), OK);
	ASSERT_EQ(headers.size(), 2);
	EXPECT_EQ(str(headers.front()->get()), "Content-Length: 11");
	EXPECT_EQ(client->get_response_headers(&headers), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(client->has_response());
	EXPECT_TRUE(client->_get_response_headers_as_dictionary().is_empty());
}

TEST_F(HTTPClientTest, AutomaticHeaders) {
	struct Case {
		const char *what;
		const char *host;
		int port;
		HTTPClient::Method method;
		std::vector<const char *> headers;
		std::string body;
		std::string expected;
	};
	const Case cases[] = {
		{ "other port", "server1", 8080, HTTPClient::METHOD_GET, {}, "", "GET / HTTP/1.1\r\nHost: server1:8080\r\n" + UA + "Accept: */*\r\n\r\n" },
		{ "own host", "server1", 80, HTTPClient::METHOD_GET, { "host: other" }, "", "GET / HTTP/1.1\r\nhost: other\r\n" + UA + "Accept: */*\r\n\r\n" },
		// Sent as given; only a header starting with the name suppresses.
		{ "spaces kept", "server1", 80, HTTPClient::METHOD_GET, { "  Host: a  " }, "", "GET / HTTP/1.1\r\n  Host: a  \r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n" },
		{ "Accept-Encoding keeps Accept", "server1", 80, HTTPClient::METHOD_GET, { "Accept-Encoding: gzip" }, "", "GET / HTTP/1.1\r\nAccept-Encoding: gzip\r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n" },
		{ "own agent and accept", "server1", 80, HTTPClient::METHOD_GET, { "user-agent: me", "ACCEPT: text/plain" }, "", "GET / HTTP/1.1\r\nuser-agent: me\r\nACCEPT: text/plain\r\nHost: server1\r\n\r\n" },
		{ "POST without body", "server1", 80, HTTPClient::METHOD_POST, {}, "", "POST / HTTP/1.1\r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n" },
		{ "POST with body", "server1", 80, HTTPClient::METHOD_POST, {}, "a=1", "POST / HTTP/1.1\r\nHost: server1\r\nContent-Length: 3\r\n" + UA + "Accept: */*\r\n\r\na=1" },
	};
	for (const Case &c : cases) {
		SetUp();
		connect(c.host, c.port);
		Vector<String> headers;
		for (const char *h : c.headers) {
			headers.push_back(h);
		}
		EXPECT_EQ(request_text(c.method, "/", headers, c.body), c.expected) << c.what;
	}

	// Through an HTTP proxy the target is absolute, with the port always.
	SetUp();
	client->set_http_proxy("proxy.test", 3128);
	connect("server1", 80);
	EXPECT_EQ(request_text(HTTPClient::METHOD_GET, "/a?b=1", Vector<String>()), "GET http://server1:80/a?b=1 HTTP/1.1\r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n");
}

TEST_F(HTTPClientTest, RequestTargetsAndRefusals) {
	struct Case {
		HTTPClient::Method method;
		const char *url;
		bool ok;
	};
	const Case cases[] = {
		{ HTTPClient::METHOD_OPTIONS, "*", true },
		{ HTTPClient::METHOD_GET, "*", false },
		{ HTTPClient::METHOD_CONNECT, "server1:443", true },
		{ HTTPClient::METHOD_CONNECT, "a:", false },
		{ HTTPClient::METHOD_CONNECT, ":443", false },
		{ HTTPClient::METHOD_GET, "server1/x", false },
		{ HTTPClient::METHOD_GET, "HTTP://x", false },
		{ HTTPClient::METHOD_GET, "http://x/y", true },
		{ HTTPClient::METHOD_OPTIONS, "/z", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(HTTPClientTCP::_check_request_url(c.method, c.url), c.ok) << c.method << " " << c.url;
	}

	ErrorCapture errors;
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_INVALID_PARAMETER"));
	connect();
	EXPECT_EQ(client->request(HTTPClient::METHOD_MAX, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "x", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Condition \"!_check_request_url(p_method, p_url)\" is true. Returning: ERR_INVALID_PARAMETER"));
	Vector<String> bad;
	bad.push_back("Accept: */*");
	bad.push_back(":x");
	EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", bad, nullptr, 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Invalid HTTP header at index 1: String must contain header-value pair, delimited by ':', but was: ':x'."));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, ResponseHeads) {
	struct Case {
		const char *what;
		std::string head;
		HTTPClient::Status status;
		int code;
		int headers;
		bool chunked;
	};
	const Case cases[] = {
		{ "no content", "HTTP/1.1 204 No Content\r\n\r\n", HTTPClient::STATUS_CONNECTED, 204, 0, false },
		{ "LF only", "HTTP/1.1 200 OK\nContent-Length: 0\n\n", HTTPClient::STATUS_BODY, 200, 1, false },
		{ "until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", HTTPClient::STATUS_BODY, 200, 1, false },
		{ "chunked in any case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n", HTTPClient::STATUS_BODY, 200, 1, true },
		{ "chunked after gzip is not chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", HTTPClient::STATUS_CONNECTED, 200, 1, false },
		{ "no status line", "Server: odd\r\n\r\n", HTTPClient::STATUS_CONNECTED, 200, 1, false },
		// Informational heads are not the answer.
		{ "100 Continue first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", HTTPClient::STATUS_BODY, 404, 1, false },
		{ "two informational heads", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\nHTTP/1.1 201 Created\r\n\r\n", HTTPClient::STATUS_CONNECTED, 201, 0, false },
	};
	for (const Case &c : cases) {
		SetUp();
		connect();
		exchange(HTTPClient::METHOD_GET, "/", c.head);
		EXPECT_EQ(client->get_status(), c.status) << c.what;
		EXPECT_EQ(client->get_response_code(), c.code) << c.what;
		List<String> headers;
		client->get_response_headers(&headers);
		EXPECT_EQ(headers.size(), c.headers) << c.what;
		EXPECT_EQ(client->is_response_chunked(), c.chunked) << c.what;
	}
}

TEST_F(HTTPClientTest, BrokenHeadsEndTheConnection) {
	struct Case {
		const char *what;
		std::string head;
		bool closed;
		const char *report;
	};
	const Case cases[] = {
		{ "server closes inside the head", "HTTP/1.1 200 OK\r\nContent-", true, nullptr },
		{ "negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, "negative Content-Length" },
		{ "endless head", "HTTP/1.1 200 OK\r\n" + std::string(HTTPClientTCP::MAX_HEAD_SIZE, 'x'), false, "HTTP response head is longer than" },
	};
	for (const Case &c : cases) {
		SetUp();
		connect();
		stream->closed = c.closed;
		ErrorCapture errors;
		exchange(HTTPClient::METHOD_GET, "/", c.head);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR) << c.what;
		EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR) << c.what;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
		}
	}
}

TEST_F(HTTPClientTest, ChunkedBody) {
	connect();
	exchange(HTTPClient::METHOD_GET, "/", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nA;x=y\r\n");
	ASSERT_TRUE(client->is_response_chunked());
	EXPECT_EQ(bytes_str(client->read_response_body_chunk()), "hello");
	{
		ErrorCapture errors;
		EXPECT_TRUE(client->read_response_body_chunk().is_empty());
		EXPECT_TRUE(errors.contains("HTTP Chunk len not in hex!!"));
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
	}

	// A chunk split over reads comes whole; the trailer ends the body.
	SetUp();
	connect();
	exchange(HTTPClient::METHOD_GET, "/", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
	stream->incoming += "b\r\nhello";
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	stream->incoming += " world\r\n0\r\nX-Trailer: 1\r\n\r\n";
	EXPECT_EQ(bytes_str(client->read_response_body_chunk()), "hello world");
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	struct Case {
		const char *what;
		std::string chunk;
		const char *report;
	};
	const Case cases[] = {
		{ "largest chunk size", "1000000\r\n", nullptr },
		{ "too big", "1000001\r\n", "HTTP Chunk too big!! >16mb" },
		{ "size line too long", std::string(40, '0'), "HTTP Invalid chunk hex len" },
		{ "bad terminator", "3\r\nabcXY", "HTTP Invalid chunk terminator (not \\r\\n)" },
	};
	for (const Case &c : cases) {
		SetUp();
		connect();
		exchange(HTTPClient::METHOD_GET, "/", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + c.chunk);
		ErrorCapture errors;
		EXPECT_TRUE(client->read_response_body_chunk().is_empty()) << c.what;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
			EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTION_ERROR) << c.what;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u) << c.what;
			EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY) << c.what;
		}
	}
}

TEST_F(HTTPClientTest, BodiesWithoutLength) {
	// HEAD: the length does not apply.
	connect();
	exchange(HTTPClient::METHOD_HEAD, "/", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	EXPECT_EQ(client->get_response_body_length(), 0);
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// Until the server closes; pieces of at most the read chunk size.
	SetUp();
	connect();
	client->set_read_chunk_size(256);
	exchange(HTTPClient::METHOD_GET, "/", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(300, 'z'));
	EXPECT_EQ(client->read_response_body_chunk().size(), 256);
	EXPECT_EQ(client->read_response_body_chunk().size(), 44);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	stream->closed = true;
	EXPECT_TRUE(client->read_response_body_chunk().is_empty());
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
}

TEST_F(HTTPClientTest, PartialWritesAndBlockingMode) {
	connect();
	stream->max_write = 5;
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), OK);
	int polls = 0;
	const size_t full = std::string("GET / HTTP/1.1\r\nHost: server1\r\n" + UA + "Accept: */*\r\n\r\n").size();
	while (stream->written.size() < full && polls < 1000) {
		ASSERT_EQ(client->poll(), OK);
		polls++;
	}
	EXPECT_EQ(polls, int((full + 4) / 5));

	// Blocking reads wait for the whole piece (the stream hands 3 bytes a call).
	SetUp();
	connect();
	client->set_blocking_mode(true);
	stream->max_read = 3;
	exchange(HTTPClient::METHOD_GET, "/", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789");
	EXPECT_EQ(bytes_str(client->read_response_body_chunk()), "0123456789");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, ConnectChecksItsArguments) {
	struct Case {
		const char *what;
		const char *host;
		int port;
		Ref<TLSOptions> options;
		Error expected;
		const char *report;
	};
	const Case cases[] = {
		{ "three characters", "abc", 80, Ref<TLSOptions>(), ERR_INVALID_PARAMETER, "Condition \"conn_host.length() < HOST_MIN_LEN\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ "four characters", "abcd", 80, Ref<TLSOptions>(), ERR_CANT_RESOLVE, "No host name resolver exists." },
		{ "server options", "server1", 443, TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>()), ERR_INVALID_PARAMETER, "tls_options->is_server()" },
		{ "https scheme", "https://server1", -1, Ref<TLSOptions>(), ERR_UNAVAILABLE, "HTTPS is not available in this build." },
		// A plain URL drops the given options.
		{ "http scheme in capitals", "HTTP://server1", 8080, TLSOptions::client(), ERR_CANT_RESOLVE, "No host name resolver exists." },
	};
	for (const Case &c : cases) {
		SetUp();
		ErrorCapture errors;
		EXPECT_EQ(client->connect_to_host(c.host, c.port, c.options), c.expected) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
	// The stored host and port serve the Host header of a given stream.
	client->set_connection(stream);
	EXPECT_EQ(request_text(HTTPClient::METHOD_GET, "/", Vector<String>()), "GET / HTTP/1.1\r\nHost: server1:8080\r\n" + UA + "Accept: */*\r\n\r\n");

	ErrorCapture errors;
	client->set_connection(Ref<StreamPeer>());
	EXPECT_TRUE(errors.contains("Connection is not a reference to a valid StreamPeer object."));
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
}

TEST_F(HTTPClientTest, ReadChunkSizeLimits) {
	for (int ok : { 256, 1 << 24 }) {
		client->set_read_chunk_size(ok);
		EXPECT_EQ(client->get_read_chunk_size(), ok);
	}
	ErrorCapture errors;
	for (int bad : { 255, (1 << 24) + 1 }) {
		client->set_read_chunk_size(bad);
		EXPECT_EQ(client->get_read_chunk_size(), 1 << 24);
	}
	EXPECT_TRUE(errors.contains("Condition \"p_size < 256 || p_size > (1 << 24)\" is true."));
}

TEST(HTTPClient, QueryStringsAndHeaderChecks) {
	NetSocketScope sockets;
	Ref<HTTPClient> client = HTTPClient::create();
	ASSERT_TRUE(client.is_valid());
	EXPECT_TRUE(Object::cast_to<HTTPClientTCP>(*client) != nullptr);

	Dictionary d;
	d["a"] = 1;
	d["b"] = Variant();
	Array c;
	c.push_back("x y");
	c.push_back(2);
	d["c"] = c;
	EXPECT_EQ(str(client->query_string_from_dict(d)), "a=1&b&c=x%20y&c=2");
	EXPECT_EQ(str(client->query_string_from_dict(Dictionary())), "");
	Dictionary only_empty;
	only_empty["k"] = Array();
	EXPECT_EQ(str(client->query_string_from_dict(only_empty)), "");
	Dictionary encoded;
	String u;
	u.append_utf8("\xc3\xbc");
	encoded[u] = "a~b.c-d_e";
	EXPECT_EQ(str(client->query_string_from_dict(encoded)), "%C3%BC=a~b.c-d_e");

	ErrorCapture errors;
	Vector<String> headers;
	headers.push_back(" ");
	EXPECT_EQ(client->verify_headers(headers), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Invalid HTTP header at index 0: empty."));
	headers.clear();
	headers.push_back("X-Empty:");
	EXPECT_EQ(client->verify_headers(headers), OK);
}

TEST_F(HTTPClientTest, ScriptFormsOfRequestAndHeaders) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_custom_instance_class<HTTPClient>();
	ClassDB::register_class<HTTPClientTCP>();
	// Scripts instantiating HTTPClient get the TCP client.
	Ref<HTTPClient> made = Object::cast_to<HTTPClient>(ClassDB::instantiate("HTTPClient"));
	ASSERT_TRUE(made.is_valid());
	EXPECT_NE(Object::cast_to<HTTPClientTCP>(*made), nullptr);
	connect();
	Callable::CallError ce;
	const Variant method = int64_t(HTTPClient::METHOD_POST);
	const Variant url = "/";
	const Variant headers = PackedStringArray();
	String e_acute;
	e_acute.append_utf8("\xc3\xa9");
	const Variant body = e_acute;
	const Variant *args[] = { &method, &url, &headers, &body };
	EXPECT_EQ(int(client->callp("request", args, 4, ce)), int(OK));
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	client->poll();
	EXPECT_NE(stream->written.find("Content-Length: 2\r\n"), std::string::npos);
	EXPECT_EQ(stream->written.substr(stream->written.size() - 2), "\xc3\xa9");

	stream->incoming = "HTTP/1.1 200 OK\r\nA: 1\r\nA: 2\r\nB\r\nC:x:y\r\n\r\n";
	stream->read_pos = 0;
	client->poll();
	const Dictionary dict = client->_get_response_headers_as_dictionary();
	EXPECT_EQ(dict.size(), 2);
	EXPECT_EQ(str(dict["A"]), "2");
	EXPECT_EQ(str(dict["C"]), "x:y");
}

TEST(HTTPClientThreads, TalksToALoopbackServer) {
	LoopbackListener listener;
	ASSERT_GE(listener.fd, 0);
	std::string received;
	// The server: reads one request head, answers with a chunked body of two
	// pieces and a second, fixed-length response to a second request.
	std::thread server([&]() {
		const int conn = listener.accept_one();
		if (conn < 0) {
			return;
		}
		auto read_head = [&]() {
			std::string head;
			char c;
			while (head.find("\r\n\r\n") == std::string::npos && recv(conn, &c, 1, 0) == 1) {
				head += c;
			}
			received += head;
		};
		read_head();
		const std::string first = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nloop\r\n5\r\nback!\r\n0\r\n\r\n";
		send(conn, first.data(), first.size(), MSG_NOSIGNAL);
		read_head();
		const std::string second = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nbye";
		send(conn, second.data(), second.size(), MSG_NOSIGNAL);
		::close(conn);
	});

	NetSocketScope sockets;
	Ref<StreamPeerTCP> socket;
	socket.instantiate();
	ASSERT_EQ(socket->connect_to_host(IPAddress("127.0.0.1"), listener.port), OK);
	for (int i = 0; i < 2000 && socket->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		socket->poll();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_EQ(socket->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	Ref<HTTPClientTCP> client;
	client.instantiate();
	client->set_connection(socket);

	// Bounded polling: each round sleeps a millisecond, at most five seconds.
	auto wait_while = [&](HTTPClient::Status p_status) {
		for (int i = 0; i < 5000 && client->get_status() == p_status; i++) {
			client->poll();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	};
	std::string body;
	auto read_body = [&]() {
		for (int i = 0; i < 5000 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
			body += bytes_str(client->read_response_body_chunk());
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	};

	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/first", Vector<String>(), nullptr, 0), OK);
	wait_while(HTTPClient::STATUS_REQUESTING);
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_BODY);
	read_body();
	EXPECT_EQ(body, "loopback!");
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

	// The same connection carries the next request.
	body.clear();
	ASSERT_EQ(client->request(HTTPClient::METHOD_GET, "/second", Vector<String>(), nullptr, 0), OK);
	wait_while(HTTPClient::STATUS_REQUESTING);
	read_body();
	EXPECT_EQ(body, "bye");
	server.join();
	EXPECT_NE(received.find("GET /first HTTP/1.1\r\n"), std::string::npos);
	EXPECT_NE(received.find("GET /second HTTP/1.1\r\n"), std::string::npos);
}
