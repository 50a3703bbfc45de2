// HTTPClientTCP: the HTTP/1.1 client behind HTTPClient. It writes one request
// at a time (request line, caller headers, automatic Host, Content-Length,
// User-Agent and Accept headers, body), parses the response head and hands the
// body out in pieces: fixed length, chunked, or until the server closes.
// After a complete response the connection takes the next request.
//
// Every operation does what the stream allows at that moment and returns;
// in blocking mode reads and the request write wait until done instead.
// The response head, chunk-size lines and trailers are read one byte at a
// time so no body byte is consumed early; a head longer than MAX_HEAD_SIZE
// is refused. Informational (1xx) heads other than 101 are skipped: the
// final head follows them.
//
// connect_to_host dials by itself: an address literal goes straight to the
// client's own TCP stream, a name is queued with the IP resolver and every
// address it gives is tried in turn. A plain connection may go through an
// HTTP proxy (absolute request targets); a TLS one through an HTTPS proxy,
// opened with a CONNECT request sent by a second client (proxy_negotiator)
// over the same TCP stream before the TLS handshake starts. HTTPS needs a
// TLS stream implementation (StreamPeerTLS::is_available). A stream given
// to set_connection replaces all of this.
//
// Liveness: the client's own TCP stream must stay connected while idle or
// reading a body; a body that ends when the server closes ends in
// STATUS_DISCONNECTED instead. A given stream is judged by its reads alone.
//
// One thread at a time per client; name resolution runs on the resolver's
// thread and is only asked for its state.
#pragma once

#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"

class HTTPClientTCP : public HTTPClient {
	VXCLASS(HTTPClientTCP, HTTPClient);

public:
	static constexpr int HOST_MIN_LEN = 4;
	static constexpr int MAX_CHUNK_SIZE = 1 << 24;
	static constexpr int MAX_CHUNK_LINE = 32;
	static constexpr int MAX_HEAD_SIZE = 1 << 17;

	enum Port {
		PORT_HTTP = 80,
		PORT_HTTPS = 443,
	};

private:
	Status status = STATUS_DISCONNECTED;
	IP::ResolverID resolving = IP::RESOLVER_INVALID_ID;
	Array address_candidates;
	int conn_port = -1;
	String conn_host;
	int dial_port = -1;
	String dial_host;
	int http_proxy_port = -1;
	String http_proxy_host;
	int https_proxy_port = -1;
	String https_proxy_host;
	bool blocking = false;
	bool tls_handshaking = false;
	bool is_head_request = false;
	Ref<TLSOptions> tls_options;
	Vector<uint8_t> head_bytes;
	bool is_chunked = false;
	Vector<uint8_t> chunk_bytes;
	int chunk_remaining = 0;
	bool in_chunk_trailer = false;
	int64_t body_length = -1;
	int64_t body_remaining = 0;
	bool read_until_close = false;
	Ref<StreamPeerBuffer> request_buffer;
	Ref<StreamPeerTCP> tcp_stream;
	Ref<StreamPeer> connection;
	Ref<HTTPClientTCP> proxy_negotiator;
	int response_code = 0;
	Vector<String> response_headers;
	int read_chunk_size = 65536;

	Error _receive_bytes(uint8_t *p_buffer, int p_bytes, int &r_received);
	// Parses head_bytes; false for a head that breaks the protocol.
	bool _parse_head();
	Error _poll_requesting();
	Error _poll_resolving();
	Error _poll_connecting();
	// One step of the CONNECT exchange with an HTTPS proxy.
	Error _poll_proxy_negotiation();
	// Starts or advances the TLS handshake over the connected TCP stream.
	Error _poll_tls_handshake();
	// Starts a connection to the next address candidate; the last error
	// (ERR_BUG for none left) when no candidate could be started.
	Error _connect_next_candidate(Error p_last);
	Error _poll_liveness();
	PackedByteArray _read_chunked_piece();
	static void _set_proxy(String &r_host, int &r_port, const String &p_host, int p_port);

public:
	static HTTPClient *_create_func(bool p_notify_postinitialize);

	Error request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) override;
	Error connect_to_host(const String &p_host, int p_port = -1, Ref<TLSOptions> p_tls_options = Ref<TLSOptions>()) override;
	void set_connection(const Ref<StreamPeer> &p_connection) override;
	Ref<StreamPeer> get_connection() const override { return connection; }
	void close() override;
	Status get_status() const override { return status; }
	bool has_response() const override { return !response_headers.is_empty(); }
	bool is_response_chunked() const override { return is_chunked; }
	int get_response_code() const override { return response_code; }
	Error get_response_headers(List<String> *r_response) override;
	int64_t get_response_body_length() const override { return body_length; }
	PackedByteArray read_response_body_chunk() override;
	void set_blocking_mode(bool p_enable) override { blocking = p_enable; }
	bool is_blocking_mode_enabled() const override { return blocking; }
	void set_read_chunk_size(int p_size) override;
	int get_read_chunk_size() const override { return read_chunk_size; }
	Error poll() override;
	void set_http_proxy(const String &p_host, int p_port) override;
	void set_https_proxy(const String &p_host, int p_port) override;

	// The request target a valid request may carry for the method.
	static bool _check_request_url(Method p_method, const String &p_url);

	HTTPClientTCP();
	~HTTPClientTCP() override;
};
