// HTTP responses from a server: a GET is sent over an in-memory peer whose
// replies are the fuzzer's bytes, handed over a few at a time; the head is
// parsed and the body (fixed length, chunked or until close) read out.
#include "fuzz/fuzz_support.h"

#include "core/io/http_client_tcp.h"
#include "core/io/stream_peer.h"

#include <algorithm>

namespace {

class ReplayPeer : public StreamPeer {
	VXCLASS(ReplayPeer, StreamPeer);

public:
	const uint8_t *incoming = nullptr;
	size_t left = 0;
	int max_read = 1;

	Error put_data(const uint8_t *p_data, int p_bytes) override { return OK; }
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		const Error err = get_partial_data(p_buffer, p_bytes, got);
		return err == OK && got == p_bytes ? OK : ERR_FILE_EOF;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		if (left == 0) {
			r_received = 0;
			return ERR_FILE_EOF;
		}
		r_received = int(std::min({ size_t(p_bytes), left, size_t(max_read) }));
		memcpy(p_buffer, incoming, size_t(r_received));
		incoming += r_received;
		left -= size_t(r_received);
		return OK;
	}
	int get_available_bytes() const override { return int(left); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	Ref<ReplayPeer> peer;
	peer.instantiate();
	peer->max_read = 1 + in.byte() % 64;
	const bool head_request = in.byte() & 1;
	peer->incoming = in.rest();
	peer->left = in.remaining();

	Ref<HTTPClientTCP> client;
	client.instantiate();
	client->connect_to_host("fuzz.invalid", 80);
	client->set_connection(peer);
	if (client->request(head_request ? HTTPClient::METHOD_HEAD : HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0) != OK) {
		return 0;
	}
	// Every poll reads at least one byte or ends the exchange.
	for (size_t i = 0; i <= p_size + 2 && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
		client->poll();
	}
	List<String> headers;
	client->get_response_headers(&headers);
	client->get_response_code();
	client->get_response_body_length();
	for (size_t i = 0; i <= p_size + 2 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
		client->read_response_body_chunk();
	}
	return 0;
}
