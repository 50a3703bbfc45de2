#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A server's side of the connection: a scripted answer, and what the client
// sent. Reading past the answer fails, as a dropped connection does.
class ScriptedStream : public StreamPeer {
	VXCLASS(ScriptedStream, StreamPeer);

public:
	std::vector<uint8_t> sent;
	std::deque<uint8_t> answer;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		sent.insert(sent.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		if (int(answer.size()) < p_bytes) {
			answer.clear();
			return ERR_CONNECTION_ERROR;
		}
		for (int i = 0; i < p_bytes; i++) {
			p_buffer[i] = answer.front();
			answer.pop_front();
		}
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = 0;
		return get_data(p_buffer, p_bytes);
	}
	int get_available_bytes() const override { return int(answer.size()); }

	void u32(uint32_t p_v) {
		for (int i = 0; i < 4; i++) {
			answer.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void u64(uint64_t p_v) {
		u32(uint32_t(p_v));
		u32(uint32_t(p_v >> 32));
	}
	void text(const std::string &p_s) {
		u32(uint32_t(p_s.size()));
		answer.insert(answer.end(), p_s.begin(), p_s.end());
	}
	void info(const std::string &p_path, uint64_t p_time) {
		text(p_path);
		u64(p_time);
	}
	void contents(const std::string &p_bytes) {
		u64(p_bytes.size());
		answer.insert(answer.end(), p_bytes.begin(), p_bytes.end());
	}
};

class RemoteFSTest : public testing::Test {
protected:
	IoTestDir dir;
	RemoteFilesystemClient client;

	std::filesystem::path files() const { return dir.root / "cache" / "remote_filesystem_files"; }
	std::string read(const std::filesystem::path &p_path) const {
		std::ifstream in(p_path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	Error sync(const Ref<ScriptedStream> &p_stream, const String &p_password = "abc") {
		std::filesystem::create_directories(dir.root / "cache");
		String path = dir.path("cache");
		return client.synchronize_over_stream(p_stream, p_password, path);
	}
};

TEST_F(RemoteFSTest, FirstRunFetchesEverything) {
	Ref<ScriptedStream> s;
	s.instantiate();
	s->u32(2);
	s->info("a.txt", 5);
	s->info("sub/b.bin", 7);
	s->contents("alpha");
	s->contents("beta");
	ASSERT_EQ(sync(s), OK);

	EXPECT_EQ(read(files() / "a.txt"), "alpha");
	EXPECT_EQ(read(files() / "sub/b.bin"), "beta");
	const std::string cache = read(dir.root / "cache" / "remote_filesystem.cache");
	EXPECT_EQ(cache.substr(0, 2), "1\n");
	EXPECT_NE(cache.find("a.txt::5::"), std::string::npos);

	// Header, version, password padded with zeros, three tags, no list.
	const std::vector<uint8_t> &out = s->sent;
	ASSERT_GE(out.size(), 44u);
	EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "VRFS");
	EXPECT_EQ(decode_uint32(out.data() + 4), 1u);
	EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 11), "abc");
	for (int i = 11; i < 40; i++) {
		ASSERT_EQ(out[size_t(i)], 0) << i;
	}
	EXPECT_EQ(decode_uint32(out.data() + 40), 3u);
	EXPECT_EQ(decode_uint32(out.data() + out.size() - 4), 0u);
}

TEST_F(RemoteFSTest, LaterRunsAnnounceTheCacheAndApplyRemovals) {
	Ref<ScriptedStream> first;
	first.instantiate();
	first->u32(2);
	first->info("keep.txt", 3);
	first->info("gone.txt", 4);
	first->contents("k");
	first->contents("g");
	ASSERT_EQ(sync(first), OK);

	Ref<ScriptedStream> second;
	second.instantiate();
	second->u32(1);
	second->info("gone.txt", 0);
	ASSERT_EQ(sync(second, String("x").repeat(40)), OK);
	EXPECT_FALSE(std::filesystem::exists(files() / "gone.txt"));
	EXPECT_EQ(read(files() / "keep.txt"), "k");
	const std::string cache = read(dir.root / "cache" / "remote_filesystem.cache");
	EXPECT_NE(cache.find("keep.txt::3::"), std::string::npos);
	EXPECT_EQ(cache.find("gone.txt"), std::string::npos);

	// The announcement: the list text, compressed.
	const std::vector<uint8_t> &out = second->sent;
	EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 40), std::string(32, 'x'));
	size_t at = 40;
	const uint32_t tags = decode_uint32(out.data() + at);
	at += 4;
	for (uint32_t i = 0; i < tags; i++) {
		at += 4 + decode_uint32(out.data() + at);
	}
	const uint32_t n = decode_uint32(out.data() + at);
	const uint32_t c = decode_uint32(out.data() + at + 4);
	std::vector<uint8_t> list(n);
	ASSERT_EQ(Compression::decompress(list.data(), n, out.data() + at + 8, c), int64_t(n));
	EXPECT_EQ(std::string(list.begin(), list.end()), "keep.txt::3\ngone.txt::4\n");
}

