#include "core/io/http_client_tcp.h"

#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/version.h"
#include "core/variant/variant_glue.h"

namespace {

// The engine's full version text ("4.6.1.stable.official"), as the
// automatic User-Agent names it; a patch number of 0 is left out.
String engine_version_full() {
	String text = itos(ORVEX_VERSION_MAJOR) + "." + itos(ORVEX_VERSION_MINOR);
	if (ORVEX_VERSION_PATCH != 0) {
		text += "." + itos(ORVEX_VERSION_PATCH);
	}
	return text + "." ORVEX_VERSION_STATUS "." ORVEX_VERSION_BUILD;
}

bool ends_with_crlf(const Vector<uint8_t> &p_bytes) {
	const int64_t n = p_bytes.size();
	return n >= 2 && p_bytes[n - 2] == '\r' && p_bytes[n - 1] == '\n';
}

// A head ends with an empty line: LF LF or CR LF CR LF.
bool head_complete(const Vector<uint8_t> &p_bytes) {
	const int64_t n = p_bytes.size();
	const uint8_t *r = p_bytes.ptr();
	return (n >= 2 && r[n - 2] == '\n' && r[n - 1] == '\n') || (n >= 4 && r[n - 4] == '\r' && r[n - 3] == '\n' && r[n - 2] == '\r' && r[n - 1] == '\n');
}

} // namespace

HTTPClient *(*HTTPClient::_create)(bool p_notify_postinitialize) = HTTPClientTCP::_create_func;

HTTPClient *HTTPClientTCP::_create_func(bool p_notify_postinitialize) {
	return static_cast<HTTPClient *>(ClassDB::creator<HTTPClientTCP>(p_notify_postinitialize));
}

HTTPClientTCP::HTTPClientTCP() {
	tcp_stream.instantiate();
	request_buffer.instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {
	// A pending look-up would otherwise hold its resolver slot.
	if (resolving != IP::RESOLVER_INVALID_ID && IP::get_singleton()) {
		IP::get_singleton()->erase_resolve_item(resolving);
	}
}

// --- Connection ----------------------------------------------------------------------

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, Ref<TLSOptions> p_tls_options) {
	close();

	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_tls_options;
	address_candidates.clear();

	const String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		tls_options.unref();
	} else if (host_lower.begins_with("https://")) {
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
		conn_host = conn_host.substr(8);
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);

	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? PORT_HTTPS : PORT_HTTP;
	}

	connection = tcp_stream;

	// An HTTP proxy serves plain connections, an HTTPS proxy TLS ones.
	if (tls_options.is_valid() && https_proxy_port != -1) {
		proxy_negotiator.instantiate();
		dial_host = https_proxy_host;
		dial_port = https_proxy_port;
	} else if (tls_options.is_null() && http_proxy_port != -1) {
		dial_host = http_proxy_host;
		dial_port = http_proxy_port;
	} else {
		dial_host = conn_host;
		dial_port = conn_port;
	}

	if (dial_host.is_valid_ip_address()) {
		const Error err = tcp_stream->connect_to_host(IPAddress(dial_host), dial_port);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
		status = STATUS_CONNECTING;
		return OK;
	}

	IP *ip = IP::get_singleton();
	resolving = ip ? ip->resolve_hostname_queue_item(dial_host, IP::TYPE_ANY) : IP::RESOLVER_INVALID_ID;
	if (resolving == IP::RESOLVER_INVALID_ID) {
		status = STATUS_CANT_RESOLVE;
		ERR_FAIL_NULL_V_MSG(ip, ERR_CANT_RESOLVE, "No host name resolver exists.");
		return ERR_CANT_RESOLVE;
	}
	status = STATUS_RESOLVING;
	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()), "Connection is not a reference to a valid StreamPeerTLS object.");
	}
	if (connection == p_connection) {
		return;
	}
	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

