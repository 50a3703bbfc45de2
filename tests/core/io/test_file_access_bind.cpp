// The script interfaces of FileAccess and DirAccess, called the way scripts
// call them: through the class database with values.
#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include "core/object/class_db.h"
#include "tests/support/flag_set_info.h"
#include "tests/support/io_test_dir.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ScriptFileTest : public testing::Test {
protected:
	IoTestDir dir;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<FileAccess>();
		ClassDB::register_abstract_class<DirAccess>();
	}

	static Variant call(const char *p_class, const char *p_method, Object *p_self, std::initializer_list<Variant> p_args) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (!bind) {
			return Variant();
		}
		std::vector<const Variant *> args;
		for (const Variant &v : p_args) {
			args.push_back(&v);
		}
		Callable::CallError ce;
		Variant r = bind->call(p_self, args.data(), int(args.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return r;
	}
};

TEST_F(ScriptFileTest, OpenRecordsTheErrorPerThread) {
	Variant f = call("FileAccess", "open", nullptr, { dir.path("missing"), int64_t(FileAccess::READ) });
	EXPECT_EQ((Object *)f, nullptr);
	EXPECT_EQ(int64_t(call("FileAccess", "get_open_error", nullptr, {})), int64_t(ERR_FILE_NOT_FOUND));

	Variant w = call("FileAccess", "open", nullptr, { dir.path("s.txt"), int64_t(FileAccess::WRITE) });
	Object *file = w;
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(int64_t(call("FileAccess", "get_open_error", nullptr, {})), int64_t(OK));
	EXPECT_TRUE(bool(call("FileAccess", "store_32", file, { int64_t(7) })));
	call("FileAccess", "store_csv_line", file, { PackedStringArray({ String("a"), String("b,c") }) });
	call("FileAccess", "close", file, {});
	w = Variant();

	EXPECT_EQ(dir.read("s.txt"), bytes(std::string("\x07\0\0\0a,\"b,c\"\n", 12)));
	Variant text = call("FileAccess", "get_file_as_string", nullptr, { dir.path("missing") });
	EXPECT_EQ(String(text), String());
	EXPECT_EQ(int64_t(call("FileAccess", "get_open_error", nullptr, {})), int64_t(ERR_FILE_NOT_FOUND));
}

TEST_F(ScriptFileTest, OpenErrorsOfOtherThreadsStayThere) {
	call("FileAccess", "open", nullptr, { dir.path("s.txt"), int64_t(FileAccess::WRITE) });
	ASSERT_EQ(FileAccess::get_open_error(), OK);
	Error seen_there = OK;
	std::thread other([&] {
		call("FileAccess", "open", nullptr, { dir.path("missing"), int64_t(FileAccess::READ) });
		seen_there = FileAccess::get_open_error();
	});
	other.join();
	EXPECT_EQ(seen_there, ERR_FILE_NOT_FOUND);
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

TEST_F(ScriptFileTest, DefaultsAndConstants) {
	dir.write("csv", "x,y");
	Variant f = call("FileAccess", "open", nullptr, { dir.path("csv"), int64_t(FileAccess::READ) });
	Object *file = f;
	PackedStringArray rec = call("FileAccess", "get_csv_line", file, {});
	EXPECT_EQ(rec.size(), 2);
	call("FileAccess", "seek_end", file, {});
	EXPECT_EQ(int64_t(call("FileAccess", "get_position", file, {})), 3);

	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ", &ok), 7);
	EXPECT_TRUE(ok);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_READ_OWNER", &ok), 256);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "COMPRESSION_BROTLI", &ok), 4);
	ClassDB::get_integer_constant("FileAccess", "BYPASS_PACKS", &ok);
	EXPECT_FALSE(ok);
}

TEST_F(ScriptFileTest, PermissionsTravelAsBitFieldsOfTheirFlags) {
	expect_flag_set_accessors("FileAccess", "set_unix_permissions", 1, "get_unix_permissions", "FileAccess.UnixPermissionFlags");
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("FileAccess", "ModeFlags"));

	// Scripts still pass and receive plain integers.
	dir.write("perm", "x");
	EXPECT_EQ(call("FileAccess", "set_unix_permissions", nullptr, { dir.path("perm"), int64_t(0640) }), Variant(int64_t(ERR_UNAVAILABLE)));
	EXPECT_EQ(call("FileAccess", "get_unix_permissions", nullptr, { dir.path("perm") }), Variant(int64_t(0)));
}

TEST_F(ScriptFileTest, EarlierStoreSignaturesReturnNothing) {
	MethodBind *current = ClassDB::get_method("FileAccess", "store_32");
	ASSERT_NE(current, nullptr);
	EXPECT_TRUE(current->has_return());
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("FileAccess", "store_32");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *old = ClassDB::get_method_with_compatibility("FileAccess", "store_32", hashes[0]);
	ASSERT_NE(old, nullptr);
	EXPECT_FALSE(old->has_return());
	EXPECT_FALSE(ClassDB::get_method_compatibility_hashes("FileAccess", "open_encrypted").is_empty());
}

TEST_F(ScriptFileTest, DirectoryScriptInterface) {
	dir.write("d/.hidden", "");
	dir.write("d/plain", "");
	Variant missing = call("DirAccess", "open", nullptr, { dir.path("nope") });
	EXPECT_EQ((Object *)missing, nullptr);
	EXPECT_NE(int64_t(call("DirAccess", "get_open_error", nullptr, {})), int64_t(OK));

	Variant d = call("DirAccess", "open", nullptr, { dir.path("d") });
	Object *da = d;
	ASSERT_NE(da, nullptr);
	EXPECT_EQ(int64_t(call("DirAccess", "get_open_error", nullptr, {})), int64_t(OK));
	EXPECT_EQ(PackedStringArray(call("DirAccess", "get_files", da, {})).size(), 1);
	bool valid = false;
	da->set("include_hidden", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(PackedStringArray(call("DirAccess", "get_files", da, {})).size(), 2);

	Variant t = call("DirAccess", "create_temp", nullptr, {});
	EXPECT_NE(Object::cast_to<DirAccess>(t), nullptr);
	EXPECT_EQ(int64_t(call("DirAccess", "get_open_error", nullptr, {})), int64_t(OK));
}

} // namespace
