#include "scene/main/http_request.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "scene/main/timer.h"

namespace {

const char *const body_field_prefixes[] = { "content-type:", "content-length:", "content-location:", "content-encoding:", "transfer-encoding:", "connection:", "authorization:" };

PackedStringArray without_prefixes(const PackedStringArray &p_headers, const char *const *p_prefixes, int p_count) {
	PackedStringArray out;
	for (int i = 0; i < p_headers.size(); i++) {
		const String lower = p_headers[i].to_lower();
		bool drop = false;
		for (int j = 0; j < p_count && !drop; j++) {
			drop = lower.begins_with(p_prefixes[j]);
		}
		if (!drop) {
			out.push_back(p_headers[i]);
		}
	}
	return out;
}

} // namespace

HTTPRequest::HTTPRequest() {
	http_client = Ref<HTTPClient>(HTTPClient::create());
	client_tls_options = TLSOptions::client();
	timeout_timer = memnew(Timer);
	timeout_timer->set_one_shot(true);
	timeout_timer->set_ignore_time_scale(true);
	timeout_timer->connect("timeout", callable_mp(this, &HTTPRequest::_timeout));
	add_child(timeout_timer);
}

HTTPRequest::~HTTPRequest() {
	if (worker_thread.is_started()) {
		thread_stop_requested.store(true);
		worker_thread.wait_to_finish();
	}
}

Error HTTPRequest::_split_url(const String &p_url, ParsedURL &r_parsed) {
	String scheme;
	String fragment;
	const Error err = p_url.parse_url(scheme, r_parsed.host, r_parsed.port, r_parsed.path, fragment);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing URL: '%s'.", p_url));
	if (scheme == "https://") {
		r_parsed.tls = true;
		if (r_parsed.port == 0) {
			r_parsed.port = 443;
		}
	} else if (scheme == "http://") {
		r_parsed.tls = false;
		if (r_parsed.port == 0) {
			r_parsed.port = 80;
		}
	} else {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Invalid URL scheme: '%s'.", scheme));
	}
	if (r_parsed.path.is_empty()) {
		r_parsed.path = "/";
	}
	return OK;
}

Error HTTPRequest::_parse_url(const String &p_url) {
	tls_enabled = false;
	request_path = String();
	request_issued = false;
	port = 80;
	response_received = false;
	response_body_length = -1;
	response_body.clear();
	downloaded_bytes.store(0);
	decoded_body_size.store(0);
	redirect_count = 0;

	ParsedURL parsed;
	const Error err = _split_url(p_url, parsed);
	if (err != OK) {
		return err;
	}
	host = parsed.host;
	port = parsed.port;
	request_path = parsed.path;
	tls_enabled = parsed.tls;
	return OK;
}

Error HTTPRequest::_start_connection() {
	return http_client->connect_to_host(host, port, tls_enabled ? client_tls_options : Ref<TLSOptions>());
}

bool HTTPRequest::_headers_contain(const PackedStringArray &p_headers, const String &p_name) {
	const String name = p_name.to_lower();
	for (int i = 0; i < p_headers.size(); i++) {
		if (p_headers[i].strip_edges().to_lower().begins_with(name)) {
			return true;
		}
	}
	return false;
}

String HTTPRequest::_header_value(const PackedStringArray &p_headers, const String &p_name) {
	const String name = p_name.to_lower();
	for (int i = 0; i < p_headers.size(); i++) {
		const String &line = p_headers[i];
		const int colon = line.find(":");
		if (colon <= 0) {
			continue;
		}
		const String value = line.substr(colon + 1);
		if (value.is_empty()) {
			continue;
		}
		if (line.substr(0, colon).strip_edges().to_lower() == name) {
			return value.strip_edges();
		}
	}
	return String();
}

PackedStringArray HTTPRequest::_headers_without_body_fields() const {
	return without_prefixes(request_headers, body_field_prefixes, int(std::size(body_field_prefixes)));
}

bool HTTPRequest::_method_keeps_on_redirect() const {
	switch (request_method) {
		case HTTPClient::METHOD_GET:
		case HTTPClient::METHOD_HEAD:
		case HTTPClient::METHOD_OPTIONS:
		case HTTPClient::METHOD_TRACE:
			return true;
		default:
			return false;
	}
}

