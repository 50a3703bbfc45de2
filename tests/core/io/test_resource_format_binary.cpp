#include "core/io/resource_format_binary.h"

#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/variant/variant_parser.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A resource whose stored properties are whatever the test sets; "ints"
// starts as a typed array of integers.
class Crate : public Resource {
	VXCLASS(Crate, Resource);

	HashMap<StringName, Variant> values;
	LocalVector<StringName> order;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (String(p_name).begins_with("resource_") || p_name == StringName("script")) {
			return false;
		}
		if (!values.has(p_name)) {
			order.push_back(p_name);
		}
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (const Variant *v = values.getptr(p_name)) {
			r_ret = *v;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (uint32_t i = 0; i < order.size(); i++) {
			p_list->push_back(PropertyInfo(values[order[i]].get_type(), order[i], PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
		}
	}

public:
	Crate() {
		Array ints;
		ints.set_typed(Variant::INT, StringName(), Variant());
		_set("ints", ints);
	}
};

// The bytes of a file of the test folder.
std::vector<uint8_t> bytes_of(const ResTestDir &p_dir, const std::string &p_rel) {
	return p_dir.read("res/" + p_rel);
}

uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_at, bool p_big = false) {
	uint32_t v = 0;
	for (int i = 0; i < 4; i++) {
		const uint32_t b = p_bytes[p_at + i];
		v |= p_big ? b << (8 * (3 - i)) : b << (8 * i);
	}
	return v;
}

// Builds files of the format by hand, so tests can damage single fields.
struct RsrcBuilder {
	std::vector<uint8_t> out;

	void u32(uint32_t p_v) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(p_v >> (8 * i)));
		}
	}
	void u64(uint64_t p_v) {
		u32(uint32_t(p_v));
		u32(uint32_t(p_v >> 32));
	}
	void str(const std::string &p_s) {
		u32(uint32_t(p_s.size() + 1));
		out.insert(out.end(), p_s.begin(), p_s.end());
		out.push_back(0);
	}
	// Header up to and including the reserved words.
	void header(const std::string &p_type, uint32_t p_format = 6, uint32_t p_major = 4, uint32_t p_flags = 3) {
		out = { 'R', 'S', 'R', 'C' };
		u32(0);
		u32(0);
		u32(p_major);
		u32(6);
		u32(p_format);
		str(p_type);
		u64(0);
		u32(p_flags);
		u64(~0ULL);
		for (int i = 0; i < 11; i++) {
			u32(0);
		}
	}
	// A file with one string "value", no externals, one main resource of
	// class p_type whose one property is given as raw encoded bytes.
	static std::vector<uint8_t> single(const std::string &p_type, const std::vector<uint8_t> &p_value) {
		RsrcBuilder b;
		b.header(p_type);
		b.u32(1);
		b.str("value");
		b.u32(0); // externals
		b.u32(1); // internals
		b.str("res://x.res");
		const size_t pos_at = b.out.size();
		b.u64(0);
		const uint64_t block = b.out.size();
		for (int i = 0; i < 8; i++) {
			b.out[pos_at + i] = uint8_t(block >> (8 * i));
		}
		b.str(p_type);
		b.u32(1);
		b.u32(0); // name index 0
		b.out.insert(b.out.end(), p_value.begin(), p_value.end());
		b.out.insert(b.out.end(), { 'R', 'S', 'R', 'C' });
		return b.out;
	}
};

std::vector<uint8_t> le32s(std::initializer_list<uint32_t> p_words) {
	std::vector<uint8_t> out;
	for (uint32_t w : p_words) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(w >> (8 * i)));
		}
	}
	return out;
}

class ResourceFormatBinaryTest : public ::testing::Test {
protected:
	ResTestDir dir;
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;

	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Crate>();
		loader.instantiate();
		saver.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
	}

	Ref<Resource> load(const String &p_path, Error *r_err = nullptr, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_REUSE) {
		return loader->load(p_path, String(), r_err, false, nullptr, p_mode);
	}
	Ref<Resource> load_bytes(const std::vector<uint8_t> &p_bytes, Error *r_err) {
		dir.write_res("made.res", p_bytes);
		return load("res://made.res", r_err, ResourceFormatLoader::CACHE_MODE_IGNORE);
	}
};

// A script with a global class name, attached to resources.
class HeroScript : public TestScript {
public:
	ScriptInstance *instance_create(Object *) override {
		TestScriptInstanceBase *instance = memnew(TestScriptInstanceBase);
		instance->script = Ref<Script>(this);
		return instance;
	}
	StringName get_global_name() const override { return "Hero"; }
};

Ref<Crate> make_crate() {
	Ref<Crate> c;
	c.instantiate();
	return c;
}

} // namespace

