// HTTPRequest: a node that runs one HTTP request at a time through an
// HTTPClient and reports the outcome with "request_completed".
//
// A request follows 301/302 redirects (up to max_redirects), decodes gzip and
// deflate bodies when accept_gzip is on, can stream the body into
// download_file and can be abandoned after a time-out. The work runs one step
// per frame on the main thread, or on a worker thread with a blocking
// connection when use_threads is on; the outcome always reaches the signal on
// the main thread through a deferred call, which first cancels the request
// (joining the worker, closing the file and the connection).
//
// Body lengths and counters are 64-bit. A redirect to another host, or from
// https to http, drops the Authorization header; a redirect whose location
// cannot be parsed is not followed (the 30x response is delivered).
#pragma once

#include "core/crypto/crypto.h"
#include "core/io/file_access.h"
#include "core/io/http_client.h"
#include "core/io/stream_peer_gzip.h"
#include "core/os/thread.h"
#include "scene/main/node.h"

#include <atomic>

class Timer;

class HTTPRequest : public Node {
	VXCLASS(HTTPRequest, Node);

public:
	enum Result {
		RESULT_SUCCESS,
		RESULT_CHUNKED_BODY_SIZE_MISMATCH,
		RESULT_CANT_CONNECT,
		RESULT_CANT_RESOLVE,
		RESULT_CONNECTION_ERROR,
		RESULT_TLS_HANDSHAKE_ERROR,
		RESULT_NO_RESPONSE,
		RESULT_BODY_SIZE_LIMIT_EXCEEDED,
		RESULT_BODY_DECOMPRESS_FAILED,
		RESULT_REQUEST_FAILED,
		RESULT_DOWNLOAD_FILE_CANT_OPEN,
		RESULT_DOWNLOAD_FILE_WRITE_ERROR,
		RESULT_REDIRECT_LIMIT_REACHED,
		RESULT_TIMEOUT,
	};

private:
	bool requesting = false;
	String request_path;
	String host;
	int port = 80;
	PackedStringArray request_headers;
	bool tls_enabled = false;
	Ref<TLSOptions> client_tls_options;
	HTTPClient::Method request_method = HTTPClient::METHOD_GET;
	PackedByteArray request_body;
	bool request_issued = false;
	Ref<HTTPClient> http_client;
	PackedByteArray response_body;
	bool use_threads = false;
	bool accept_gzip = true;
	bool response_received = false;
	int response_code = 0;
	PackedStringArray response_headers;
	String download_file;
	Ref<StreamPeerGZIP> body_decompressor;
	Ref<FileAccess> download_handle;
	int64_t response_body_length = -1;
	std::atomic<int64_t> downloaded_bytes{ 0 };
	std::atomic<int64_t> decoded_body_size{ 0 };
	int64_t body_size_limit = -1;
	int redirect_count = 0;
	int max_redirects = 8;
	double timeout = 0.0;
	std::atomic<bool> thread_stop_requested{ false };
	Thread worker_thread;
	Timer *timeout_timer = nullptr;

	struct ParsedURL {
		String host;
		int port = 80;
		String path;
		bool tls = false;
	};
	// Splits an absolute http(s) URL; reports and fails on anything else.
	static Error _split_url(const String &p_url, ParsedURL &r_parsed);
	Error _parse_url(const String &p_url);
	Error _start_connection();
	void _finish_deferred(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void _request_done(int p_result, int p_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void _timeout();
	static void _thread_func(void *p_userdata);
	void _thread_loop();
	bool _read_response_head(bool &r_finished);
	bool _update_connection();
	bool _body_step();
	// Queues p_result with this response's code and headers and an empty body.
	bool _fail(Result p_result);
	// Queues p_result with code 0 and nothing else.
	bool _fail_early(Result p_result);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	static bool _headers_contain(const PackedStringArray &p_headers, const String &p_name);
	static String _header_value(const PackedStringArray &p_headers, const String &p_name);
	PackedStringArray _headers_without_body_fields() const;
	bool _method_keeps_on_redirect() const;

	Error request(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const String &p_request_data = String());
	Error request_raw(const String &p_url, const PackedStringArray &p_custom_headers = PackedStringArray(), HTTPClient::Method p_method = HTTPClient::METHOD_GET, const PackedByteArray &p_request_data_raw = PackedByteArray());
	void cancel_request();
	HTTPClient::Status get_http_client_status() const;

	void set_tls_options(const Ref<TLSOptions> &p_options);
	void set_use_threads(bool p_use);
	bool is_using_threads() const { return use_threads; }
	void set_accept_gzip(bool p_gzip) { accept_gzip = p_gzip; }
	bool is_accepting_gzip() const { return accept_gzip; }
	void set_body_size_limit(int64_t p_bytes);
	int64_t get_body_size_limit() const { return body_size_limit; }
	void set_max_redirects(int p_max) { max_redirects = p_max; }
	int get_max_redirects() const { return max_redirects; }
	void set_download_file(const String &p_file);
	String get_download_file() const { return download_file; }
	int64_t get_downloaded_bytes() const { return downloaded_bytes.load(); }
	int64_t get_body_size() const { return response_body_length; }
	void set_timeout(double p_timeout);
	double get_timeout() const { return timeout; }
	void set_download_chunk_size(int p_chunk_size);
	int get_download_chunk_size() const;
	void set_http_proxy(const String &p_host, int p_port);
	void set_https_proxy(const String &p_host, int p_port);

	HTTPRequest();
	~HTTPRequest() override;
};

VARIANT_ENUM_CAST(HTTPRequest::Result)