TEST_F(RemoteFSTest, HostileAnswersAreRefused) {
	std::filesystem::create_directories(dir.root / "cache");
	std::ofstream(dir.root / "outside.txt") << "mine";
	{
		Ref<ScriptedStream> s;
		s.instantiate();
		s->u32(1);
		s->info("../outside.txt", 5);
		s->contents("owned");
		ErrorCapture errors;
		EXPECT_EQ(sync(s), ERR_CONNECTION_ERROR);
		EXPECT_TRUE(errors.contains("Invalid file name received from remote filesystem."));
	}
	for (const char *bad : { "/etc/x", "c:/x", "a/../../x", "..\\x", "" }) {
		EXPECT_FALSE(RemoteFilesystemClient::is_safe_file_name(bad)) << bad;
	}
	EXPECT_TRUE(RemoteFilesystemClient::is_safe_file_name("a/b..c/d.txt"));

	// A tampered cache names a file outside: it is skipped, not deleted.
	std::ofstream(dir.root / "cache" / "remote_filesystem.cache") << "1\n../../outside.txt::1::2\n";
	Ref<ScriptedStream> s;
	s.instantiate();
	s->u32(0);
	ASSERT_EQ(sync(s), OK);
	EXPECT_EQ(read(dir.root / "outside.txt"), "mine");

	// A size no buffer should be made for.
	Ref<ScriptedStream> huge;
	huge.instantiate();
	huge->u32(1);
	huge->info("big.bin", 9);
	huge->u64(uint64_t(1) << 40);
	ErrorCapture errors;
	EXPECT_EQ(sync(huge), ERR_CONNECTION_ERROR);
	EXPECT_TRUE(errors.contains("too large to receive"));
	EXPECT_FALSE(std::filesystem::exists(files() / "big.bin"));
}

TEST_F(RemoteFSTest, ACutShortTransferIsAFailure) {
	Ref<ScriptedStream> s;
	s.instantiate();
	s->u32(3);
	s->info("one", 1);
	s->info("two", 2);
	s->info("three", 3);
	s->contents("1");
	s->u64(10); // "two" announces 10 bytes, then the connection ends
	ErrorCapture errors;
	String path = dir.path("cache");
	std::filesystem::create_directories(dir.root / "cache");
	EXPECT_EQ(client.synchronize_over_stream(s, "", path), ERR_CONNECTION_ERROR);
	EXPECT_EQ(path, dir.path("cache"));
	EXPECT_TRUE(errors.contains("Error retrieving file from remote filesystem: 'two'."));
	EXPECT_EQ(read(files() / "one"), "1");
	EXPECT_FALSE(std::filesystem::exists(files() / "two"));
	const std::string cache = read(dir.root / "cache" / "remote_filesystem.cache");
	EXPECT_NE(cache.find("one::1::"), std::string::npos);
	EXPECT_EQ(cache.find("three"), std::string::npos);
}

// A file server of the test's own on 127.0.0.1: it accepts one client,
// sends a canned answer, then keeps what the client sent until it hangs up.
class LoopbackFileServer {
	LoopbackListener listener;
	std::thread thread;

public:
	std::vector<uint8_t> received;

	explicit LoopbackFileServer(std::vector<uint8_t> p_answer) {
		// Bounded: a client that never comes or never hangs up ends the
		// test, not the run.
		timeval limit = { 10, 0 };
		setsockopt(listener.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
		thread = std::thread([this, limit, answer = std::move(p_answer)] {
			const int fd = listener.accept_one();
			if (fd < 0) {
				return;
			}
			setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
			if (answer.empty()) {
				::close(fd);
				return;
			}
			(void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
			uint8_t chunk[4096];
			for (ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0); got > 0; got = ::recv(fd, chunk, sizeof(chunk), 0)) {
				received.insert(received.end(), chunk, chunk + got);
			}
			::close(fd);
		});
	}
	~LoopbackFileServer() { join(); }
	void join() {
		if (thread.joinable()) {
			thread.join();
		}
	}
	int port() const { return listener.port; }
};

class RemoteFSOverTCPTest : public RemoteFSTest {
protected:
	NetSocketScope sockets;
};

TEST_F(RemoteFSOverTCPTest, SynchronizesWithALoopbackServer) {
	Ref<ScriptedStream> answer;
	answer.instantiate();
	answer->u32(1);
	answer->info("a.txt", 5);
	answer->contents("alpha");
	LoopbackFileServer server(std::vector<uint8_t>(answer->answer.begin(), answer->answer.end()));

	std::filesystem::create_directories(dir.root / "cache");
	String path = dir.path("cache");
	ASSERT_EQ(client.synchronize_with_server("127.0.0.1", server.port(), "pw", path), OK);
	server.join();

	EXPECT_EQ(read(files() / "a.txt"), "alpha");
	EXPECT_TRUE(path.ends_with("remote_filesystem_files"));
	ASSERT_GE(server.received.size(), 44u);
	EXPECT_EQ(std::string(server.received.begin(), server.received.begin() + 4), "VRFS");
	EXPECT_EQ(decode_uint32(server.received.data() + 4), 1u);
	EXPECT_EQ(std::string(server.received.begin() + 8, server.received.begin() + 10), "pw");
}

TEST_F(RemoteFSOverTCPTest, FailuresToReachTheServer) {
	int closed_port = 0;
	{
		LoopbackListener gone;
		closed_port = gone.port;
	}
	String path = dir.path("cache");
	{
		ErrorCapture errors;
		EXPECT_EQ(client.synchronize_with_server("127.0.0.1", closed_port, "", path), ERR_CANT_CONNECT);
		EXPECT_TRUE(errors.contains("Connection to remote file server (127.0.0.1, port " + std::to_string(closed_port) + ") failed."));
	}
	{
		ErrorCapture errors;
		EXPECT_NE(client.synchronize_with_server("127.0.0.1", 0, "", path), OK);
		EXPECT_TRUE(errors.contains("Unable to open connection to remote file server (127.0.0.1, port 0) failed."));
	}
	EXPECT_EQ(path, dir.path("cache"));

	// A server that hangs up without answering.
	LoopbackFileServer silent({});
	std::filesystem::create_directories(dir.root / "cache");
	ErrorCapture errors;
	EXPECT_EQ(client.synchronize_with_server("127.0.0.1", silent.port(), "", path), ERR_CONNECTION_ERROR);
	EXPECT_EQ(path, dir.path("cache"));
}

} // namespace
