#include "core/debugger/remote_debugger_peer.h"

#include "core/config/project_settings.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_uds.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("network/limits/debugger/max_queued_messages")) {
		max_queued_messages = int(settings->get_setting_with_override("network/limits/debugger/max_queued_messages"));
	}
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V_MSG(in_queue.is_empty(), Array(), "No remote debugger messages in queue.");
	Array out = in_queue.front()->get();
	in_queue.erase(in_queue.front());
	in_queue_size--;
	return out;
}

void RemoteDebuggerPeerTCP::close() {
	running = false;
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	if (tcp_client.is_valid()) {
		tcp_client->disconnect_from_host();
	}
	out_buf.clear();
	in_buf.clear();
}

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream) {
	out_buf.resize(OUT_BUFFER_SIZE);
	in_buf.resize(IN_BUFFER_SIZE);
	tcp_client = p_stream;
	connected = true;
	running = true;
	thread.start(_thread_func, this);
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_OUT) == OK) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array msg;
			{
				MutexLock lock(mutex);
				if (out_queue.is_empty()) {
					break;
				}
				msg = out_queue.front()->get();
				out_queue.erase(out_queue.front());
			}
			int len = 0;
			const Error err = encode_variant(msg, nullptr, len, false);
			ERR_CONTINUE(err != OK || len > OUT_BUFFER_SIZE - 4);
			encode_uint32(uint32_t(len), buf);
			encode_variant(msg, buf + 4, len, false);
			out_left = len + 4;
			out_pos = 0;
		}
		int sent = 0;
		tcp_client->put_partial_data(buf + out_pos, out_left, sent);
		out_left -= sent;
		out_pos += sent;
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED && tcp_client->wait(NetSocket::POLL_TYPE_IN) == OK) {
		uint8_t *buf = in_buf.ptrw();
		if (in_left <= 0) {
			if (in_queue_size > max_queued_messages) {
				break;
			}
			if (tcp_client->get_available_bytes() < 4) {
				break;
			}
			int read = 0;
			const Error err = tcp_client->get_partial_data(buf, 4, read);
			const uint32_t size = decode_uint32(buf);
			if (read != 4 || err != OK || size > uint32_t(IN_BUFFER_SIZE)) {
				// Past a bad prefix no frame boundary can be trusted.
				ERR_PRINT(vformat("Remote debugger stream out of step (read %d bytes, error %d, length %d); closing the connection.", read, int(err), int64_t(size)));
				tcp_client->disconnect_from_host();
				break;
			}
			in_left = int(size);
			in_pos = 0;
		}
		int read = 0;
		tcp_client->get_partial_data(buf + in_pos, in_left, read);
		in_left -= read;
		in_pos += read;
		if (in_left == 0) {
			Variant var;
			int used = 0;
			const Error err = decode_variant(var, buf, in_pos, &used, false);
			ERR_CONTINUE(err != OK || used != in_pos);
			ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
			MutexLock lock(mutex);
			in_queue.push_back(var);
			in_queue_size++;
		} else if (read == 0) {
			break;
		}
	}
}

Error RemoteDebuggerPeerTCP::_try_connect(Ref<StreamPeerSocket> p_stream) {
	static const int waits[] = { 1, 10, 100, 1000, 1000, 1000 };
	for (const int wait_msec : waits) {
		p_stream->poll();
		if (p_stream->get_status() == StreamPeerSocket::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		OS::get_singleton()->delay_usec(uint32_t(wait_msec) * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + itos(p_stream->get_status()) + "', retrying in " + itos(wait_msec) + " msec.");
	}
	if (p_stream->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", itos(p_stream->get_status())));
		return FAILED;
	}
	return OK;
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create_tcp(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), nullptr);

	String debug_host = p_uri.replace("tcp://", "");
	uint16_t debug_port = DEFAULT_PORT;
	const int sep = debug_host.rfind(":");
	if (sep != -1) {
		// Only the low 16 bits name a port.
		debug_port = uint16_t(debug_host.substr(sep + 1).to_int());
		debug_host = debug_host.substr(0, sep);
	}

	IPAddress ip;
	if (IPAddress::is_valid_ip_address(debug_host)) {
		ip = IPAddress(debug_host);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(debug_host);
	}

	Ref<StreamPeerTCP> stream;
	stream.instantiate();
	if (stream->connect_to_host(ip, debug_port) != OK) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect to host '%s:%d'.", debug_host, debug_port));
		return nullptr;
	}
	ERR_FAIL_COND_V(_try_connect(stream) != OK, nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}

RemoteDebuggerPeer *RemoteDebuggerPeerTCP::create_unix(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("unix://"), nullptr);

	const String debug_path = p_uri.replace("unix://", "");
	Ref<StreamPeerUDS> stream;
	stream.instantiate();
	const Error err = stream->connect_to_host(debug_path);
	if (err != OK && err != ERR_BUSY) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect to socket path '%s'.", debug_path));
		return nullptr;
	}
	ERR_FAIL_COND_V(_try_connect(stream) != OK, nullptr);
	return memnew(RemoteDebuggerPeerTCP(stream));
}

void RemoteDebuggerPeerTCP::_poll() {
	const uint64_t ticks = OS::get_singleton()->get_ticks_usec();
	tcp_client->poll();
	if (connected) {
		_write_out();
		_read_in();
		connected = tcp_client->get_status() == StreamPeerSocket::STATUS_CONNECTED;
	}
	const uint64_t elapsed = OS::get_singleton()->get_ticks_usec() - ticks;
	if (connected && elapsed < 6900) {
		OS::get_singleton()->delay_usec(uint32_t(6900 - elapsed));
	}
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	while (peer->running && peer->is_peer_connected()) {
		peer->_poll();
	}
}