TEST_F(ResourceFormatBinaryTest, SavedResourceLoadsBackWithItsProperties) {
	// An external resource with a file of its own.
	Ref<Crate> ext = make_crate();
	ext->set("label", "external");
	ASSERT_EQ(saver->save(ext, "res://ext.res"), OK);
	Error err = OK;
	const Ref<Resource> ext_loaded = load("res://ext.res", &err);
	ASSERT_EQ(err, OK);

	Dictionary dict;
	dict["key"] = Vector2(1, 2);
	dict[3] = "three";
	Array ints;
	ints.push_back(1);
	ints.push_back(2);
	PackedByteArray five_bytes;
	for (uint8_t b : { 1, 2, 3, 4, 5 }) {
		five_bytes.push_back(b);
	}
	Vector<Vector3> points;
	points.push_back(Vector3(1, 2, 3));
	points.push_back(Vector3(-4, 5.5f, 6));

	struct Case {
		const char *name;
		uint32_t flags;
	};
	const Case cases[] = {
		{ "little-endian", 0 },
		{ "big-endian", ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
		{ "compressed", ResourceSaver::FLAG_COMPRESS },
		{ "compressed big-endian", ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_SAVE_BIG_ENDIAN },
	};
	for (const Case &c : cases) {
		Ref<Crate> sub = make_crate();
		sub->set("weight", 2.5);
		Ref<Crate> main = make_crate();
		main->set_name("Main");
		main->set("small", 7);
		main->set("large", int64_t(1) << 40);
		main->set("half", 0.5);
		main->set("tenth", 0.1);
		main->set("text", "héllo");
		main->set("name_value", StringName("interned"));
		main->set("transform", Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)));
		main->set("color", Color(0.25f, 0.5f, 0.75f, 1));
		main->set("node_path", NodePath("/root/Level:position:x"));
		main->set("bytes", five_bytes);
		main->set("points", points);
		main->set("int32s", Vector<int32_t>({ -1, 0, 70000 }));
		main->set("int64s", Vector<int64_t>({ int64_t(1) << 40, -3 }));
		main->set("float32s", Vector<float>({ 0.5f, -2.25f }));
		main->set("float64s", Vector<double>({ 0.1, 1e300 }));
		main->set("strings", Vector<String>({ "a", "", "ünï" }));
		main->set("colors", Vector<Color>({ Color(1, 0, 0, 1), Color(0.5f, 0.25f, 0.125f, 0) }));
		main->set("dict", dict);
		main->set("ints", ints);
		main->set("sub", Variant(sub.ptr()));
		main->set("also_sub", Variant(sub.ptr()));
		main->set("ext", Variant(ext_loaded.ptr()));
		ASSERT_EQ(saver->save(main, "res://main.res", c.flags), OK) << c.name;
		EXPECT_FALSE(dir.res_exists("main.res.tmp")) << c.name;

		const std::vector<uint8_t> raw = bytes_of(dir, "main.res");
		const bool compressed = c.flags & ResourceSaver::FLAG_COMPRESS;
		EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), compressed ? "RSCC" : "RSRC") << c.name;
		if (!compressed) {
			EXPECT_EQ(u32_at(raw, 4), (c.flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN) ? 1u : 0u) << c.name;
			EXPECT_EQ(u32_at(raw, 12, c.flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN), 4u) << c.name;
		}

		const Ref<Resource> back = load("res://main.res", &err, ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_EQ(err, OK) << c.name;
		ASSERT_TRUE(back.is_valid()) << c.name;
		EXPECT_EQ(back->get_class(), "Crate");
		EXPECT_EQ(back->get_name(), "Main");
		EXPECT_EQ(int64_t(back->get("small")), 7);
		EXPECT_EQ(int64_t(back->get("large")), int64_t(1) << 40);
		EXPECT_EQ(double(back->get("half")), 0.5);
		EXPECT_EQ(double(back->get("tenth")), 0.1);
		EXPECT_EQ(String(back->get("text")), "héllo");
		EXPECT_EQ(back->get("name_value").get_type(), Variant::STRING_NAME);
		EXPECT_EQ(Transform3D(back->get("transform")), Transform3D(main->get("transform")));
		EXPECT_EQ(Color(back->get("color")), Color(0.25f, 0.5f, 0.75f, 1));
		EXPECT_EQ(NodePath(back->get("node_path")), NodePath("/root/Level:position:x"));
		EXPECT_EQ(PackedByteArray(back->get("bytes")), five_bytes);
		EXPECT_EQ(Vector<Vector3>(back->get("points")), points);
		for (const char *packed : { "int32s", "int64s", "float32s", "float64s", "strings", "colors" }) {
			EXPECT_EQ(back->get(packed), main->get(packed)) << c.name << " " << packed;
		}
		EXPECT_EQ(Dictionary(back->get("dict")), dict);
		// The untyped array in the file takes the property's element type.
		const Array back_ints = back->get("ints");
		EXPECT_EQ(back_ints.get_typed_builtin(), uint32_t(Variant::INT));
		EXPECT_EQ(back_ints.size(), 2);

		Resource *back_sub = Object::cast_to<Resource>(back->get("sub").get_validated_object());
		ASSERT_NE(back_sub, nullptr) << c.name;
		EXPECT_EQ(double(back_sub->get("weight")), 2.5);
		EXPECT_EQ(back->get("also_sub").get_validated_object(), back_sub);
		EXPECT_TRUE(back_sub->get_path().begins_with("res://main.res::Crate_")) << back_sub->get_path().utf8().get_data();
		// The external reference is the cached resource of its own file.
		EXPECT_EQ(back->get("ext").get_validated_object(), ext_loaded.ptr());
	}
}

