// MIDI input devices over the ALSA sequencer: every readable, exported port
// of another client is a device. Opening one makes a client of our own
// with one input port subscribed to it; a reader thread decodes its events
// to MIDI bytes and hands short messages (not system-exclusive ones) to the
// callback. Without a sequencer there are no devices.
#include "drivers/winmidi/midi_driver_winmidi.h"

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/local_vector.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>

namespace {

struct PortEntry {
	int client = 0;
	int port = 0;
	String name;
};

Mutex ports_mutex;
LocalVector<PortEntry> ports;

void list_ports() {
	LocalVector<PortEntry> found;
	snd_seq_t *seq = nullptr;
	if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) >= 0) {
		snd_seq_client_info_t *cinfo = nullptr;
		snd_seq_port_info_t *pinfo = nullptr;
		snd_seq_client_info_malloc(&cinfo);
		snd_seq_port_info_malloc(&pinfo);
		snd_seq_client_info_set_client(cinfo, -1);
		while (snd_seq_query_next_client(seq, cinfo) >= 0) {
			const int client = snd_seq_client_info_get_client(cinfo);
			if (client == SND_SEQ_CLIENT_SYSTEM || client == snd_seq_client_id(seq)) {
				continue;
			}
			snd_seq_port_info_set_client(pinfo, client);
			snd_seq_port_info_set_port(pinfo, -1);
			while (snd_seq_query_next_port(seq, pinfo) >= 0) {
				const unsigned int caps = snd_seq_port_info_get_capability(pinfo);
				const unsigned int wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
				if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) {
					continue;
				}
				PortEntry entry;
				entry.client = client;
				entry.port = snd_seq_port_info_get_port(pinfo);
				entry.name.append_utf8(snd_seq_port_info_get_name(pinfo));
				found.push_back(entry);
			}
		}
		snd_seq_port_info_free(pinfo);
		snd_seq_client_info_free(cinfo);
		snd_seq_close(seq);
	}
	MutexLock lock(ports_mutex);
	ports = found;
}

struct Input {
	snd_seq_t *seq = nullptr;
	snd_midi_event_t *decoder = nullptr;
	int port = -1;
	MidiInCallback callback = nullptr;
	uintptr_t instance = 0;
	std::atomic<bool> running{ false };
	Thread thread;
};

void read_loop(void *p_input) {
	Input *in = static_cast<Input *>(p_input);
	const int count = snd_seq_poll_descriptors_count(in->seq, POLLIN);
	LocalVector<pollfd> fds;
	fds.resize(uint32_t(MAX(count, 0)));
	snd_seq_poll_descriptors(in->seq, fds.ptr(), uint32_t(fds.size()), POLLIN);
	while (in->running.load()) {
		if (::poll(fds.ptr(), fds.size(), 50) <= 0) {
			continue;
		}
		snd_seq_event_t *ev = nullptr;
		while (snd_seq_event_input(in->seq, &ev) >= 0 && ev) {
			unsigned char bytes[16];
			const long len = snd_midi_event_decode(in->decoder, bytes, sizeof(bytes), ev);
			// Short messages only: system-exclusive data is not passed on.
			if (len >= 1 && len <= 3 && bytes[0] >= 0x80 && bytes[0] != 0xF0) {
				uintptr_t message = bytes[0];
				if (len > 1) {
					message |= uintptr_t(bytes[1]) << 8;
				}
				if (len > 2) {
					message |= uintptr_t(bytes[2]) << 16;
				}
				in->callback(in, MIM_DATA, in->instance, message, 0);
			}
		}
	}
}

uint32_t alsa_get_num_devs() {
	list_ports();
	MutexLock lock(ports_mutex);
	return ports.size();
}

bool alsa_get_dev_name(uint32_t p_device, String &r_name) {
	MutexLock lock(ports_mutex);
	if (p_device >= ports.size()) {
		return false;
	}
	r_name = ports[p_device].name;
	return true;
}

String alsa_get_error_text(int p_result) {
	String text;
	text.append_utf8(snd_strerror(-p_result));
	return text;
}

int alsa_open(void **r_handle, uint32_t p_device, MidiInCallback p_callback, uintptr_t p_instance) {
	PortEntry source;
	{
		MutexLock lock(ports_mutex);
		if (p_device >= ports.size()) {
			return ENODEV;
		}
		source = ports[p_device];
	}
	Input *in = memnew(Input);
	in->callback = p_callback;
	in->instance = p_instance;
	int err = snd_seq_open(&in->seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
	if (err >= 0) {
		snd_seq_set_client_name(in->seq, "Engine MIDI input");
		in->port = snd_seq_create_simple_port(in->seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, SND_SEQ_PORT_TYPE_APPLICATION);
		err = in->port < 0 ? in->port : snd_seq_connect_from(in->seq, in->port, source.client, source.port);
	}
	if (err >= 0) {
		err = int(snd_midi_event_new(256, &in->decoder));
	}
	if (err < 0) {
		if (in->decoder) {
			snd_midi_event_free(in->decoder);
		}
		if (in->seq) {
			snd_seq_close(in->seq);
		}
		memdelete(in);
		return -err;
	}
	snd_midi_event_no_status(in->decoder, 1);
	*r_handle = in;
	return 0;
}

void alsa_start(void *p_handle) {
	Input *in = static_cast<Input *>(p_handle);
	if (!in->running.exchange(true)) {
		in->thread.start(&read_loop, in);
	}
}

void alsa_stop(void *p_handle) {
	Input *in = static_cast<Input *>(p_handle);
	if (in->running.exchange(false)) {
		in->thread.wait_to_finish();
	}
}

void alsa_close(void *p_handle) {
	Input *in = static_cast<Input *>(p_handle);
	alsa_stop(in);
	snd_midi_event_free(in->decoder);
	snd_seq_close(in->seq);
	memdelete(in);
}

MidiInApi make_api() {
	MidiInApi api;
	api.get_num_devs = &alsa_get_num_devs;
	api.open = &alsa_open;
	api.get_dev_name = &alsa_get_dev_name;
	api.get_error_text = &alsa_get_error_text;
	api.start = &alsa_start;
	api.stop = &alsa_stop;
	api.close = &alsa_close;
	return api;
}

} // namespace

const MidiInApi *midi_in_alsa_api() {
	static const MidiInApi api = make_api();
	return &api;
}
