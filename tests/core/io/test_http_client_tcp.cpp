#include "core/io/http_client_tcp.h"

#include "drivers/windows/ip_windows.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"
#include "tests/support/tls_stream_stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The platform resolver, with a few names of the tests' own: one whose
// first address refuses connections (nothing listens on 127.0.0.2) and one
// that resolves to nothing without asking the system.
class LoopbackIP : public IPWindows {
protected:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		if (p_hostname == "fallback.test") {
			r_addresses.push_back(IPAddress("127.0.0.2"));
			r_addresses.push_back(IPAddress("127.0.0.1"));
		} else if (p_hostname != "nowhere.test") {
			IPWindows::_resolve_hostname(r_addresses, p_hostname, p_type);
		}
	}

public:
	static IP *make() { return memnew(LoopbackIP); }
};

class HTTPDialTest : public testing::Test {
protected:
	NetSocketScope sockets;
	IP *ip = nullptr;
	Ref<HTTPClientTCP> client;

	void SetUp() override {
		IP::set_create_func(&LoopbackIP::make);
		ip = IP::create();
		ASSERT_NE(ip, nullptr);
		client.instantiate();
	}
	void TearDown() override {
		client.unref();
		memdelete(ip);
		IP::set_create_func(nullptr);
		StreamPeerTLS::set_create_func(nullptr);
		TLSStreamStandIn::fail_handshake = false;
		TLSStreamStandIn::server_names.clear();
	}

	// Polls while the client is between states; bounded to about five seconds.
	void settle() {
		for (int i = 0; i < 5000; i++) {
			const HTTPClient::Status s = client->get_status();
			if (s != HTTPClient::STATUS_RESOLVING && s != HTTPClient::STATUS_CONNECTING && s != HTTPClient::STATUS_REQUESTING) {
				return;
			}
			client->poll();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	// One request and its whole body, polled the way a caller would.
	std::string fetch(const char *p_path) {
		EXPECT_EQ(client->request(HTTPClient::METHOD_GET, p_path, Vector<String>(), nullptr, 0), OK);
		settle();
		std::string body;
		for (int i = 0; i < 5000 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
			client->poll();
			if (client->get_status() != HTTPClient::STATUS_BODY) {
				break;
			}
			const PackedByteArray piece = client->read_response_body_chunk();
			body.append(reinterpret_cast<const char *>(piece.ptr()), size_t(piece.size()));
			if (piece.is_empty()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		return body;
	}
};

} // namespace

TEST_F(HTTPDialTest, AddressLiteralCarriesEveryBodyFormOnOneConnection) {
	for (bool blocking : { false, true }) {
		SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
		CannedHTTPServer server;
		server.connections = { {
				"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfixed",
				"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nchun\r\n3\r\nked\r\n0\r\n\r\n",
				"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the server closes",
		} };
		server.linger_msec = 50;
		server.start();
		client.instantiate();
		client->set_blocking_mode(blocking);
		// An address needs no look-up: the connection starts at once.
		ASSERT_EQ(client->connect_to_host("127.0.0.1", server.port()), OK);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTING);
		settle();
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);

		EXPECT_EQ(fetch("/fixed"), "fixed");
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		EXPECT_EQ(client->poll(), OK);
		EXPECT_EQ(fetch("/chunked"), "chunked");
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		// A body without length ends with the server's close, not an error.
		EXPECT_EQ(fetch("/close"), "until the server closes");
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
		server.join();

		ASSERT_EQ(server.requests.size(), 3u);
		const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
		EXPECT_EQ(server.requests[1].rfind("GET /chunked HTTP/1.1\r\n" + host, 0), 0u) << server.requests[1];
	}
}

TEST_F(HTTPDialTest, HostNamesGoThroughTheResolver) {
	struct Case {
		const char *host;
		const char *why;
	};
	const Case cases[] = {
		{ "localhost", "the system's own name" },
		{ "http://localhost", "a scheme in front" },
		{ "fallback.test", "the first address refuses; the next one is tried" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.why);
		CannedHTTPServer server;
		server.add("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
		server.start();
		client.instantiate();
		ErrorCapture errors; // a refused candidate is reported by the stream
		ASSERT_EQ(client->connect_to_host(c.host, server.port()), OK);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_RESOLVING);
		settle();
		ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
		EXPECT_EQ(fetch("/"), "hi");
		client->close();
		server.join();
		ASSERT_EQ(server.requests.size(), 1u);
		const std::string name = std::string(c.host).substr(std::string(c.host).find("//") == std::string::npos ? 0 : 7);
		EXPECT_NE(server.requests[0].find("Host: " + name + ":" + std::to_string(server.port()) + "\r\n"), std::string::npos) << server.requests[0];
	}
}

TEST_F(HTTPDialTest, FailuresToResolveAndToConnect) {
	int free_port = 0;
	{
		LoopbackListener closed;
		free_port = closed.port;
	}
	ErrorCapture errors;
	struct Case {
		const char *host;
		HTTPClient::Status expected;
		Error poll_error;
	};
	const Case cases[] = {
		{ "127.0.0.1", HTTPClient::STATUS_CANT_CONNECT, ERR_CANT_CONNECT },
		{ "localhost", HTTPClient::STATUS_CANT_CONNECT, ERR_CANT_CONNECT },
		{ "nowhere.test", HTTPClient::STATUS_CANT_RESOLVE, ERR_CANT_RESOLVE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.host);
		const Error err = client->connect_to_host(c.host, free_port);
		if (err == OK) {
			settle();
		}
		EXPECT_EQ(client->get_status(), c.expected);
		// The failure stays until the next connect_to_host or close.
		EXPECT_EQ(client->poll(), c.poll_error);
		EXPECT_EQ(client->get_status(), c.expected);
		EXPECT_EQ(client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0), ERR_INVALID_PARAMETER);
	}
}