TEST_F(ResourceFormatBinaryTest, ValuesTakeTheirNarrowestEncoding) {
	struct Case {
		Variant value;
		uint32_t tag;
		uint32_t payload;
	};
	const Case cases[] = {
		{ int64_t(2147483647), 3, 4 },
		{ int64_t(-2147483648LL), 3, 4 },
		{ int64_t(2147483648LL), 40, 8 },
		{ int64_t(-2147483649LL), 40, 8 },
		{ 0.5, 4, 4 },
		{ INFINITY, 4, 4 },
		{ 0.1, 41, 8 },
		{ NAN, 41, 8 },
		{ String(), 5, 5 },
	};
	for (const Case &c : cases) {
		Error err = OK;
		Ref<FileAccess> f = FileAccess::open("res://value.bin", FileAccess::WRITE, &err);
		ASSERT_EQ(err, OK);
		HashMap<Ref<Resource>, int, Resource::RefHasher> res_map;
		HashMap<Ref<Resource>, int, Resource::RefHasher> ext_map;
		HashMap<StringName, int> strings;
		ResourceFormatSaverBinaryInstance::write_variant(f, c.value, res_map, ext_map, strings);
		f->close();
		const std::vector<uint8_t> raw = bytes_of(dir, "value.bin");
		ASSERT_EQ(raw.size(), 4 + c.payload) << c.value.stringify().utf8().get_data();
		EXPECT_EQ(u32_at(raw, 0), c.tag) << c.value.stringify().utf8().get_data();
	}

	// Byte arrays are padded to whole words.
	for (int n : { 0, 5, 8 }) {
		PackedByteArray bytes;
		bytes.resize(n);
		Ref<FileAccess> f = FileAccess::open("res://value.bin", FileAccess::WRITE);
		HashMap<Ref<Resource>, int, Resource::RefHasher> res_map;
		HashMap<StringName, int> strings;
		ResourceFormatSaverBinaryInstance::write_variant(f, bytes, res_map, res_map, strings);
		f->close();
		EXPECT_EQ(bytes_of(dir, "value.bin").size(), size_t(8 + (n + 3) / 4 * 4)) << n;
	}
}