Error HTTPRequest::request(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const String &p_request_data) {
	PackedByteArray raw;
	const CharString utf8 = p_request_data.utf8();
	if (utf8.length() > 0) {
		raw.resize(utf8.length());
		memcpy(raw.ptrw(), utf8.get_data(), size_t(utf8.length()));
	}
	return request_raw(p_url, p_custom_headers, p_method, raw);
}

Error HTTPRequest::request_raw(const String &p_url, const PackedStringArray &p_custom_headers, HTTPClient::Method p_method, const PackedByteArray &p_request_data_raw) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V_MSG(requesting, ERR_BUSY, "HTTPRequest is processing a request. Wait for completion or cancel it before attempting a new one.");

	request_method = p_method;
	const Error err = _parse_url(p_url);
	if (err != OK) {
		// Nothing runs, so nothing may time out later.
		return err;
	}
	if (timeout > 0) {
		timeout_timer->stop();
		timeout_timer->start(timeout);
	}
	request_headers = p_custom_headers;
	if (accept_gzip && !_headers_contain(request_headers, "Accept-Encoding")) {
		request_headers.push_back("Accept-Encoding: gzip, deflate");
	}
	request_body = p_request_data_raw;
	requesting = true;

	if (use_threads) {
		thread_stop_requested.store(false);
		http_client->set_blocking_mode(true);
		worker_thread.start(_thread_func, this);
		return OK;
	}
	http_client->set_blocking_mode(false);
	if (_start_connection() != OK) {
		_finish_deferred(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return ERR_CANT_CONNECT;
	}
	set_process_internal(true);
	return OK;
}

void HTTPRequest::cancel_request() {
	timeout_timer->stop();
	if (!requesting) {
		return;
	}
	if (!use_threads) {
		set_process_internal(false);
	} else {
		thread_stop_requested.store(true);
		if (worker_thread.is_started()) {
			worker_thread.wait_to_finish();
		}
	}
	download_handle.unref();
	body_decompressor.unref();
	http_client->close();
	response_body.clear();
	response_received = false;
	response_code = -1;
	request_issued = false;
	requesting = false;
}

