#include "core/io/http_client.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

const char *HTTPClient::_methods[METHOD_MAX] = {
	"GET",
	"HEAD",
	"POST",
	"PUT",
	"DELETE",
	"OPTIONS",
	"TRACE",
	"CONNECT",
	"PATCH",
};

HTTPClient *HTTPClient::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

void HTTPClient::set_http_proxy(const String &p_host, int p_port) {
	WARN_PRINT("HTTP proxy feature is not available");
}

void HTTPClient::set_https_proxy(const String &p_host, int p_port) {
	WARN_PRINT("HTTPS proxy feature is not available");
}

Error HTTPClient::_request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers, const Vector<uint8_t> &p_body) {
	const uint8_t *body = p_body.is_empty() ? nullptr : p_body.ptr();
	return request(p_method, p_url, p_headers, body, int(p_body.size()));
}

Error HTTPClient::_request(Method p_method, const String &p_url, const Vector<String> &p_headers, const String &p_body) {
	const CharString body = p_body.utf8();
	const uint8_t *ptr = body.length() ? reinterpret_cast<const uint8_t *>(body.get_data()) : nullptr;
	return request(p_method, p_url, p_headers, ptr, body.length());
}

String HTTPClient::query_string_from_dict(const Dictionary &p_dict) {
	String query;
	const Array keys = p_dict.keys();
	for (int i = 0; i < keys.size(); i++) {
		const String encoded_key = String(keys[i]).uri_encode();
		const Variant &value = p_dict[keys[i]];
		switch (value.get_type()) {
			case Variant::ARRAY: {
				// One key=value pair per element; an empty array adds nothing.
				const Array values = value;
				for (int j = 0; j < values.size(); j++) {
					query += "&" + encoded_key + "=" + String(values[j]).uri_encode();
				}
			} break;
			case Variant::NIL: {
				query += "&" + encoded_key;
			} break;
			default: {
				query += "&" + encoded_key + "=" + String(value).uri_encode();
			}
		}
	}
	return query.substr(1);
}

Error HTTPClient::verify_headers(const Vector<String> &p_headers) {
	for (int i = 0; i < p_headers.size(); i++) {
		const String sanitized = p_headers[i].strip_edges();
		ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER, vformat("Invalid HTTP header at index %d: empty.", i));
		ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
				vformat("Invalid HTTP header at index %d: String must contain header-value pair, delimited by ':', but was: '%s'.", i, p_headers[i]));
	}
	return OK;
}

Dictionary HTTPClient::_get_response_headers_as_dictionary() {
	List<String> rh;
	get_response_headers(&rh);
	Dictionary ret;
	for (const List<String>::Element *e = rh.front(); e; e = e->next()) {
		const String &s = e->get();
		const int sp = s.find_char(':');
		if (sp == -1) {
			continue;
		}
		const String key = s.substr(0, sp).strip_edges();
		const String value = s.substr(sp + 1).strip_edges();
		ret[key] = value;
	}
	return ret;
}

PackedStringArray HTTPClient::_get_response_headers() {
	List<String> rh;
	get_response_headers(&rh);
	PackedStringArray ret;
	for (const List<String>::Element *e = rh.front(); e; e = e->next()) {
		ret.push_back(e->get());
	}
	return ret;
}

void HTTPClient::_bind_methods() {
	ClassDB::bind_method(D_METHOD("connect_to_host", "host", "port", "tls_options"), &HTTPClient::connect_to_host, -1, Variant());
	ClassDB::bind_method(D_METHOD("set_connection", "connection"), &HTTPClient::set_connection);
	ClassDB::bind_method(D_METHOD("get_connection"), &HTTPClient::get_connection);
	ClassDB::bind_method(D_METHOD("request_raw", "method", "url", "headers", "body"), &HTTPClient::_request_raw);
	ClassDB::bind_method(D_METHOD("request", "method", "url", "headers", "body"), &HTTPClient::_request, String());
	ClassDB::bind_method(D_METHOD("close"), &HTTPClient::close);

	ClassDB::bind_method(D_METHOD("has_response"), &HTTPClient::has_response);
	ClassDB::bind_method(D_METHOD("is_response_chunked"), &HTTPClient::is_response_chunked);
	ClassDB::bind_method(D_METHOD("get_response_code"), &HTTPClient::get_response_code);
	ClassDB::bind_method(D_METHOD("get_response_headers"), &HTTPClient::_get_response_headers);
	ClassDB::bind_method(D_METHOD("get_response_headers_as_dictionary"), &HTTPClient::_get_response_headers_as_dictionary);
	ClassDB::bind_method(D_METHOD("get_response_body_length"), &HTTPClient::get_response_body_length);
	ClassDB::bind_method(D_METHOD("read_response_body_chunk"), &HTTPClient::read_response_body_chunk);
	ClassDB::bind_method(D_METHOD("set_read_chunk_size", "bytes"), &HTTPClient::set_read_chunk_size);
	ClassDB::bind_method(D_METHOD("get_read_chunk_size"), &HTTPClient::get_read_chunk_size);

	ClassDB::bind_method(D_METHOD("set_blocking_mode", "enabled"), &HTTPClient::set_blocking_mode);
	ClassDB::bind_method(D_METHOD("is_blocking_mode_enabled"), &HTTPClient::is_blocking_mode_enabled);

	ClassDB::bind_method(D_METHOD("get_status"), &HTTPClient::get_status);
	ClassDB::bind_method(D_METHOD("poll"), &HTTPClient::poll);

	ClassDB::bind_method(D_METHOD("set_http_proxy", "host", "port"), &HTTPClient::set_http_proxy);
	ClassDB::bind_method(D_METHOD("set_https_proxy", "host", "port"), &HTTPClient::set_https_proxy);

	ClassDB::bind_method(D_METHOD("query_string_from_dict", "fields"), &HTTPClient::query_string_from_dict);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "blocking_mode_enabled"), "set_blocking_mode", "is_blocking_mode_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "connection", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_connection", "get_connection");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "read_chunk_size", PROPERTY_HINT_RANGE, "256,16777216"), "set_read_chunk_size", "get_read_chunk_size");

	struct Constant {
		const char *enumeration;
		const char *name;
		int64_t value;
	};