TEST_F(HTTPDialTest, PendingLookUpsAreReleased) {
	// Each connect, close and destruction hands its resolver slot back, so
	// more clients than the queue holds can come and go.
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES + 8; i++) {
		ASSERT_EQ(client->connect_to_host("nowhere.test", 80), OK) << i;
		if (i % 2) {
			client->close();
		} else {
			client.instantiate();
		}
	}
	// With every slot taken the name cannot even be queued.
	std::vector<IP::ResolverID> held;
	{
		ErrorCapture errors;
		for (IP::ResolverID id; (id = ip->resolve_hostname_queue_item("nowhere.test")) != IP::RESOLVER_INVALID_ID;) {
			held.push_back(id);
		}
		EXPECT_EQ(client->connect_to_host("localhost", 80), ERR_CANT_RESOLVE);
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_RESOLVE);
	}
	EXPECT_EQ(held.size(), size_t(IP::RESOLVER_MAX_QUERIES));
	for (IP::ResolverID id : held) {
		ip->erase_resolve_item(id);
	}
}

TEST_F(HTTPDialTest, HttpProxyGetsAbsoluteTargets) {
	CannedHTTPServer proxy;
	proxy.add("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
	proxy.start();
	client->set_http_proxy("127.0.0.1", proxy.port());
	// The origin's name is the proxy's business: nothing is resolved here.
	ASSERT_EQ(client->connect_to_host("origin.test", 8080), OK);
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTING);
	settle();
	EXPECT_EQ(fetch("/a?b=1"), "proxied");
	client->close();
	proxy.join();
	ASSERT_EQ(proxy.requests.size(), 1u);
	EXPECT_EQ(proxy.requests[0].rfind("GET http://origin.test:8080/a?b=1 HTTP/1.1\r\nHost: origin.test:8080\r\n", 0), 0u) << proxy.requests[0];
}

TEST_F(HTTPDialTest, HttpsProxyTunnelsBeforeTheHandshake) {
	StreamPeerTLS::set_create_func(&TLSStreamStandIn::make);
	CannedHTTPServer proxy;
	proxy.connections = {
		{ "HTTP/1.1 200 Connection established\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret" },
		{ "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 4\r\n\r\nnope" },
	};
	proxy.start();
	client->set_https_proxy("127.0.0.1", proxy.port());
	ASSERT_EQ(client->connect_to_host("https://secure.test"), OK);
	settle();
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(TLSStreamStandIn::server_names, std::vector<std::string>({ "secure.test" }));
	EXPECT_NE(Object::cast_to<StreamPeerTLS>(client->get_connection().ptr()), nullptr);
	// Through the tunnel the request is the origin's own, not a proxy's.
	EXPECT_EQ(fetch("/"), "secret");

	// A proxy that refuses the tunnel: its answer's body is read and dropped.
	ASSERT_EQ(client->connect_to_host("https://secure.test"), OK);
	settle();
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CANT_CONNECT);
	client->close();
	proxy.join();

	ASSERT_EQ(proxy.requests.size(), 3u);
	const std::string ua = "User-Agent: OrvexEngine/4.6.1.stable.official (Windows)\r\nAccept: */*\r\n\r\n";
	EXPECT_EQ(proxy.requests[0], "CONNECT secure.test:443 HTTP/1.1\r\nHost: secure.test:443\r\n" + ua);
	EXPECT_EQ(proxy.requests[1], "GET / HTTP/1.1\r\nHost: secure.test\r\n" + ua);
}

TEST_F(HTTPDialTest, TlsHandshakeStates) {
	{
		ErrorCapture errors;
		EXPECT_EQ(client->connect_to_host("https://127.0.0.1", 8443), ERR_UNAVAILABLE);
		EXPECT_TRUE(errors.contains("HTTPS is not available in this build."));
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_DISCONNECTED);
	}
	StreamPeerTLS::set_create_func(&TLSStreamStandIn::make);
	CannedHTTPServer server;
	// The second connection is held open until the client drops it.
	server.connections = { { "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n!" }, { "never sent" } };
	server.start();
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", server.port()), OK);
	settle();
	ASSERT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	EXPECT_EQ(fetch("/"), "!");
	{
		// Only a TLS stream may carry a TLS connection.
		ErrorCapture errors;
		Ref<StreamPeerTCP> plain;
		plain.instantiate();
		client->set_connection(plain);
		EXPECT_TRUE(errors.contains("Connection is not a reference to a valid StreamPeerTLS object."));
		EXPECT_EQ(client->get_status(), HTTPClient::STATUS_CONNECTED);
	}

	TLSStreamStandIn::fail_handshake = true;
	ASSERT_EQ(client->connect_to_host("https://127.0.0.1", server.port()), OK);
	settle();
	EXPECT_EQ(client->get_status(), HTTPClient::STATUS_TLS_HANDSHAKE_ERROR);
	EXPECT_EQ(client->poll(), ERR_CONNECTION_ERROR);
	client->close();
	server.join();
}