void HTTPRequest::_finish_deferred(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	callable_mp(this, &HTTPRequest::_request_done).call_deferred(p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_request_done(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	cancel_request();
	emit_signal("request_completed", p_result, p_code, p_headers, p_body);
}

void HTTPRequest::_timeout() {
	cancel_request();
	_finish_deferred(RESULT_TIMEOUT, 0, PackedStringArray(), PackedByteArray());
}

void HTTPRequest::_thread_func(void *p_userdata) {
	static_cast<HTTPRequest *>(p_userdata)->_thread_loop();
}

void HTTPRequest::_thread_loop() {
	if (_start_connection() != OK) {
		_finish_deferred(RESULT_CANT_CONNECT, 0, PackedStringArray(), PackedByteArray());
		return;
	}
	while (!thread_stop_requested.load()) {
		if (_update_connection()) {
			return;
		}
		OS::get_singleton()->delay_usec(1);
	}
}

bool HTTPRequest::_fail(Result p_result) {
	_finish_deferred(p_result, response_code, response_headers, PackedByteArray());
	return true;
}

bool HTTPRequest::_fail_early(Result p_result) {
	_finish_deferred(p_result, 0, PackedStringArray(), PackedByteArray());
	return true;
}

bool HTTPRequest::_read_response_head(bool &r_finished) {
	if (!http_client->has_response()) {
		r_finished = _fail_early(RESULT_NO_RESPONSE);
		return true;
	}
	response_received = true;
	response_code = http_client->get_response_code();
	List<String> lines;
	http_client->get_response_headers(&lines);
	response_headers.clear();
	downloaded_bytes.store(0);
	decoded_body_size.store(0);
	body_decompressor.unref();
	for (const List<String>::Element *E = lines.front(); E; E = E->next()) {
		response_headers.push_back(E->get());
	}

	if (response_code == 301 || response_code == 302) {
		if (max_redirects >= 0 && redirect_count >= max_redirects) {
			r_finished = _fail(RESULT_REDIRECT_LIMIT_REACHED);
			return true;
		}
		String location;
		for (int i = 0; i < response_headers.size(); i++) {
			if (response_headers[i].to_lower().begins_with("location: ")) {
				location = response_headers[i].substr(9).strip_edges();
			}
		}
		ParsedURL target;
		bool follow = !location.is_empty();
		if (follow && location.begins_with("http")) {
			// A location that does not parse is not followed: the 30x is
			// delivered as the last response.
			follow = _split_url(location, target) == OK;
		}
		if (follow) {
			const bool was_tls = tls_enabled;
			const String old_host = host;
			http_client->close();
			const int redirects = redirect_count;
			if (location.begins_with("http")) {
				_parse_url(location);
			} else {
				request_path = location;
			}
			if (_start_connection() == OK) {
				request_issued = false;
				response_received = false;
				response_body_length = -1;
				response_body.clear();
				downloaded_bytes.store(0);
				decoded_body_size.store(0);
				redirect_count = redirects + 1;
				r_finished = false;
				if (!_method_keeps_on_redirect()) {
					request_method = HTTPClient::METHOD_GET;
					request_headers = _headers_without_body_fields();
				}
				// Credentials are for the host they were given to, and never
				// travel in the clear after a secure request.
				if (host != old_host || (was_tls && !tls_enabled)) {
					const char *const auth[] = { "authorization:" };
					request_headers = without_prefixes(request_headers, auth, 1);
				}
				return true;
			}
		}
	}

	String encoding = accept_gzip ? _header_value(response_headers, "Content-Encoding").to_lower() : String();
	if (encoding == "gzip" || encoding == "deflate") {
		body_decompressor.instantiate();
		body_decompressor->start_decompression(encoding == "deflate", http_client->get_read_chunk_size());
	}
	return false;
}

bool HTTPRequest::_update_connection() {
	switch (http_client->get_status()) {
		case HTTPClient::STATUS_DISCONNECTED:
			return _fail_early(RESULT_CANT_CONNECT);
		case HTTPClient::STATUS_RESOLVING:
		case HTTPClient::STATUS_CONNECTING:
		case HTTPClient::STATUS_REQUESTING:
			http_client->poll();
			return false;
		case HTTPClient::STATUS_CANT_RESOLVE:
			return _fail_early(RESULT_CANT_RESOLVE);
		case HTTPClient::STATUS_CANT_CONNECT:
			return _fail_early(RESULT_CANT_CONNECT);
		case HTTPClient::STATUS_CONNECTION_ERROR:
			return _fail_early(RESULT_CONNECTION_ERROR);
		case HTTPClient::STATUS_TLS_HANDSHAKE_ERROR:
			return _fail_early(RESULT_TLS_HANDSHAKE_ERROR);
		case HTTPClient::STATUS_CONNECTED: {
			if (!request_issued) {
				Vector<String> headers;
				for (int i = 0; i < request_headers.size(); i++) {
					headers.push_back(request_headers[i]);
				}
				const Error err = http_client->request(request_method, request_path, headers, request_body.is_empty() ? nullptr : request_body.ptr(), int(request_body.size()));
				if (err != OK) {
					return _fail_early(RESULT_CONNECTION_ERROR);
				}
				request_issued = true;
				return false;
			}
			if (!response_received) {
				bool finished = false;
				if (_read_response_head(finished)) {
					return finished;
				}
				return _fail(RESULT_SUCCESS);
			}
			if (response_body_length < 0) {
				_finish_deferred(RESULT_SUCCESS, response_code, response_headers, response_body);
				return true;
			}
			return _fail(RESULT_CHUNKED_BODY_SIZE_MISMATCH);
		}
		case HTTPClient::STATUS_BODY:
			return _body_step();
	}
	ERR_FAIL_V(false);
}

bool HTTPRequest::_body_step() {
	if (!response_received) {
		bool finished = false;
		if (_read_response_head(finished)) {
			return finished;
		}
		if (!http_client->is_response_chunked() && http_client->get_response_body_length() == 0) {
			return _fail(RESULT_SUCCESS);
		}
		response_body_length = http_client->get_response_body_length();
		if (body_size_limit >= 0 && response_body_length > body_size_limit) {
			return _fail(RESULT_BODY_SIZE_LIMIT_EXCEEDED);
		}
		if (!download_file.is_empty()) {
			download_handle = FileAccess::open(download_file, FileAccess::WRITE);
			if (download_handle.is_null()) {
				return _fail(RESULT_DOWNLOAD_FILE_CANT_OPEN);
			}
		}
	}

	http_client->poll();
	if (http_client->get_status() != HTTPClient::STATUS_BODY) {
		return false;
	}

	PackedByteArray chunk;
	if (body_decompressor.is_null()) {
		chunk = http_client->read_response_body_chunk();
		downloaded_bytes.fetch_add(chunk.size());
	} else {
		const PackedByteArray raw = http_client->read_response_body_chunk();
		downloaded_bytes.fetch_add(raw.size());
		int offset = 0;
		while (offset < raw.size()) {
			int taken = 0;
			if (body_decompressor->put_partial_data(raw.ptr() + offset, int(raw.size()) - offset, taken) != OK) {
				return _fail(RESULT_BODY_DECOMPRESS_FAILED);
			}
			const int available = body_decompressor->get_available_bytes();
			PackedByteArray decoded;
			decoded.resize(available);
			if (available > 0 && body_decompressor->get_data(decoded.ptrw(), available) != OK) {
				return _fail(RESULT_BODY_DECOMPRESS_FAILED);
			}
			chunk.append_array(decoded);
			if (body_size_limit >= 0 && decoded_body_size.load() + chunk.size() > body_size_limit) {
				return _fail(RESULT_BODY_SIZE_LIMIT_EXCEEDED);
			}
			// A decompressor that neither takes input nor gives output would
			// spin here for ever.
			if (taken <= 0 && available <= 0) {
				return _fail(RESULT_BODY_DECOMPRESS_FAILED);
			}
			offset += taken;
		}
	}
	decoded_body_size.fetch_add(chunk.size());
	if (body_size_limit >= 0 && decoded_body_size.load() > body_size_limit) {
		return _fail(RESULT_BODY_SIZE_LIMIT_EXCEEDED);
	}
	if (!chunk.is_empty()) {
		if (download_handle.is_valid()) {
			download_handle->store_buffer(chunk.ptr(), uint64_t(chunk.size()));
			if (download_handle->get_error() != OK) {
				return _fail(RESULT_DOWNLOAD_FILE_WRITE_ERROR);
			}
		} else {
			response_body.append_array(chunk);
		}
	}
	const bool complete = response_body_length >= 0 ? downloaded_bytes.load() == response_body_length : http_client->get_status() == HTTPClient::STATUS_DISCONNECTED;
	if (complete) {
		_finish_deferred(RESULT_SUCCESS, response_code, response_headers, response_body);
		return true;
	}
	return false;
}

void HTTPRequest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_INTERNAL_PROCESS:
			if (!use_threads && _update_connection()) {
				set_process_internal(false);
			}
			break;
		case NOTIFICATION_EXIT_TREE:
			if (requesting) {
				cancel_request();
			}
			break;
	}
}