#define HTTP_CONSTANT(m_enum, m_name) { m_enum, #m_name, m_name }
	static const Constant constants[] = {
		HTTP_CONSTANT("Method", METHOD_GET),
		HTTP_CONSTANT("Method", METHOD_HEAD),
		HTTP_CONSTANT("Method", METHOD_POST),
		HTTP_CONSTANT("Method", METHOD_PUT),
		HTTP_CONSTANT("Method", METHOD_DELETE),
		HTTP_CONSTANT("Method", METHOD_OPTIONS),
		HTTP_CONSTANT("Method", METHOD_TRACE),
		HTTP_CONSTANT("Method", METHOD_CONNECT),
		HTTP_CONSTANT("Method", METHOD_PATCH),
		HTTP_CONSTANT("Method", METHOD_MAX),

		HTTP_CONSTANT("Status", STATUS_DISCONNECTED),
		HTTP_CONSTANT("Status", STATUS_RESOLVING),
		HTTP_CONSTANT("Status", STATUS_CANT_RESOLVE),
		HTTP_CONSTANT("Status", STATUS_CONNECTING),
		HTTP_CONSTANT("Status", STATUS_CANT_CONNECT),
		HTTP_CONSTANT("Status", STATUS_CONNECTED),
		HTTP_CONSTANT("Status", STATUS_REQUESTING),
		HTTP_CONSTANT("Status", STATUS_BODY),
		HTTP_CONSTANT("Status", STATUS_CONNECTION_ERROR),
		HTTP_CONSTANT("Status", STATUS_TLS_HANDSHAKE_ERROR),

		HTTP_CONSTANT("ResponseCode", RESPONSE_CONTINUE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_SWITCHING_PROTOCOLS),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PROCESSING),
		HTTP_CONSTANT("ResponseCode", RESPONSE_OK),
		HTTP_CONSTANT("ResponseCode", RESPONSE_CREATED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_ACCEPTED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NON_AUTHORITATIVE_INFORMATION),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NO_CONTENT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_RESET_CONTENT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PARTIAL_CONTENT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_MULTI_STATUS),
		HTTP_CONSTANT("ResponseCode", RESPONSE_ALREADY_REPORTED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_IM_USED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_MULTIPLE_CHOICES),
		HTTP_CONSTANT("ResponseCode", RESPONSE_MOVED_PERMANENTLY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_FOUND),
		HTTP_CONSTANT("ResponseCode", RESPONSE_SEE_OTHER),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NOT_MODIFIED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_USE_PROXY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_SWITCH_PROXY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_TEMPORARY_REDIRECT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PERMANENT_REDIRECT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_BAD_REQUEST),
		HTTP_CONSTANT("ResponseCode", RESPONSE_UNAUTHORIZED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PAYMENT_REQUIRED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_FORBIDDEN),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NOT_FOUND),
		HTTP_CONSTANT("ResponseCode", RESPONSE_METHOD_NOT_ALLOWED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NOT_ACCEPTABLE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PROXY_AUTHENTICATION_REQUIRED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_REQUEST_TIMEOUT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_CONFLICT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_GONE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_LENGTH_REQUIRED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PRECONDITION_FAILED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_REQUEST_ENTITY_TOO_LARGE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_REQUEST_URI_TOO_LONG),
		HTTP_CONSTANT("ResponseCode", RESPONSE_UNSUPPORTED_MEDIA_TYPE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_REQUESTED_RANGE_NOT_SATISFIABLE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_EXPECTATION_FAILED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_IM_A_TEAPOT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_MISDIRECTED_REQUEST),
		HTTP_CONSTANT("ResponseCode", RESPONSE_UNPROCESSABLE_ENTITY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_LOCKED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_FAILED_DEPENDENCY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_UPGRADE_REQUIRED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_PRECONDITION_REQUIRED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_TOO_MANY_REQUESTS),
		HTTP_CONSTANT("ResponseCode", RESPONSE_REQUEST_HEADER_FIELDS_TOO_LARGE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_UNAVAILABLE_FOR_LEGAL_REASONS),
		HTTP_CONSTANT("ResponseCode", RESPONSE_INTERNAL_SERVER_ERROR),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NOT_IMPLEMENTED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_BAD_GATEWAY),
		HTTP_CONSTANT("ResponseCode", RESPONSE_SERVICE_UNAVAILABLE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_GATEWAY_TIMEOUT),
		HTTP_CONSTANT("ResponseCode", RESPONSE_HTTP_VERSION_NOT_SUPPORTED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_VARIANT_ALSO_NEGOTIATES),
		HTTP_CONSTANT("ResponseCode", RESPONSE_INSUFFICIENT_STORAGE),
		HTTP_CONSTANT("ResponseCode", RESPONSE_LOOP_DETECTED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NOT_EXTENDED),
		HTTP_CONSTANT("ResponseCode", RESPONSE_NETWORK_AUTH_REQUIRED),
	};
#undef HTTP_CONSTANT
	for (const Constant &c : constants) {
		ClassDB::bind_integer_constant(cls, c.enumeration, c.name, c.value);
	}
}
