#include "drivers/windows/file_access_windows_pipe.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string unique_name(const char *p_base) {
	return std::string("pipe://") + p_base + "_" + std::to_string(getpid());
}

TEST(FileAccessWindowsPipeTest, FirstOpenerServesTheSecondConnects) {
	const String path = String(unique_name("tools/log").c_str());
	Ref<FileAccessWindowsPipe> server;
	server.instantiate();
	ASSERT_EQ(server->open_internal(path, FileAccess::READ), OK);
	EXPECT_EQ(server->get_length(), 0u); // no client yet
	Ref<FileAccessWindowsPipe> client;
	client.instantiate();
	// "/" and "_" name the same pipe.
	ASSERT_EQ(client->open_internal(path.replace("tools/log", "tools_log"), FileAccess::WRITE), OK);

	const uint8_t out[5] = { 'h', 'e', 'l', 'l', 'o' };
	ASSERT_TRUE(client->store_buffer(out, 5));
	for (int i = 0; i < 100 && server->get_length() < 5; i++) {
		usleep(1000);
	}
	EXPECT_EQ(server->get_length(), 5u);
	uint8_t in[8] = {};
	EXPECT_EQ(server->get_buffer(in, 5), 5u);
	EXPECT_EQ(server->get_error(), OK);
	EXPECT_EQ(in[4], 'o');
	// Nothing waits: 0 bytes and a read error, not a huge count.
	EXPECT_EQ(server->get_buffer(in, 1), 0u);
	EXPECT_EQ(server->get_error(), ERR_FILE_CANT_READ);
	// And back the other way on the same object.
	ASSERT_TRUE(server->store_buffer(out, 2));
	for (int i = 0; i < 100 && client->get_length() < 2; i++) {
		usleep(1000);
	}
	EXPECT_EQ(client->get_buffer(in, 2), 2u);
	server->close();
	client->close();
	EXPECT_FALSE(server->is_open());
}

TEST(FileAccessWindowsPipeTest, NamesStayInsideThePrivateFolder) {
	const String folder = FileAccessWindowsPipe::pipe_folder();
	ASSERT_FALSE(folder.is_empty());
	struct stat st;
	ASSERT_EQ(stat(folder.utf8().get_data(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	struct Case {
		const char *path;
		const char *name;
	};
	const Case cases[] = {
		{ "pipe://a/b", "a_b" },
		{ "pipe://../../etc/x", ".._.._etc_x" },
		{ "pipe://..", "_.." },
		{ "pipe://we ird\"name", "we_ird_name" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(FileAccessWindowsPipe::pipe_socket_path(c.path), folder + "/" + c.name) << c.path;
	}
}

TEST(FileAccessWindowsPipeTest, WrappedDescriptorsCloseWithTheObject) {
	int fds[2];
	ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
	Ref<FileAccessWindowsPipe> reader;
	reader.instantiate();
	Ref<FileAccessWindowsPipe> writer;
	writer.instantiate();
	ASSERT_EQ(reader->open_existing(fds[0], -1, false), OK);
	ASSERT_EQ(writer->open_existing(-1, fds[1], false), OK);
	EXPECT_TRUE(writer->is_open());
	ErrorCapture errors;
	EXPECT_FALSE(reader->store_buffer(reinterpret_cast<const uint8_t *>("x"), 1));
	EXPECT_TRUE(errors.contains("Pipe must be opened before use."));
	ASSERT_TRUE(writer->store_buffer(reinterpret_cast<const uint8_t *>("abc"), 3));
	EXPECT_EQ(reader->get_length(), 3u);
	uint8_t in[3];
	EXPECT_EQ(reader->get_buffer(in, 3), 3u);
	// A write-only wrapper closes its descriptor too.
	writer->close();
	EXPECT_EQ(fcntl(fds[1], F_GETFD), -1);
	reader->close();
	EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
}

} // namespace