HTTPClient::Status HTTPRequest::get_http_client_status() const {
	return http_client->get_status();
}

void HTTPRequest::set_tls_options(const Ref<TLSOptions> &p_options) {
	ERR_FAIL_COND(p_options.is_null() || p_options->is_server());
	client_tls_options = p_options;
}

void HTTPRequest::set_use_threads(bool p_use) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	use_threads = p_use;
}

void HTTPRequest::set_body_size_limit(int64_t p_bytes) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	body_size_limit = p_bytes;
}

void HTTPRequest::set_download_file(const String &p_file) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	download_file = p_file;
}

void HTTPRequest::set_timeout(double p_timeout) {
	ERR_FAIL_COND(p_timeout < 0);
	timeout = p_timeout;
}

void HTTPRequest::set_download_chunk_size(int p_chunk_size) {
	ERR_FAIL_COND(get_http_client_status() != HTTPClient::STATUS_DISCONNECTED);
	http_client->set_read_chunk_size(p_chunk_size);
}

int HTTPRequest::get_download_chunk_size() const {
	return http_client->get_read_chunk_size();
}

void HTTPRequest::set_http_proxy(const String &p_host, int p_port) {
	http_client->set_http_proxy(p_host, p_port);
}

void HTTPRequest::set_https_proxy(const String &p_host, int p_port) {
	http_client->set_https_proxy(p_host, p_port);
}