void HTTPClientTCP::close() {
	if (tcp_stream->get_status() != StreamPeerSocket::STATUS_NONE) {
		tcp_stream->disconnect_from_host();
	}
	connection.unref();
	proxy_negotiator.unref();
	status = STATUS_DISCONNECTED;
	is_head_request = false;
	if (resolving != IP::RESOLVER_INVALID_ID) {
		if (IP::get_singleton()) {
			IP::get_singleton()->erase_resolve_item(resolving);
		}
		resolving = IP::RESOLVER_INVALID_ID;
	}
	address_candidates.clear();
	response_headers.clear();
	head_bytes.clear();
	request_buffer->clear();
	body_length = -1;
	body_remaining = 0;
	chunk_remaining = 0;
	in_chunk_trailer = false;
	read_until_close = false;
	response_code = 0;
	tls_handshaking = false;
}

// --- Request -------------------------------------------------------------------------

bool HTTPClientTCP::_check_request_url(Method p_method, const String &p_url) {
	switch (p_method) {
		case METHOD_CONNECT: {
			// Authority form: host ":" port.
			const int pos = p_url.find_char(':');
			return pos > 0 && pos + 1 < p_url.length();
		}
		case METHOD_OPTIONS: {
			if (p_url == "*") {
				return true;
			}
			[[fallthrough]];
		}
		default:
			return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
	}
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

	const Error err = verify_headers(p_headers);
	if (err) {
		return err;
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1) {
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	String request = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	bool add_host = true;
	bool add_clen = p_body_size > 0;
	bool add_uagent = true;
	bool add_accept = true;
	for (int i = 0; i < p_headers.size(); i++) {
		request += p_headers[i] + "\r\n";
		const String lower = p_headers[i].to_lower();
		add_host = add_host && !lower.begins_with("host:");
		add_clen = add_clen && !lower.begins_with("content-length:");
		add_uagent = add_uagent && !lower.begins_with("user-agent:");
		add_accept = add_accept && !lower.begins_with("accept:");
	}
	if (add_host) {
		const int default_port = tls_options.is_valid() ? PORT_HTTPS : PORT_HTTP;
		request += conn_port == default_port ? "Host: " + conn_host + "\r\n" : "Host: " + conn_host + ":" + itos(conn_port) + "\r\n";
	}
	if (add_clen) {
		request += "Content-Length: " + itos(p_body_size) + "\r\n";
	}
	if (add_uagent) {
		request += "User-Agent: OrvexEngine/" + engine_version_full() + " (" + OS::get_singleton()->get_name() + ")\r\n";
	}
	if (add_accept) {
		request += "Accept: */*\r\n";
	}
	request += "\r\n";

	const CharString cs = request.utf8();
	request_buffer->clear();
	request_buffer->put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
	if (p_body_size > 0) {
		request_buffer->put_data(p_body, p_body_size);
	}
	request_buffer->seek(0);

	status = STATUS_REQUESTING;
	head_bytes.clear();
	is_head_request = p_method == METHOD_HEAD;
	return OK;
}

// --- Polling -------------------------------------------------------------------------

Error HTTPClientTCP::poll() {
	// Completes or fails a pending connection and notices a closed peer.
	tcp_stream->poll();
	switch (status) {
		case STATUS_DISCONNECTED:
			return ERR_UNCONFIGURED;
		case STATUS_CANT_RESOLVE:
			return ERR_CANT_RESOLVE;
		case STATUS_CANT_CONNECT:
			return ERR_CANT_CONNECT;
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR:
			return ERR_CONNECTION_ERROR;
		case STATUS_RESOLVING:
			return _poll_resolving();
		case STATUS_CONNECTING:
			return _poll_connecting();
		case STATUS_CONNECTED:
		case STATUS_BODY:
			return _poll_liveness();
		case STATUS_REQUESTING:
			return _poll_requesting();
	}
	return OK;
}

Error HTTPClientTCP::_poll_resolving() {
	ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
	IP *ip = IP::get_singleton();
	ERR_FAIL_NULL_V(ip, ERR_BUG);
	switch (ip->get_resolve_item_status(resolving)) {
		case IP::RESOLVER_STATUS_WAITING:
			return OK;
		case IP::RESOLVER_STATUS_DONE: {
			address_candidates = ip->get_resolve_item_addresses(resolving);
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			const Error err = _connect_next_candidate(ERR_BUG);
			if (err == OK) {
				status = STATUS_CONNECTING;
				return OK;
			}
			status = STATUS_CANT_CONNECT;
			return err;
		}
		case IP::RESOLVER_STATUS_NONE:
		case IP::RESOLVER_STATUS_ERROR:
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			close();
			status = STATUS_CANT_RESOLVE;
			return ERR_CANT_RESOLVE;
	}
	return OK;
}

Error HTTPClientTCP::_connect_next_candidate(Error p_last) {
	Error err = p_last;
	while (!address_candidates.is_empty()) {
		const IPAddress address = String(address_candidates.pop_front());
		if (tcp_stream->get_status() != StreamPeerSocket::STATUS_NONE) {
			tcp_stream->disconnect_from_host();
		}
		err = tcp_stream->connect_to_host(address, dial_port);
		if (err == OK) {
			return OK;
		}
	}
	return err;
}

Error HTTPClientTCP::_poll_connecting() {
	switch (tcp_stream->get_status()) {
		case StreamPeerSocket::STATUS_CONNECTING:
			return OK;
		case StreamPeerSocket::STATUS_NONE:
		case StreamPeerSocket::STATUS_ERROR: {
			// The attempt failed: the next address, if any, is tried.
			const Error err = _connect_next_candidate(ERR_CANT_CONNECT);
			if (err == OK) {
				return OK;
			}
			close();
			status = STATUS_CANT_CONNECT;
			return err;
		}
		case StreamPeerSocket::STATUS_CONNECTED:
			break;
	}
	if (tls_options.is_null()) {
		address_candidates.clear();
		status = STATUS_CONNECTED;
		return OK;
	}
	if (proxy_negotiator.is_valid()) {
		return _poll_proxy_negotiation();
	}
	return _poll_tls_handshake();
}

Error HTTPClientTCP::_poll_proxy_negotiation() {
	Error err = proxy_negotiator->poll();
	if (err == ERR_UNCONFIGURED) {
		// First step: the negotiator speaks over the TCP stream to the proxy.
		proxy_negotiator->set_connection(tcp_stream);
		const String target = vformat("%s:%d", conn_host, conn_port);
		Vector<String> headers;
		headers.push_back("Host: " + target);
		err = proxy_negotiator->request(METHOD_CONNECT, target, headers, nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}

	switch (proxy_negotiator->get_status()) {
		case STATUS_REQUESTING:
			return OK;
		case STATUS_BODY:
			proxy_negotiator->read_response_body_chunk();
			return OK;
		case STATUS_CONNECTED:
			if (proxy_negotiator->get_response_code() != RESPONSE_OK) {
				status = STATUS_CANT_CONNECT;
				return ERR_CANT_CONNECT;
			}
			// The tunnel is open; the handshake starts on the next poll.
			proxy_negotiator.unref();
			return OK;
		case STATUS_DISCONNECTED:
		case STATUS_RESOLVING:
		case STATUS_CONNECTING:
			status = STATUS_CANT_CONNECT;
			ERR_FAIL_V(ERR_BUG);
		default:
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
	}
}

Error HTTPClientTCP::_poll_tls_handshake() {
	Ref<StreamPeerTLS> tls;
	if (tls_handshaking) {
		tls = Ref<StreamPeerTLS>(Object::cast_to<StreamPeerTLS>(connection.ptr()));
		if (tls.is_null()) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		tls->poll();
	} else {
		tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		// The implementation may have been removed since connect_to_host.
		if (tls.is_null() || tls->connect_to_stream(tcp_stream, conn_host, tls_options) != OK) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		connection = tls;
		tls_handshaking = true;
	}
	switch (tls->get_status()) {
		case StreamPeerTLS::STATUS_CONNECTED:
			tls_handshaking = false;
			address_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		case StreamPeerTLS::STATUS_HANDSHAKING:
			return OK;
		default:
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
	}
}

Error HTTPClientTCP::_poll_liveness() {
	if (tls_options.is_valid()) {
		StreamPeerTLS *tls = Object::cast_to<StreamPeerTLS>(connection.ptr());
		if (tls) {
			tls->poll();
		}
		if (!tls || tls->get_status() != StreamPeerTLS::STATUS_CONNECTED) {
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		return OK;
	}
	if (connection.ptr() != tcp_stream.ptr()) {
		return OK; // a given stream: its reads tell
	}
	switch (tcp_stream->get_status()) {
		case StreamPeerSocket::STATUS_CONNECTED:
			return OK;
		case StreamPeerSocket::STATUS_NONE:
			// The server closed: the normal end of a body read until close,
			// which the next read reports once the data is all taken.
			if (status == STATUS_BODY && read_until_close) {
				return OK;
			}
			[[fallthrough]];
		default:
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
	}
}

Error HTTPClientTCP::_poll_requesting() {
	if (request_buffer->get_available_bytes()) {
		const int avail = request_buffer->get_available_bytes();
		const int pos = request_buffer->get_position();
		const Vector<uint8_t> data = request_buffer->get_data_array();
		int wrote = 0;
		Error err;
		if (blocking) {
			err = connection->put_data(data.ptr() + pos, avail);
			wrote = avail;
		} else {
			err = connection->put_partial_data(data.ptr() + pos, avail, wrote);
		}
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		request_buffer->seek(pos + wrote);
		if (avail - wrote > 0) {
			return OK; // the rest goes on the next poll
		}
		request_buffer->clear();
	}

	for (;;) {
		uint8_t byte;
		int rec = 0;
		const Error err = _receive_bytes(&byte, 1, rec);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (rec == 0) {
			return OK;
		}
		head_bytes.push_back(byte);
		if (head_bytes.size() > MAX_HEAD_SIZE) {
			ERR_PRINT(vformat("HTTP response head is longer than %d bytes.", MAX_HEAD_SIZE));
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (!head_complete(head_bytes)) {
			continue;
		}
		if (!_parse_head()) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (status != STATUS_REQUESTING) {
			return OK;
		}
		// An informational head: the final one follows.
	}
}

bool HTTPClientTCP::_parse_head() {
	head_bytes.push_back(0);
	String response;
	response.append_utf8(reinterpret_cast<const char *>(head_bytes.ptr()));
	const Vector<String> lines = response.split("\n");

	body_length = -1;
	is_chunked = false;
	body_remaining = 0;
	chunk_remaining = 0;
	in_chunk_trailer = false;
	read_until_close = false;
	head_bytes.clear();
	response_headers.clear();
	response_code = RESPONSE_OK;
	bool keep_alive = true;
	bool bad_length = false;

	for (int i = 0; i < lines.size(); i++) {
		const String header = lines[i].strip_edges();
		const String s = header.to_lower();
		if (s.is_empty()) {
			continue;
		}
		if (s.begins_with("content-length:")) {
			body_length = s.substr(s.find_char(':') + 1).strip_edges().to_int();
			body_remaining = body_length;
			bad_length = bad_length || body_length < 0;
		} else if (s.begins_with("transfer-encoding:")) {
			// Coding names are case-insensitive.
			const String encoding = header.substr(header.find_char(':') + 1).strip_edges();
			if (encoding.to_lower() == "chunked") {
				is_chunked = true;
			}
		} else if (s.begins_with("connection: close")) {
			keep_alive = false;
		}

		if (i == 0 && lines[i].begins_with("HTTP")) {
			response_code = int(lines[i].get_slicec(' ', 1).to_int());
		} else {
			response_headers.push_back(header);
		}
	}

	ERR_FAIL_COND_V_MSG(bad_length, false, "HTTP response has a negative Content-Length.");

	// 1xx heads other than a protocol switch only announce the real answer.
	if (response_code >= 100 && response_code < 200 && response_code != RESPONSE_SWITCHING_PROTOCOLS) {
		response_headers.clear();
		body_length = -1;
		return true;
	}

	if (is_head_request) {
		body_length = 0;
		body_remaining = 0;
	}
	if (body_length != -1 || is_chunked) {
		status = STATUS_BODY;
	} else if (keep_alive) {
		status = STATUS_CONNECTED;
	} else {
		read_until_close = true;
		status = STATUS_BODY;
	}
	return true;
}

// --- Reading -------------------------------------------------------------------------

Error HTTPClientTCP::_receive_bytes(uint8_t *p_buffer, int p_bytes, int &r_received) {
	// The own stream drops its socket when it sees the server close; what
	// it read before was handed out, so the stream has ended.
	if (connection.ptr() == tcp_stream.ptr() && tcp_stream->get_status() == StreamPeerSocket::STATUS_NONE) {
		r_received = 0;
		return ERR_FILE_EOF;
	}
	if (!blocking) {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}
	r_received = 0;
	while (r_received < p_bytes) {
		int read = 0;
		const Error err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, read);
		r_received += read;
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

PackedByteArray HTTPClientTCP::_read_chunked_piece() {
	PackedByteArray ret;
	Error err = OK;
	for (;;) {
		if (in_chunk_trailer || chunk_remaining == 0) {
			// Trailer lines and chunk-size lines come one byte at a time.
			uint8_t b;
			int rec = 0;
			err = _receive_bytes(&b, 1, rec);
			if (rec == 0) {
				break;
			}
			chunk_bytes.push_back(b);
			if (in_chunk_trailer) {
				if (ends_with_crlf(chunk_bytes)) {
					const bool end = chunk_bytes.size() == 2;
					chunk_bytes.clear();
					if (end) {
						in_chunk_trailer = false;
						status = STATUS_CONNECTED;
						break;
					}
				}
				continue;
			}
			if (chunk_bytes.size() > MAX_CHUNK_LINE) {
				ERR_PRINT("HTTP Invalid chunk hex len");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			if (chunk_bytes.size() <= 2 || !ends_with_crlf(chunk_bytes)) {
				continue;
			}
			int len = 0;
			bool bad = false;
			for (int64_t i = 0; i < chunk_bytes.size() - 2; i++) {
				const int v = hex_digit_value(chunk_bytes[i]);
				if (v < 0) {
					ERR_PRINT("HTTP Chunk len not in hex!!");
					bad = true;
					break;
				}
				len = len * 16 + v;
				if (len > MAX_CHUNK_SIZE) {
					ERR_PRINT("HTTP Chunk too big!! >16mb");
					bad = true;
					break;
				}
			}
			if (bad) {
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			if (len == 0) {
				in_chunk_trailer = true;
				chunk_bytes.clear();
				break;
			}
			chunk_remaining = len + 2;
			chunk_bytes.resize(len + 2);
			continue;
		}

		int rec = 0;
		err = _receive_bytes(chunk_bytes.ptrw() + chunk_bytes.size() - chunk_remaining, chunk_remaining, rec);
		if (rec <= 0) {
			break;
		}
		chunk_remaining -= rec;
		if (chunk_remaining == 0) {
			if (!ends_with_crlf(chunk_bytes)) {
				ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			ret = chunk_bytes.slice(0, chunk_bytes.size() - 2);
			chunk_bytes.clear();
		}
		break;
	}
	if (err != OK) {
		close();
		status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	}
	return ret;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());
	if (is_chunked) {
		return _read_chunked_piece();
	}

	int to_read = read_until_close ? read_chunk_size : int(MIN(body_remaining, int64_t(read_chunk_size)));
	PackedByteArray ret;
	ret.resize(to_read);
	int offset = 0;
	Error err = OK;
	while (to_read > 0) {
		int rec = 0;
		err = _receive_bytes(ret.ptrw() + offset, to_read, rec);
		if (rec <= 0) {
			break;
		}
		offset += rec;
		to_read -= rec;
		if (!read_until_close) {
			body_remaining -= rec;
		}
		if (err != OK) {
			break;
		}
	}
	ret.resize(offset);

	if (err != OK) {
		close();
		status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	} else if (body_remaining == 0 && !read_until_close) {
		status = STATUS_CONNECTED;
	}
	return ret;
}

// --- Accessors -----------------------------------------------------------------------

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (response_headers.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	for (int i = 0; i < response_headers.size(); i++) {
		r_response->push_back(response_headers[i]);
	}
	response_headers.clear();
	return OK;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	_set_proxy(http_proxy_host, http_proxy_port, p_host, p_port);
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	_set_proxy(https_proxy_host, https_proxy_port, p_host, p_port);
}

void HTTPClientTCP::_set_proxy(String &r_host, int &r_port, const String &p_host, int p_port) {
	// An empty host or port -1 turns the proxy off.
	const bool off = p_host.is_empty() || p_port == -1;
	r_host = off ? String() : p_host;
	r_port = off ? -1 : p_port;
}