TEST_F(ResourceFormatBinaryTest, DamagedFilesAreRefusedWithReports) {
	// A hand-made file that loads, as the reference for the damaged ones.
	{
		Error err = FAILED;
		const Ref<Resource> res = load_bytes(RsrcBuilder::single("Crate", le32s({ 3, 42 })), &err);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(int64_t(res->get("value")), 42);
	}

	struct Case {
		const char *what;
		std::vector<uint8_t> bytes;
		Error expected;
		const char *report;
	};
	std::vector<Case> cases = {
		{ "wrong magic", { 'R', 'I', 'F', 'F', 0, 0, 0, 0 }, ERR_FILE_UNRECOGNIZED, "Unrecognized binary resource file" },
		{ "invalid tag 0", RsrcBuilder::single("Crate", le32s({ 0 })), ERR_FILE_CORRUPT, nullptr },
		{ "invalid tag 25", RsrcBuilder::single("Crate", le32s({ 25 })), ERR_FILE_CORRUPT, nullptr },
		{ "invalid tag 54", RsrcBuilder::single("Crate", le32s({ 54 })), ERR_FILE_CORRUPT, nullptr },
		{ "string longer than the file", RsrcBuilder::single("Crate", le32s({ 5, 0x7FFFFFF0 })), ERR_FILE_CORRUPT, "runs past the end of the file" },
		{ "array count beyond the file", RsrcBuilder::single("Crate", le32s({ 30, 1000000 })), ERR_FILE_CORRUPT, "runs past the end of the file" },
		{ "packed array count beyond the file", RsrcBuilder::single("Crate", le32s({ 32, 0x40000000 })), ERR_FILE_CORRUPT, "runs past the end of the file" },
		{ "unknown object sub-code", RsrcBuilder::single("Crate", le32s({ 24, 9 })), ERR_FILE_CORRUPT, nullptr },
		{ "internal index outside the table", RsrcBuilder::single("Crate", le32s({ 24, 2, 7 })), ERR_PARSE_ERROR, nullptr },
		{ "unknown class", RsrcBuilder::single("NoSuchClass", le32s({ 1 })), ERR_FILE_CORRUPT, "Resource of unrecognized type in file: 'NoSuchClass'." },
		{ "not a resource", RsrcBuilder::single("RefCounted", le32s({ 1 })), ERR_FILE_CORRUPT, "Resource type in resource field not a resource, type is: RefCounted." },
	};
	// A string-table index past the table in the property name.
	{
		std::vector<uint8_t> bytes = RsrcBuilder::single("Crate", le32s({ 1 }));
		const size_t name_at = bytes.size() - 4 - 4 - 4; // before the value and the trailing magic
		bytes[name_at] = 9;
		cases.push_back({ "string index past the table", bytes, ERR_FILE_CORRUPT, "String table index 9 is out of range." });
	}
	// Arrays nested deeper than any value may.
	{
		std::vector<uint32_t> words;
		for (int i = 0; i < 2000; i++) {
			words.push_back(30);
			words.push_back(1);
		}
		words.push_back(1);
		std::vector<uint8_t> value;
		for (uint32_t w : words) {
			const std::vector<uint8_t> one = le32s({ w });
			value.insert(value.end(), one.begin(), one.end());
		}
		cases.push_back({ "nesting too deep", RsrcBuilder::single("Crate", value), ERR_FILE_CORRUPT, "Values nest too deep." });
	}
	// Versions above the supported ones.
	{
		RsrcBuilder b;
		b.header("Crate", 7);
		cases.push_back({ "format version 7", b.out, ERR_FILE_UNRECOGNIZED, "which are not supported by your engine version (4.6)." });
		b.header("Crate", 6, 5);
		cases.push_back({ "engine major 5", b.out, ERR_FILE_UNRECOGNIZED, "engine version (5.6)" });
	}
	// No internal resources at all.
	{
		RsrcBuilder b;
		b.header("Crate");
		b.u32(0);
		b.u32(0);
		b.u32(0);
		cases.push_back({ "no main resource", b.out, ERR_FILE_EOF, nullptr });
	}

	for (const Case &c : cases) {
		ErrorCapture errors;
		Error err = OK;
		const Ref<Resource> res = load_bytes(c.bytes, &err);
		EXPECT_TRUE(res.is_null()) << c.what;
		EXPECT_EQ(err, c.expected) << c.what;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
		}
	}
}

TEST_F(ResourceFormatBinaryTest, TruncatedFilesAreRefused) {
	Ref<Crate> main = make_crate();
	main->set("text", "some text that takes room");
	main->set("numbers", Vector<int64_t>({ 1, 2, 3, 4 }));
	Ref<Crate> sub = make_crate();
	sub->set("weight", 3);
	main->set("sub", Variant(sub.ptr()));
	ASSERT_EQ(saver->save(main, "res://whole.res"), OK);
	const std::vector<uint8_t> whole = bytes_of(dir, "whole.res");

	// Cut short anywhere before the trailing magic, the file does not load
	// (the trailing magic itself is never read).
	for (size_t len = 0; len + 4 < whole.size(); len++) {
		ErrorCapture errors;
		Error err = OK;
		const Ref<Resource> res = load_bytes(std::vector<uint8_t>(whole.begin(), whole.begin() + len), &err);
		EXPECT_TRUE(res.is_null()) << len;
		EXPECT_NE(err, OK) << len;
		EXPECT_GT(errors.count_reports(), 0u) << len;
	}
}

TEST_F(ResourceFormatBinaryTest, ExternalPathsMustStayInsideTheProject) {
	for (const char *path : { "user://save.res", "/etc/hosts", "res://../outside.res", "../../outside.res" }) {
		RsrcBuilder b;
		b.header("Crate");
		b.u32(0);
		b.u32(1);
		b.str("Crate");
		b.str(path);
		b.u64(~0ULL);
		b.u32(1);
		b.str("res://x.res");
		b.u64(b.out.size() + 8);
		b.str("Crate");
		b.u32(0);
		b.out.insert(b.out.end(), { 'R', 'S', 'R', 'C' });

		ErrorCapture errors;
		Error err = OK;
		EXPECT_TRUE(load_bytes(b.out, &err).is_null()) << path;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << path;
		EXPECT_TRUE(errors.contains("External resource path outside the project refused")) << path;
	}
}