void HTTPRequest::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("request", "url", "custom_headers", "method", "request_data"), &HTTPRequest::request, PackedStringArray(), HTTPClient::METHOD_GET, String());
	ClassDB::bind_method(D_METHOD("request_raw", "url", "custom_headers", "method", "request_data_raw"), &HTTPRequest::request_raw, PackedStringArray(), HTTPClient::METHOD_GET, PackedByteArray());
	ClassDB::bind_method(D_METHOD("cancel_request"), &HTTPRequest::cancel_request);
	ClassDB::bind_method(D_METHOD("set_tls_options", "client_options"), &HTTPRequest::set_tls_options);
	ClassDB::bind_method(D_METHOD("get_http_client_status"), &HTTPRequest::get_http_client_status);
	ClassDB::bind_method(D_METHOD("set_use_threads", "enable"), &HTTPRequest::set_use_threads);
	ClassDB::bind_method(D_METHOD("is_using_threads"), &HTTPRequest::is_using_threads);
	ClassDB::bind_method(D_METHOD("set_accept_gzip", "enable"), &HTTPRequest::set_accept_gzip);
	ClassDB::bind_method(D_METHOD("is_accepting_gzip"), &HTTPRequest::is_accepting_gzip);
	ClassDB::bind_method(D_METHOD("set_body_size_limit", "bytes"), &HTTPRequest::set_body_size_limit);
	ClassDB::bind_method(D_METHOD("get_body_size_limit"), &HTTPRequest::get_body_size_limit);
	ClassDB::bind_method(D_METHOD("set_max_redirects", "amount"), &HTTPRequest::set_max_redirects);
	ClassDB::bind_method(D_METHOD("get_max_redirects"), &HTTPRequest::get_max_redirects);
	ClassDB::bind_method(D_METHOD("set_download_file", "path"), &HTTPRequest::set_download_file);
	ClassDB::bind_method(D_METHOD("get_download_file"), &HTTPRequest::get_download_file);
	ClassDB::bind_method(D_METHOD("get_downloaded_bytes"), &HTTPRequest::get_downloaded_bytes);
	ClassDB::bind_method(D_METHOD("get_body_size"), &HTTPRequest::get_body_size);
	ClassDB::bind_method(D_METHOD("set_timeout", "timeout"), &HTTPRequest::set_timeout);
	ClassDB::bind_method(D_METHOD("get_timeout"), &HTTPRequest::get_timeout);
	ClassDB::bind_method(D_METHOD("set_download_chunk_size", "chunk_size"), &HTTPRequest::set_download_chunk_size);
	ClassDB::bind_method(D_METHOD("get_download_chunk_size"), &HTTPRequest::get_download_chunk_size);
	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPRequest::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPRequest::set_https_proxy);

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "download_file", PROPERTY_HINT_FILE_PATH), "set_download_file", "get_download_file");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "download_chunk_size", PROPERTY_HINT_RANGE, "256,16777216,suffix:B"), "set_download_chunk_size", "get_download_chunk_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_threads"), "set_use_threads", "is_using_threads");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "accept_gzip"), "set_accept_gzip", "is_accepting_gzip");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "body_size_limit", PROPERTY_HINT_RANGE, "-1,2000000000,suffix:B"), "set_body_size_limit", "get_body_size_limit");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_redirects", PROPERTY_HINT_RANGE, "-1,64"), "set_max_redirects", "get_max_redirects");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "timeout", PROPERTY_HINT_RANGE, "0,3600,0.1,or_greater,suffix:s"), "set_timeout", "get_timeout");

	ClassDB::add_signal(cls, MethodInfo("request_completed", PropertyInfo(Variant::INT, "result"), PropertyInfo(Variant::INT, "response_code"), PropertyInfo(Variant::PACKED_STRING_ARRAY, "headers"), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "body")));

	const char *const names[] = { "RESULT_SUCCESS", "RESULT_CHUNKED_BODY_SIZE_MISMATCH", "RESULT_CANT_CONNECT", "RESULT_CANT_RESOLVE", "RESULT_CONNECTION_ERROR", "RESULT_TLS_HANDSHAKE_ERROR", "RESULT_NO_RESPONSE", "RESULT_BODY_SIZE_LIMIT_EXCEEDED", "RESULT_BODY_DECOMPRESS_FAILED", "RESULT_REQUEST_FAILED", "RESULT_DOWNLOAD_FILE_CANT_OPEN", "RESULT_DOWNLOAD_FILE_WRITE_ERROR", "RESULT_REDIRECT_LIMIT_REACHED", "RESULT_TIMEOUT" };
	for (int i = 0; i < int(std::size(names)); i++) {
		ClassDB::bind_integer_constant(cls, "Result", names[i], i);
	}
}
