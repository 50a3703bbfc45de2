#include "core/io/file_access.h"

#include "core/io/dir_access.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

class FileAccessTest : public testing::Test {
protected:
	IoTestDir dir;

	// A handle writing a new file, then the same file reopened for reading.
	Ref<FileAccess> write_read(const std::string &p_rel) {
		return FileAccess::open(dir.path(p_rel), FileAccess::WRITE_READ);
	}
	std::vector<uint8_t> bytes_of(const Ref<FileAccess> &p_f) {
		p_f->flush();
		std::vector<uint8_t> out(p_f->get_length());
		const uint64_t pos = p_f->get_position();
		p_f->seek(0);
		p_f->get_buffer(out.data(), out.size());
		p_f->seek(pos);
		return out;
	}
};

TEST_F(FileAccessTest, WritesAndReadsBackAHostFile) {
	{
		Ref<FileAccess> f = FileAccess::open(dir.path("a.txt"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		EXPECT_TRUE(f->store_string("hello"));
	}
	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open(dir.path("a.txt"), FileAccess::READ, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(f->get_length(), 5u);
	EXPECT_EQ(str(f->get_as_text()), "hello");
	EXPECT_TRUE(FileAccess::exists(dir.path("a.txt")));
	EXPECT_FALSE(FileAccess::exists(dir.path("b.txt")));
}

TEST_F(FileAccessTest, OpenOfAMissingFileGivesNullAndTheErrorSilently) {
	ErrorCapture errors;
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(dir.path("missing"), FileAccess::READ, &err);
	EXPECT_TRUE(f.is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(FileAccessTest, CreateRefusesAccessTypesOutOfRange) {
	for (int access : { -1, 4 }) {
		ErrorCapture errors;
		EXPECT_TRUE(FileAccess::create(FileAccess::AccessType(access)).is_null());
		EXPECT_TRUE(errors.contains("p_access")) << access;
	}
	EXPECT_EQ(FileAccess::create(FileAccess::ACCESS_FILESYSTEM)->get_access_type(), FileAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(FileAccess::create_for_path("user://x")->get_access_type(), FileAccess::ACCESS_USERDATA);
	EXPECT_EQ(FileAccess::create_for_path("res://x")->get_access_type(), FileAccess::ACCESS_RESOURCES);
	EXPECT_EQ(FileAccess::create_for_path("uid://x")->get_access_type(), FileAccess::ACCESS_RESOURCES);
}

TEST_F(FileAccessTest, UserPathsMapOnlyTheirLeadingScheme) {
	{
		Ref<FileAccess> f = FileAccess::open("user://save.dat", FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		f->store_8(7);
		EXPECT_EQ(str(f->get_path_absolute()), (dir.user_dir() / "save.dat").string());
	}
	EXPECT_TRUE(std::filesystem::exists(dir.user_dir() / "save.dat"));

	// A later "user:/" is part of a name, not a second mapping.
	std::filesystem::create_directories(dir.user_dir() / "user:");
	Ref<FileAccess> f = FileAccess::open("user://user://x", FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	// Path simplification folds the doubled slash.
	EXPECT_EQ(str(f->get_path_absolute()), dir.user_dir().string() + "/user:/x");
	// Backslashes become slashes.
	std::filesystem::create_directories(dir.user_dir() / "sub");
	Ref<FileAccess> g = FileAccess::open("user://sub\\..\\save.dat", FileAccess::READ);
	EXPECT_TRUE(g.is_valid());
}

TEST_F(FileAccessTest, IntegersFollowTheByteOrderFlag) {
	Ref<FileAccess> f = write_read("ints");
	ASSERT_TRUE(f.is_valid());
	f->set_big_endian(true);
	f->store_32(0x01020304);
	f->set_big_endian(false);
	f->store_32(0x01020304);
	f->store_16(0xA1B2);
	f->store_64(0x1122334455667788ull);
	EXPECT_EQ(bytes_of(f), (std::vector<uint8_t>{ 1, 2, 3, 4, 4, 3, 2, 1, 0xB2, 0xA1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11 }));

	f->seek(0);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_32(), 0x01020304u);
	f->set_big_endian(false);
	EXPECT_EQ(f->get_32(), 0x01020304u);
	EXPECT_EQ(f->get_16(), 0xA1B2u);
	EXPECT_EQ(f->get_64(), 0x1122334455667788ull);
	EXPECT_FALSE(f->eof_reached());
	// At the end: 0 and the end flag.
	EXPECT_EQ(f->get_16(), 0u);
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessTest, HalfFloatsConvertByTheFixedRules) {
	struct Case {
		float value;
		uint16_t half;
	};
	const Case cases[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ 65504.0f, 0x7BFF },
		{ 65536.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ -1e-6f, 0x0000 }, // below the normal range: positive zero
		{ 1.0009765625f + 0.0001f, 0x3C01 }, // low mantissa bits dropped
	};
	for (const Case &c : cases) {
		Ref<FileAccess> f = write_read("half");
		f->store_half(c.value);
		f->seek(0);
		EXPECT_EQ(f->get_16(), c.half) << c.value;
	}
	Ref<FileAccess> f = write_read("nan");
	f->store_half(NAN);
	f->seek(0);
	EXPECT_EQ(f->get_16() & 0x7FFF, 0x7FFF);

	Ref<FileAccess> g = write_read("sub");
	g->store_16(0x0001);
	g->store_16(0x8000);
	g->store_16(0x7E00);
	g->seek(0);
	EXPECT_EQ(g->get_half(), std::ldexp(1.0f, -24));
	const float neg_zero = g->get_half();
	EXPECT_TRUE(neg_zero == 0.0f && std::signbit(neg_zero));
	EXPECT_TRUE(std::isnan(g->get_half()));
}

TEST_F(FileAccessTest, RealsAreReadAtTheRecordedWidth) {
	Ref<FileAccess> f = write_read("reals");
	f->store_double(2.5);
	f->store_real(1.5f);
	f->seek(0);
	f->set_reals_are_double(true);
	EXPECT_EQ(f->get_real(), 2.5f);
	f->set_reals_are_double(false);
	EXPECT_EQ(f->get_real(), 1.5f);
	EXPECT_EQ(f->get_length(), 12u); // store_real always writes 4 bytes
}

TEST_F(FileAccessTest, LinesEndAtEachLineBreakForm) {
	dir.write("lines", std::vector<uint8_t>{ 'a', '\r', 'b', '\n', 'c', '\r', '\n', 'd', 0, 'e' });
	Ref<FileAccess> f = FileAccess::open(dir.path("lines"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	for (const char *expected : { "a", "b", "c", "d", "e" }) {
		EXPECT_EQ(str(f->get_line()), expected);
	}
	EXPECT_EQ(str(f->get_line()), "");
	EXPECT_TRUE(f->eof_reached());

	// Lines longer than the in-place buffer grow onto the heap.
	std::string long_line(5000, 'x');
	dir.write("long", long_line + "\nend");
	f = FileAccess::open(dir.path("long"), FileAccess::READ);
	EXPECT_EQ(str(f->get_line()), long_line);
	EXPECT_EQ(str(f->get_line()), "end");
}

TEST_F(FileAccessTest, WordsSkipLeadingBlanks) {
	dir.write("words", "  one\ttwo\n\n three");
	Ref<FileAccess> f = FileAccess::open(dir.path("words"), FileAccess::READ);
	EXPECT_EQ(str(f->get_word()), "one");
	EXPECT_EQ(str(f->get_word()), "two");
	EXPECT_EQ(str(f->get_word()), "three");
	EXPECT_EQ(str(f->get_word()), "");
}

TEST_F(FileAccessTest, CsvRecordsHandleQuotesAndLineBreaks) {
	dir.write("data.csv", "plain,\"with, comma and \"\"quote\"\"\",last\n\"two\nlines\",x\n\"open");
	Ref<FileAccess> f = FileAccess::open(dir.path("data.csv"), FileAccess::READ);
	Vector<String> rec = f->get_csv_line();
	ASSERT_EQ(rec.size(), 3);
	EXPECT_EQ(str(rec[0]), "plain");
	EXPECT_EQ(str(rec[1]), "with, comma and \"quote\"");
	EXPECT_EQ(str(rec[2]), "last");
	rec = f->get_csv_line();
	ASSERT_EQ(rec.size(), 2);
	EXPECT_EQ(str(rec[0]), "two\nlines");
	{
		ErrorCapture errors;
		rec = f->get_csv_line();
		EXPECT_TRUE(errors.contains("Reached end of file before closing '\"' in CSV file"));
		ASSERT_EQ(rec.size(), 1);
		EXPECT_EQ(str(rec[0]), "open");
	}
	rec = f->get_csv_line();
	ASSERT_EQ(rec.size(), 1);
	EXPECT_EQ(str(rec[0]), "");

	for (const char *bad : { ";;", "\"" }) {
		ErrorCapture errors;
		f->seek(0);
		EXPECT_EQ(f->get_csv_line(bad).size(), 0);
		EXPECT_EQ(errors.count_reports(), 1u) << bad;
	}
}

TEST_F(FileAccessTest, CsvLinesQuoteOnlyWhatNeedsIt) {
	Ref<FileAccess> f = write_read("out.csv");
	Vector<String> values;
	values.push_back("a,b");
	values.push_back("say \"hi\"");
	values.push_back("bare");
	EXPECT_TRUE(f->store_csv_line(values));
	const std::vector<uint8_t> bytes = bytes_of(f);
	EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\"a,b\",\"say \"\"hi\"\"\",bare\n");
	f->seek(0);
	const Vector<String> back = f->get_csv_line();
	ASSERT_EQ(back.size(), 3);
	EXPECT_EQ(str(back[1]), "say \"hi\"");
	ErrorCapture errors;
	EXPECT_FALSE(f->store_csv_line(values, ";;"));
}

TEST_F(FileAccessTest, StringsAndPascalStrings) {
	Ref<FileAccess> f = write_read("strings");
	EXPECT_TRUE(f->store_string(""));
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_TRUE(f->store_pascal_string(""));
	EXPECT_TRUE(f->store_pascal_string(from_utf8("żółw")));
	EXPECT_TRUE(f->store_line("end"));
	EXPECT_EQ(bytes_of(f).size(), 4u + 4u + 7u + 4u);
	f->seek(0);
	EXPECT_EQ(str(f->get_pascal_string()), "");
	EXPECT_EQ(f->get_pascal_string(), from_utf8("żółw"));
	EXPECT_EQ(str(f->get_line()), "end");
}

TEST_F(FileAccessTest, PascalStringLongerThanTheFileIsRefused) {
	dir.write("bad", std::vector<uint8_t>{ 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b' });
	Ref<FileAccess> f = FileAccess::open(dir.path("bad"), FileAccess::READ);
	ErrorCapture errors;
	EXPECT_EQ(str(f->get_pascal_string()), "");
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(FileAccessTest, TextOfTheWholeFileKeepsThePosition) {
	dir.write("text", "\xEF\xBB\xBFline one\nline two");
	Ref<FileAccess> f = FileAccess::open(dir.path("text"), FileAccess::READ);
	f->seek(5);
	EXPECT_EQ(str(f->get_as_text()), "line one\nline two");
	EXPECT_EQ(f->get_position(), 5u);
}

TEST_F(FileAccessTest, ByteArrayForms) {
	dir.write("bytes", std::vector<uint8_t>{ 1, 2, 3 });
	Ref<FileAccess> f = FileAccess::open(dir.path("bytes"), FileAccess::READ);
	EXPECT_EQ(f->get_buffer(int64_t(0)).size(), 0);
	// A short read gives what was there.
	EXPECT_EQ(f->get_buffer(int64_t(10)).size(), 3);
	ErrorCapture errors;
	EXPECT_EQ(f->get_buffer(int64_t(-1)).size(), 0);
	EXPECT_TRUE(errors.contains("Length of buffer cannot be smaller than 0."));
	EXPECT_FALSE(f->store_buffer(nullptr, 4));
}

TEST_F(FileAccessTest, ReadOnlyHandleReportsWriteFailure) {
	dir.write("ro", "x");
	Ref<FileAccess> f = FileAccess::open(dir.path("ro"), FileAccess::READ);
	EXPECT_FALSE(f->store_8(1));
	EXPECT_NE(f->get_error(), OK);
}

TEST_F(FileAccessTest, WholeFileReads) {
	dir.write("bom.txt", "\xEF\xBB\xBFtext");
	EXPECT_EQ(str(FileAccess::get_file_as_string(dir.path("bom.txt"))), "text");
	EXPECT_EQ(FileAccess::get_file_as_bytes(dir.path("bom.txt")).size(), 7);

	{
		ErrorCapture errors;
		Error err = OK;
		EXPECT_EQ(FileAccess::get_file_as_bytes(dir.path("missing"), &err).size(), 0);
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
		EXPECT_EQ(str(FileAccess::get_file_as_string(dir.path("missing"), &err)), "");
		EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	ErrorCapture errors;
	FileAccess::get_file_as_bytes(dir.path("missing"));
	EXPECT_TRUE(errors.contains("Can't open file from path"));
	FileAccess::get_file_as_string(dir.path("missing"));
	EXPECT_TRUE(errors.contains("Can't get file as string from path"));
}

TEST_F(FileAccessTest, DigestsOfFiles) {
	dir.write("empty", std::vector<uint8_t>{});
	// Standard digests of empty input.
	EXPECT_EQ(str(FileAccess::get_md5(dir.path("empty"))), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(str(FileAccess::get_sha256(dir.path("empty"))), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	EXPECT_EQ(str(FileAccess::get_md5(dir.path("missing"))), "");

	// A file over several read chunks digests like the one-shot digest of
	// the same bytes ("abc" repeated; MD5 of "abc" is well known).
	dir.write("abc", "abc");
	EXPECT_EQ(str(FileAccess::get_md5(dir.path("abc"))), "900150983cd24fb0d6963f7d28e17f72");
	std::string big(100000, 'q');
	dir.write("big", big);
	EXPECT_EQ(FileAccess::get_md5(dir.path("big")), String(big.c_str()).md5_text());

	Vector<String> both;
	both.push_back(dir.path("abc"));
	both.push_back(dir.path("missing"));
	ErrorCapture errors;
	EXPECT_EQ(str(FileAccess::get_multiple_md5(both)), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_TRUE(errors.contains("f.is_null()"));
}

TEST_F(FileAccessTest, TemporaryFilesAreNamedAndRemoved) {
	String kept_path;
	{
		Error err = FAILED;
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE_READ, "save", ".tmp", false, &err);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(err, OK);
		const std::string name = str(f->get_path_absolute().get_file());
		EXPECT_EQ(name.rfind("save-", 0), 0u) << name;
		EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
		EXPECT_GE(name.size(), std::string("save-").size() + 14 + 4);
		kept_path = f->get_path_absolute();
		EXPECT_TRUE(FileAccess::exists(kept_path));
	}
	EXPECT_FALSE(FileAccess::exists(kept_path));

	{
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::WRITE, "", "", true);
		kept_path = f->get_path_absolute();
	}
	EXPECT_TRUE(FileAccess::exists(kept_path));

	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "a/b", "", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_TRUE(FileAccess::create_temp(FileAccess::WRITE, "", "x:y", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_TRUE(errors.contains("is not a valid extension."));
}

TEST_F(FileAccessTest, TemporaryFileNeverReusesAnExistingName) {
	// The test clock stands still, so every attempt builds the same first
	// name: whatever is there (a file, a link to a file of someone else)
	// must be left alone.
	Ref<FileAccess> first = FileAccess::create_temp(FileAccess::WRITE, "t", "", true);
	ASSERT_TRUE(first.is_valid());
	const String first_path = first->get_path_absolute();
	first->store_string("keep me");
	first->close();

	const std::string victim = dir.host("victim");
	dir.write("victim", "precious");
	const std::string second_name = str(first_path) + "1";
	ASSERT_EQ(symlink(victim.c_str(), second_name.c_str()), 0);

	Ref<FileAccess> third = FileAccess::create_temp(FileAccess::WRITE, "t", "", false);
	ASSERT_TRUE(third.is_valid());
	EXPECT_EQ(str(third->get_path_absolute()), str(first_path) + "2");
	third.unref();

	const std::vector<uint8_t> kept = dir.read("tmp/" + str(first_path.get_file()));
	EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
	const std::vector<uint8_t> precious = dir.read("victim");
	EXPECT_EQ(std::string(precious.begin(), precious.end()), "precious");
}

TEST_F(FileAccessTest, HostMetadata) {
	dir.write("meta", "12345");
	const String p = dir.path("meta");
	EXPECT_EQ(FileAccess::get_size(p), 5);
	EXPECT_GT(FileAccess::get_modified_time(p), 0u);
	// The platform's files have no Unix permissions.
	EXPECT_EQ(FileAccess::set_unix_permissions(p, 0640), ERR_UNAVAILABLE);
	EXPECT_EQ(FileAccess::get_unix_permissions(p), 0u);
	EXPECT_EQ(FileAccess::set_read_only_attribute(p, true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(p));
	EXPECT_FALSE(FileAccess::get_hidden_attribute(p));
	dir.write(".hidden", "");
	EXPECT_TRUE(FileAccess::get_hidden_attribute(dir.path(".hidden")));
	EXPECT_EQ(FileAccess::get_size(dir.path("missing")), -1);
}

} // namespace

namespace {

TEST_F(FileAccessTest, EncryptedAndCompressedOpensRoundTrip) {
	Vector<uint8_t> key;
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		key.write[i] = uint8_t(i * 5);
	}
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("secret.bin"), FileAccess::WRITE, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(FileAccess::get_open_error(), OK);
		EXPECT_TRUE(f->store_string("classified"));
	}
	const std::vector<uint8_t> stored = dir.read("secret.bin");
	EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), "VXEC");
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("secret.bin"), FileAccess::READ, key);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(str(f->get_as_text()), "classified");
	}
	{
		Vector<uint8_t> wrong = key;
		wrong.write[0] ^= 1;
		ErrorCapture errors;
		EXPECT_TRUE(FileAccess::open_encrypted(dir.path("secret.bin"), FileAccess::READ, wrong).is_null());
		EXPECT_NE(FileAccess::get_open_error(), OK);
	}
	{
		Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(dir.path("pass.bin"), FileAccess::WRITE, "open sesame");
		ASSERT_TRUE(f.is_valid());
		f->store_string("behind a pass phrase");
	}
	Ref<FileAccess> p = FileAccess::open_encrypted_with_pass(dir.path("pass.bin"), FileAccess::READ, "open sesame");
	ASSERT_TRUE(p.is_valid());
	EXPECT_EQ(str(p->get_as_text()), "behind a pass phrase");
	EXPECT_TRUE(FileAccess::open_encrypted(dir.path("missing"), FileAccess::READ, key).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	std::string text(20000, 'z');
	{
		Ref<FileAccess> c = FileAccess::open_compressed(dir.path("packed.bin"), FileAccess::WRITE);
		ASSERT_TRUE(c.is_valid());
		EXPECT_TRUE(c->store_string(String(text.c_str())));
	}
	EXPECT_LT(dir.read("packed.bin").size(), text.size() / 4);
	Ref<FileAccess> c = FileAccess::open_compressed(dir.path("packed.bin"), FileAccess::READ);
	ASSERT_TRUE(c.is_valid());
	EXPECT_EQ(str(c->get_as_text()), text);
	ErrorCapture errors;
	EXPECT_TRUE(FileAccess::open_compressed(dir.path("secret.bin"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
}

} // namespace

namespace {

TEST_F(FileAccessTest, ExtendedAttributesWhereTheHostHasThem) {
	dir.write("attrs", "x");
	const String p = dir.path("attrs");
	const Error err = FileAccess::set_extended_attribute_string(p, "orvex.note", "hello");
	if (err != OK) {
		GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
	}
	EXPECT_EQ(FileAccess::get_extended_attribute_string(p, "orvex.note"), String("hello"));
	const PackedStringArray names = FileAccess::get_extended_attributes_list(p);
	EXPECT_TRUE(names.has("orvex.note"));
	EXPECT_EQ(FileAccess::remove_extended_attribute(p, "orvex.note"), OK);
	EXPECT_EQ(FileAccess::get_extended_attribute(p, "orvex.note").size(), 0);
	EXPECT_EQ(FileAccess::get_extended_attribute_string(p, "orvex.note"), String());
}

} // namespace