TEST_F(ResourceFormatBinaryTest, CacheModesDecideWhatEntersTheCache) {
	Ref<Crate> main = make_crate();
	Ref<Crate> sub = make_crate();
	sub->set("weight", 1);
	main->set("sub", Variant(sub.ptr()));
	ASSERT_EQ(saver->save(main, "res://cached.res"), OK);

	Error err = OK;
	const Ref<Resource> ignored = load("res://cached.res", &err, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(ignored->get_path(), "");
	Resource *ignored_sub = Object::cast_to<Resource>(ignored->get("sub").get_validated_object());
	ASSERT_NE(ignored_sub, nullptr);
	EXPECT_TRUE(ignored_sub->get_path().begins_with("res://cached.res::"));
	EXPECT_FALSE(ResourceCache::contains(ignored_sub->get_path()));
	EXPECT_FALSE(ResourceCache::contains("res://cached.res"));

	const Ref<Resource> first = load("res://cached.res", &err);
	EXPECT_EQ(first->get_path(), "res://cached.res");
	const Ref<Resource> second = load("res://cached.res", &err);
	ASSERT_EQ(err, OK);
	// The second load reuses the cached sub-resource; its main resource gets
	// no path, which the first one holds.
	EXPECT_EQ(second->get("sub").get_validated_object(), first->get("sub").get_validated_object());
	EXPECT_EQ(second->get_path(), "");

	// Replacing refills the cached sub-resource in place.
	Resource *cached_sub = Object::cast_to<Resource>(first->get("sub").get_validated_object());
	cached_sub->set("weight", 99);
	const Ref<Resource> replaced = load("res://cached.res", &err, ResourceFormatLoader::CACHE_MODE_REPLACE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(replaced->get("sub").get_validated_object(), cached_sub);
	EXPECT_EQ(int64_t(cached_sub->get("weight")), 1);
}

TEST_F(ResourceFormatBinaryTest, FrontAnswersQueriesFromTheHeader) {
	Error err = OK;
	EXPECT_TRUE(load("res://missing.res", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);

	Ref<Crate> ext = make_crate();
	ASSERT_EQ(saver->save(ext, "res://dep.res"), OK);
	Ref<Crate> main = make_crate();
	main->set("ext", Variant(load("res://dep.res").ptr()));
	for (uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		ASSERT_EQ(saver->save(main, "res://front.res", flags), OK);
		EXPECT_EQ(loader->get_resource_type("res://front.res"), "Crate") << flags;
		EXPECT_EQ(loader->get_resource_script_class("res://front.res"), "") << flags;
		List<String> deps;
		loader->get_dependencies("res://front.res", &deps, true);
		ASSERT_EQ(deps.size(), 1) << flags;
		EXPECT_EQ(deps.front()->get(), "res://dep.res::Crate");
		HashSet<StringName> classes;
		loader->get_classes_used("res://front.res", &classes);
		EXPECT_TRUE(classes.has("Crate"));
	}
	// Without a UID provider the file's UID is the invalid one; a path whose
	// extension is no resource extension is not even opened.
	EXPECT_EQ(loader->get_resource_uid("res://front.res"), ResourceUID::INVALID_ID);
	EXPECT_EQ(loader->get_resource_uid("res://front.txt"), ResourceUID::INVALID_ID);

	List<String> all;
	loader->get_recognized_extensions(&all);
	List<String> for_empty;
	loader->get_recognized_extensions_for_type("", &for_empty);
	EXPECT_EQ(all.size(), for_empty.size());
	EXPECT_TRUE(all.find("res") != nullptr);
	List<String> for_extension;
	loader->get_recognized_extensions_for_type("VXExtension", &for_extension);
	EXPECT_EQ(for_extension.size(), 0);
}

TEST_F(ResourceFormatBinaryTest, ScriptClassIsRecordedInTheHeader) {
	Ref<HeroScript> script;
	script.instantiate();
	script->set_path_cache("res://hero.vx");
	Ref<Crate> main = make_crate();
	main->set_script(Variant(script.ptr()));
	ASSERT_EQ(saver->save(main, "res://hero.res"), OK);
	main->set_script(Variant());
	EXPECT_EQ(loader->get_resource_script_class("res://hero.res"), "Hero");
	EXPECT_EQ(loader->get_resource_type("res://hero.res"), "Crate");
	// The flags word follows the type and the import-metadata offset.
	const std::vector<uint8_t> raw = bytes_of(dir, "hero.res");
	EXPECT_EQ(u32_at(raw, 24 + 4 + 6 + 8), 11u);
	// The script itself is an external reference of the file.
	List<String> deps;
	loader->get_dependencies("res://hero.res", &deps, false);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(std::string(deps.front()->get().utf8().get_data()), "res://hero.vx");
}

TEST_F(ResourceFormatBinaryTest, DependencyTextsWithUids) {
	// A hand-made file whose external entries carry a UID and a path.
	RsrcBuilder b;
	b.header("Crate");
	b.u32(0);
	b.u32(2);
	b.str("Texture");
	b.str("res://a.png");
	b.u64(1234);
	b.str("");
	b.str("res://b.res");
	b.u64(~0ULL);
	b.u32(0);
	dir.write_res("deps.res", b.out);

	const String uid_text = ResourceUID::id_to_text(1234);
	List<String> typed;
	loader->get_dependencies("res://deps.res", &typed, true);
	ASSERT_EQ(typed.size(), 2);
	EXPECT_EQ(typed.front()->get(), uid_text + "::Texture::res://a.png");
	EXPECT_EQ(typed.back()->get(), "res://b.res");
	List<String> untyped;
	loader->get_dependencies("res://deps.res", &untyped, false);
	EXPECT_EQ(untyped.front()->get(), uid_text + "::::res://a.png");
}

TEST_F(ResourceFormatBinaryTest, FailedSaveLeavesTheTargetAlone) {
	dir.write_res("kept.res", std::string("old contents"));
	// The temporary file cannot be created: a folder holds its name.
	std::filesystem::create_directories(dir.root / "res" / "kept.res.tmp");
	Ref<Crate> main = make_crate();
	ErrorCapture errors;
	EXPECT_NE(saver->save(main, "res://kept.res"), OK);
	EXPECT_TRUE(errors.contains("Cannot create file 'res://kept.res'."));
	const std::vector<uint8_t> after = bytes_of(dir, "kept.res");
	EXPECT_EQ(std::string(after.begin(), after.end()), "old contents");
}

TEST_F(ResourceFormatBinaryTest, SaverFixesIdsAndPathsOfBuiltInResources) {
	Ref<Crate> a = make_crate();
	Ref<Crate> b = make_crate();
	a->set_scene_unique_id("Shared");
	b->set_scene_unique_id("Shared");
	Ref<Crate> main = make_crate();
	main->set("a", Variant(a.ptr()));
	main->set("b", Variant(b.ptr()));
	std::filesystem::create_directories(dir.root / "res" / "levels");
	ASSERT_EQ(saver->save(main, "res://levels/ids.res", ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS), OK);
	EXPECT_EQ(a->get_scene_unique_id(), "Shared");
	EXPECT_TRUE(b->get_scene_unique_id().begins_with("Crate_"));
	EXPECT_EQ(b->get_scene_unique_id().length(), 11);
	EXPECT_EQ(a->get_path(), "res://levels/ids.res::Shared");

	// The same save repeats its generated ids.
	const String first_id = b->get_scene_unique_id();
	Ref<Crate> c = make_crate();
	Ref<Crate> again = make_crate();
	again->set("c", Variant(c.ptr()));
	ASSERT_EQ(saver->save(again, "res://levels/ids.res"), OK);
	Ref<Crate> d = make_crate();
	Ref<Crate> once_more = make_crate();
	once_more->set("d", Variant(d.ptr()));
	ASSERT_EQ(saver->save(once_more, "res://levels/ids.res"), OK);
	EXPECT_EQ(c->get_scene_unique_id(), d->get_scene_unique_id());

	// A sub-resource that refers back to the file being saved.
	Ref<Crate> root = make_crate();
	root->set_path_cache("res://self.res");
	Ref<Crate> child = make_crate();
	child->set("parent", Variant(root.ptr()));
	root->set("child", Variant(child.ptr()));
	ErrorCapture errors;
	ASSERT_EQ(saver->save(root, "res://self.res"), OK);
	EXPECT_TRUE(errors.contains("Circular reference to resource being saved found: 'res://self.res' will be null next time it's loaded."));
	child->set("parent", Variant());
}

TEST_F(ResourceFormatBinaryTest, UidRewriteChangesOnlyTheUid) {
	Ref<Crate> main = make_crate();
	main->set("text", "unchanged");
	for (uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_COMPRESS) }) {
		ASSERT_EQ(saver->save(main, "res://uid.res", flags), OK);
		const std::vector<uint8_t> before = bytes_of(dir, "uid.res");
		ASSERT_EQ(saver->set_uid("res://uid.res", 0x1122334455667788LL), OK);
		EXPECT_FALSE(dir.res_exists("uid.res.uidren"));
		Error err = OK;
		const Ref<Resource> back = load("res://uid.res", &err, ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(String(back->get("text")), "unchanged");
		EXPECT_EQ(loader->get_resource_uid("res://uid.res"), 0x1122334455667788LL);
		if (flags == 0) {
			const std::vector<uint8_t> after = bytes_of(dir, "uid.res");
			ASSERT_EQ(after.size(), before.size());
			size_t differing = 0;
			for (size_t i = 0; i < after.size(); i++) {
				differing += after[i] != before[i];
			}
			EXPECT_LE(differing, 8u);
			EXPECT_GT(differing, 0u);
		}
	}

	// A file without UIDs is left alone.
	RsrcBuilder b;
	b.header("Crate", 6, 4, 1);
	b.u32(0);
	b.u32(0);
	b.u32(0);
	dir.write_res("old.res", b.out);
	ErrorCapture errors;
	EXPECT_EQ(saver->set_uid("res://old.res", 5), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("This file is old, so it does not support UIDs, opening and resaving 'res://old.res'."));
	EXPECT_EQ(bytes_of(dir, "old.res"), b.out);
	EXPECT_FALSE(dir.res_exists("old.res.uidren"));
}

TEST_F(ResourceFormatBinaryTest, DependencyRewriteMovesPathsAndShiftsBlocks) {
	Ref<Crate> a = make_crate();
	a->set("label", "a");
	ASSERT_EQ(saver->save(a, "res://a.res"), OK);
	Ref<Crate> b = make_crate();
	std::filesystem::create_directories(dir.root / "res" / "levels" / "tex");
	ASSERT_EQ(saver->save(b, "res://levels/tex/b.res"), OK);
	Ref<Crate> main = make_crate();
	main->set("a", Variant(load("res://a.res").ptr()));
	main->set("b", Variant(load("res://levels/tex/b.res").ptr()));
	main->set("text", "body");
	ASSERT_EQ(saver->save(main, "res://levels/x.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
	const std::vector<uint8_t> before = bytes_of(dir, "levels/x.res");

	std::filesystem::create_directories(dir.root / "res" / "img");
	std::filesystem::rename(dir.root / "res" / "a.res", dir.root / "res" / "img" / "a.res");
	std::filesystem::rename(dir.root / "res" / "levels" / "tex" / "b.res", dir.root / "res" / "levels" / "tex" / "c.res");
	HashMap<String, String> map;
	map["res://a.res"] = "res://img/a.res";
	map["res://levels/tex/b.res"] = "res://levels/tex/c.res";
	ASSERT_EQ(loader->rename_dependencies("res://levels/x.res", map), OK);
	EXPECT_FALSE(dir.res_exists("levels/x.res.depren"));

	const std::vector<uint8_t> after = bytes_of(dir, "levels/x.res");
	// Both paths are stored relative to res://levels: "../a.res" became
	// "../img/a.res", four bytes longer; "tex/b.res" kept its length.
	EXPECT_EQ(after.size(), before.size() + 4);
	List<String> deps;
	loader->get_dependencies("res://levels/x.res", &deps, false);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(std::string(deps.front()->get().utf8().get_data()), "../img/a.res");
	EXPECT_EQ(std::string(deps.back()->get().utf8().get_data()), "tex/c.res");

	ResourceCache::clear();
	Error err = OK;
	const Ref<Resource> back = load("res://levels/x.res", &err, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(String(back->get("text")), "body");
	Resource *back_a = Object::cast_to<Resource>(back->get("a").get_validated_object());
	ASSERT_NE(back_a, nullptr);
	EXPECT_EQ(String(back_a->get("label")), "a");
}

TEST_F(ResourceFormatBinaryTest, RewritesRefuseWhatTheyCannotRead) {
	ErrorCapture errors;
	EXPECT_EQ(saver->set_uid("res://none.res", 1), ERR_CANT_OPEN);
	EXPECT_TRUE(errors.contains("Cannot open file 'res://none.res'."));

	dir.write_res("text.res", std::string("not a resource at all"));
	EXPECT_EQ(saver->set_uid("res://text.res", 1), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(loader->rename_dependencies("res://text.res", HashMap<String, String>()), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(errors.contains("Unrecognized binary resource file 'res://text.res'."));

	RsrcBuilder b;
	b.header("Crate", 7);
	dir.write_res("new.res", b.out);
	EXPECT_EQ(loader->rename_dependencies("res://new.res", HashMap<String, String>()), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(errors.contains("File 'res://new.res' can't be loaded"));
	EXPECT_EQ(bytes_of(dir, "new.res"), b.out);

	// A string table whose count runs past the file is not rewritten.
	RsrcBuilder c;
	c.header("Crate");
	c.u32(1000000);
	dir.write_res("cut.res", c.out);
	EXPECT_EQ(loader->rename_dependencies("res://cut.res", HashMap<String, String>()), ERR_FILE_CORRUPT);
	EXPECT_EQ(bytes_of(dir, "cut.res"), c.out);
	EXPECT_FALSE(dir.res_exists("cut.res.depren"));
}

TEST_F(ResourceFormatBinaryTest, ReloadFromPathRefillsTheResource) {
	ResourceLoader::add_resource_format_loader(loader);
	Ref<Crate> main = make_crate();
	main->set("value", 1);
	ASSERT_EQ(saver->save(main, "res://reload.res"), OK);
	main->set_path("res://reload.res");
	main->set("value", 2);
	main->reload_from_path();
	EXPECT_EQ(int64_t(main->get("value")), 1);
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(ResourceFormatBinaryTest, ResourceInADataPackLoadsWithItsProperties) {
	Ref<Crate> ext = make_crate();
	ext->set("label", "from the pack");
	ASSERT_EQ(saver->save(ext, "res://ext.res"), OK);
	Ref<Crate> sub = make_crate();
	sub->set("weight", 4);
	Ref<Crate> main = make_crate();
	main->set("text", "packed");
	main->set("sub", Variant(sub.ptr()));
	main->set("ext", Variant(load("res://ext.res").ptr()));
	ASSERT_EQ(saver->save(main, "res://main.res", ResourceSaver::FLAG_COMPRESS), OK);
	main.unref();
	ResourceCache::clear();

	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(dir.path("game.pck")), OK);
	ASSERT_EQ(packer->add_file("res://main.res", dir.path("res/main.res")), OK);
	ASSERT_EQ(packer->add_file("res://ext.res", dir.path("res/ext.res"), true), OK);
	ASSERT_EQ(packer->flush(), OK);
	// Only the pack holds the files now.
	std::filesystem::remove(dir.root / "res" / "main.res");
	std::filesystem::remove(dir.root / "res" / "ext.res");

	PackedData *packs = memnew(PackedData);
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	Error err = FAILED;
	const Ref<Resource> back = ResourceLoader::load("res://main.res", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(String(back->get("text")), "packed");
	Resource *back_sub = Object::cast_to<Resource>(back->get("sub").get_validated_object());
	ASSERT_NE(back_sub, nullptr);
	EXPECT_EQ(int64_t(back_sub->get("weight")), 4);
	Resource *back_ext = Object::cast_to<Resource>(back->get("ext").get_validated_object());
	ASSERT_NE(back_ext, nullptr);
	EXPECT_EQ(String(back_ext->get("label")), "from the pack");
	EXPECT_EQ(back_ext->get_path(), "res://ext.res");
	memdelete(packs);
}

TEST_F(ResourceFormatBinaryTest, ValueTextRefersToResourceFiles) {
	Ref<Crate> crate = make_crate();
	crate->set("label", "referred");
	ASSERT_EQ(saver->save(crate, "res://referred.res"), OK);
	ResourceUID *uids = memnew(ResourceUID);
	uids->set_path_index_enabled(true);
	const ResourceUID::ID id = 4242;
	uids->add_id(id, "res://referred.res");

	// Read: the identifier wins over the path; the path serves alone.
	const String uid_text = ResourceUID::id_to_text(id);
	struct Case {
		String text;
		bool loads;
	};
	const Case cases[] = {
		{ "Resource(\"res://referred.res\")", true },
		{ "Resource(\"" + uid_text + "\", \"res://gone.res\")", true },
		{ "Resource(\"res://gone.res\")", false },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		VariantParser::StreamString stream(c.text);
		Variant value;
		String err_text;
		int line = 1;
		const Error err = VariantParser::parse(&stream, value, err_text, line);
		EXPECT_EQ(err == OK, c.loads) << c.text.utf8().get_data();
		if (c.loads) {
			const Resource *res = Object::cast_to<Resource>(value.get_validated_object());
			ASSERT_NE(res, nullptr);
			EXPECT_EQ(String(res->get("label")), "referred");
		} else {
			EXPECT_TRUE(err_text.begins_with("Can't load resource at path: res://gone.res"));
		}
	}

	// Text from outside the project loads nothing.
	{
		VariantParser::StreamString stream("Resource(\"res://referred.res\")");
		VariantParser::ResourceHooks outside;
		outside.allow_objects = false;
		Variant value;
		String err_text;
		int line = 1;
		EXPECT_EQ(VariantParser::parse(&stream, value, err_text, line, &outside), ERR_PARSE_ERROR);
		EXPECT_EQ(err_text, "Resource() is not allowed in this text");
	}

	// Written: the identifier and the path.
	const Ref<Resource> loaded = load("res://referred.res");
	String out;
	ASSERT_EQ(VariantWriter::write_to_string(Variant(loaded.ptr()), out), OK);
	EXPECT_EQ(std::string(out.utf8().get_data()), std::string(("Resource(\"" + uid_text + "\", \"res://referred.res\")").utf8().get_data()));
	memdelete(uids);
}

TEST_F(ResourceFormatBinaryTest, BundledResourcesTravelInsideTheFile) {
	Ref<Crate> ext = make_crate();
	ext->set("label", "bundled");
	ASSERT_EQ(saver->save(ext, "res://own_file.res"), OK);
	Ref<Crate> main = make_crate();
	main->set("ext", Variant(load("res://own_file.res").ptr()));
	ASSERT_EQ(saver->save(main, "res://bundle.res", ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	List<String> deps;
	loader->get_dependencies("res://bundle.res", &deps, false);
	EXPECT_EQ(deps.size(), 0);

	// Without its own file the resource still comes back, from the bundle.
	std::filesystem::remove(dir.root / "res" / "own_file.res");
	ResourceCache::clear();
	Error err = OK;
	const Ref<Resource> back = load("res://bundle.res", &err, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	const Resource *back_ext = Object::cast_to<Resource>(back->get("ext").get_validated_object());
	ASSERT_NE(back_ext, nullptr);
	EXPECT_EQ(String(back_ext->get("label")), "bundled");
}
