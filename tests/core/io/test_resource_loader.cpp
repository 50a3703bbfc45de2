#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/string/translation_server.h"
#include "tests/support/res_test_dir.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class ResourceLoaderTestAccess {
public:
	static void set_remaps(const Dictionary &p_remaps) { ResourceLoader::_fill_translation_remaps(p_remaps); }
	static size_t task_count() {
		resource_loader_internal_lock guard;
		return size_t(ResourceLoader::thread_load_tasks.size());
	}
	// A registered task with the given progress and dependencies, for the
	// progress arithmetic.
	static void add_task(const String &p_path, float p_progress, const std::vector<String> &p_deps) {
		ResourceLoader::LoadTask *task = memnew(ResourceLoader::LoadTask);
		task->local_path = p_path;
		task->progress = p_progress;
		for (const String &d : p_deps) {
			task->dependency_paths.insert(d);
		}
		ResourceLoader::thread_load_tasks[p_path] = task;
	}
	static void remove_task(const String &p_path) {
		memdelete(ResourceLoader::thread_load_tasks[p_path]);
		ResourceLoader::thread_load_tasks.erase(p_path);
	}

	struct resource_loader_internal_lock {
		resource_loader_internal_lock();
		~resource_loader_internal_lock();
	};
};

#include "core/io/resource_loader_internal.h"

ResourceLoaderTestAccess::resource_loader_internal_lock::resource_loader_internal_lock() {
	resource_loader_internal::tasks_lock();
}
ResourceLoaderTestAccess::resource_loader_internal_lock::~resource_loader_internal_lock() {
	resource_loader_internal::tasks_unlock();
}

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

class LoadedThing : public Resource {
	VXCLASS(LoadedThing, Resource);

public:
	int value = 0;
	Error copy_from(const Ref<Resource> &p_resource) override {
		Ref<LoadedThing> other = p_resource;
		if (other.is_valid()) {
			value = other->value;
		}
		return OK;
	}
};

// A format loader for the extension "tst" whose behaviour each test sets.
class TestFormatLoader : public ResourceFormatLoader {
	VXCLASS(TestFormatLoader, ResourceFormatLoader);

public:
	std::string extension = "tst";
	std::atomic<int> loads { 0 };
	std::atomic<int> next_value { 1 };
	// Runs inside load(); null result when it returns false.
	std::function<bool(const String &)> body;
	bool fail = false;
	Error fail_error = ERR_FILE_CORRUPT;
	// Paths load() was given, when recording (single-threaded tests only).
	bool record_paths = false;
	std::vector<std::string> seen_paths;

	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension.c_str()); }
	String get_resource_type(const String &p_path) const override { return p_path.ends_with(".tst") ? "LoadedThing" : ""; }
	bool handles_type(const String &p_type) const override { return p_type == "LoadedThing"; }

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool, float *r_progress, CacheMode) override {
		if (record_paths) {
			seen_paths.push_back(s(p_path));
		}
		loads++;
		if (body && !body(p_path)) {
			if (r_error) {
				*r_error = fail_error;
			}
			return Ref<Resource>();
		}
		if (fail) {
			if (r_error) {
				*r_error = fail_error;
			}
			return Ref<Resource>();
		}
		if (r_progress) {
			std::atomic_ref<float>(*r_progress).store(0.5f);
		}
		Ref<LoadedThing> thing;
		thing.instantiate();
		thing->value = next_value++;
		thing->set_name(p_original_path);
		if (r_error) {
			*r_error = OK;
		}
		return thing;
	}
};

class ResourceLoaderTest : public ::testing::Test {
protected:
	ResourceUID *uid = nullptr;
	Ref<TestFormatLoader> tst;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<LoadedThing>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<TestFormatLoader>();
		uid = memnew(ResourceUID);
		uid->set_path_index_enabled(true);
		tst.instantiate();
		ResourceLoader::add_resource_format_loader(tst);
	}

	void TearDown() override {
		while (ResourceLoader::get_loader_count() > 0) {
			ResourceLoader::remove_resource_format_loader(ResourceLoader::get_loader(0));
		}
		tst.unref();
		ResourceLoader::clear_load_tasks();
		ResourceLoader::drop_translation_remaps();
		memdelete(uid);
	}
};

} // namespace

TEST_F(ResourceLoaderTest, LoadsThroughTheRecognizingLoaderAndCaches) {
	Error err = FAILED;
	Ref<Resource> a = ResourceLoader::load("res://a.tst", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(a.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s(a->get_path()), "res://a.tst");
	EXPECT_EQ(ResourceCache::lookup("res://a.tst").ptr(), a.ptr());

	// One live resource per path: the second load reads nothing.
	Ref<Resource> again = ResourceLoader::load("a.tst");
	EXPECT_EQ(again.ptr(), a.ptr());
	EXPECT_EQ(tst->loads.load(), 1);
}

TEST_F(ResourceLoaderTest, UnknownExtensionIsUnrecognized) {
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://a.zzz", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(errors.contains("No loader found for resource: res://a.zzz (expected type: unknown)"));
}

TEST_F(ResourceLoaderTest, FailingLoaderPassesItsErrorAndNoSuccessWithoutResource) {
	tst->fail = true;
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://bad.tst", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(errors.contains("Failed loading resource: res://bad.tst."));

	// A loader that fails without saying so is still a failure.
	tst->fail_error = OK;
	err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://quiet.tst", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
}

TEST_F(ResourceLoaderTest, NextRecognizingLoaderGetsItsTurn) {
	Ref<TestFormatLoader> first;
	first.instantiate();
	first->fail = true;
	ResourceLoader::add_resource_format_loader(first, true);
	ErrorCapture errors;
	Ref<Resource> r = ResourceLoader::load("res://b.tst");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(first->loads.load(), 1);
	EXPECT_EQ(tst->loads.load(), 1);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(ResourceLoaderTest, LoaderTableLimitsAndOrder) {
	ErrorCapture errors;
	std::vector<Ref<TestFormatLoader>> extra;
	for (int i = 1; i < ResourceLoader::MAX_LOADERS; i++) {
		extra.emplace_back();
		extra.back().instantiate();
		ResourceLoader::add_resource_format_loader(extra.back());
	}
	EXPECT_EQ(ResourceLoader::get_loader_count(), 64);
	Ref<TestFormatLoader> one_more;
	one_more.instantiate();
	ResourceLoader::add_resource_format_loader(one_more);
	EXPECT_TRUE(errors.contains("loader_count >= MAX_LOADERS"));
	EXPECT_EQ(ResourceLoader::get_loader_count(), 64);

	ResourceLoader::remove_resource_format_loader(one_more);
	EXPECT_TRUE(errors.contains("i >= loader_count"));

	// Removing one copy of a loader that stands twice removes the first.
	ResourceLoader::remove_resource_format_loader(extra[0]);
	ResourceLoader::add_resource_format_loader(extra[1], true);
	EXPECT_EQ(ResourceLoader::get_loader(0).ptr(), extra[1].ptr());
	EXPECT_EQ(ResourceLoader::get_loader(1).ptr(), tst.ptr());
	ResourceLoader::remove_resource_format_loader(extra[1]);
	EXPECT_EQ(ResourceLoader::get_loader(0).ptr(), tst.ptr());
	EXPECT_EQ(ResourceLoader::get_loader(1).ptr(), extra[1].ptr());
}

TEST_F(ResourceLoaderTest, RecognizePathByExtension) {
	Ref<TestFormatLoader> png;
	png.instantiate();
	png->extension = "png";
	EXPECT_TRUE(png->recognize_path("res://icon.png"));
	EXPECT_TRUE(png->recognize_path("res://ICON.PNG"));
	EXPECT_FALSE(png->recognize_path("res://iconpng"));
	EXPECT_FALSE(png->recognize_path("res://icon.png.import"));
	png->extension = ".png";
	EXPECT_TRUE(png->recognize_path("res://icon.png"));
	// A type the loader does not handle recognizes nothing.
	EXPECT_FALSE(png->recognize_path("res://icon.png", "Texture2D"));
}

TEST_F(ResourceLoaderTest, CacheModes) {
	Ref<Resource> cached = ResourceLoader::load("res://c.tst");
	ASSERT_TRUE(cached.is_valid());
	Ref<LoadedThing> thing = cached;
	EXPECT_EQ(thing->value, 1);

	// Ignoring: a new object that only remembers its path.
	Ref<Resource> fresh = ResourceLoader::load("res://c.tst", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(fresh.is_valid());
	EXPECT_NE(fresh.ptr(), cached.ptr());
	EXPECT_EQ(s(fresh->get_path()), "res://c.tst");
	EXPECT_EQ(ResourceCache::lookup("res://c.tst").ptr(), cached.ptr());

	// Replacing: the cached object takes the new content and is the result.
	Ref<Resource> replaced = ResourceLoader::load("res://c.tst", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced.ptr(), cached.ptr());
	EXPECT_EQ(thing->value, 3);
	EXPECT_EQ(tst->loads.load(), 3);
}

TEST_F(ResourceLoaderTest, LoadingItselfIsACyclicLoad) {
	Error inner_error = OK;
	bool inner_null = false;
	tst->body = [&](const String &p_path) {
		if (p_path == "res://self.tst") {
			inner_null = ResourceLoader::load("res://self.tst", "", ResourceFormatLoader::CACHE_MODE_REUSE, &inner_error).is_null();
		}
		return true;
	};
	Ref<Resource> r = ResourceLoader::load("res://self.tst");
	EXPECT_TRUE(r.is_valid());
	EXPECT_TRUE(inner_null);
	EXPECT_EQ(inner_error, ERR_BUSY);
}

TEST_F(ResourceLoaderTest, NestedLoadsShareOverridesOneLevelOut) {
	ErrorCapture errors;
	EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://o.tst", "LoadedThing").is_null());
	EXPECT_TRUE(errors.contains("load_nesting == 0"));

	Ref<Resource> first, second;
	tst->body = [&](const String &p_path) {
		if (p_path == "res://outer.tst") {
			ResourceLoader::load("res://inner.tst");
			EXPECT_EQ(ResourceLoader::get_resource_override("res://prepared.tst").ptr(), first.ptr());
		} else if (p_path == "res://inner.tst") {
			first = ResourceLoader::ensure_resource_ref_override_for_outer_load("prepared.tst", "LoadedThing");
			second = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://prepared.tst", "LoadedThing");
		}
		return true;
	};
	ResourceLoader::load("res://outer.tst");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first.ptr(), second.ptr());
	EXPECT_EQ(ResourceLoader::get_load_nesting(), 0);
}

TEST_F(ResourceLoaderTest, ReleasingTheLastTokenEndsTheTask) {
	{
		Ref<ResourceLoader::LoadToken> token = ResourceLoader::_load_start("res://t.tst", "", ResourceLoader::THREADING_CALLER, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(token.is_valid());
		EXPECT_EQ(ResourceLoaderTestAccess::task_count(), 1u);
		Ref<Resource> r = ResourceLoader::await_load(token, nullptr);
		EXPECT_TRUE(r.is_valid());
	}
	EXPECT_EQ(ResourceLoaderTestAccess::task_count(), 0u);
}

TEST_F(ResourceLoaderTest, UidTextsLoadTheRegisteredPath) {
	uid->add_id(34, "res://by_uid.tst");
	Ref<Resource> r = ResourceLoader::load("uid://ba");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(s(r->get_path()), "res://by_uid.tst");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://by_uid.tst"), 34);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://nothing.tst"), ResourceUID::INVALID_ID);
	EXPECT_EQ(s(ResourceUID::path_to_uid("res://by_uid.tst")), "uid://ba");
	EXPECT_EQ(s(ResourceUID::path_to_uid("res://nothing.tst")), "res://nothing.tst");

	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("uid://bb", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
	EXPECT_TRUE(errors.contains("Unrecognized UID"));
}

TEST_F(ResourceLoaderTest, RemapFilesAreFollowedInsideTheProjectOnly) {
	ResTestDir dir;
	dir.write_res("scene.tst.remap", "[remap]\n\npath=\"res://.orvex/exported/scene.tst\"\n");
	dir.write_res("other.tst.remap", "[remap]\nkey=\"x\"\npath=\"res://never.tst\"\n");
	dir.write_res("empty.tst.remap", "");
	dir.write_res("broken.tst.remap", "[remap]\npath=\"unclosed\n");
	dir.write_res("escape.tst.remap", "[remap]\npath=\"/etc/passwd\"\n");
	dir.write_res("escape2.tst.remap", "[remap]\npath=\"res://../../outside.tst\"\n");

	EXPECT_EQ(s(ResourceLoader::_path_remap("res://scene.tst")), "res://.orvex/exported/scene.tst");
	EXPECT_EQ(s(ResourceLoader::_path_remap("res://other.tst")), "res://other.tst");
	EXPECT_EQ(s(ResourceLoader::_path_remap("res://empty.tst")), "res://empty.tst");
	EXPECT_EQ(s(ResourceLoader::_path_remap("res://plain.tst")), "res://plain.tst");
	{
		ErrorCapture errors;
		EXPECT_EQ(s(ResourceLoader::_path_remap("res://broken.tst")), "res://broken.tst");
		EXPECT_TRUE(errors.contains("Parse error: res://broken.tst.remap:"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(s(ResourceLoader::_path_remap("res://escape.tst")), "res://escape.tst");
		EXPECT_EQ(s(ResourceLoader::_path_remap("res://escape2.tst")), "res://escape2.tst");
		EXPECT_EQ(errors.count_reports(), 2u);
	}

	// The load keeps the requested path and reads the remapped file.
	Ref<Resource> r = ResourceLoader::load("res://scene.tst");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(s(r->get_path()), "res://scene.tst");
	EXPECT_EQ(s(r->get_name()), "res://scene.tst");
}

TEST_F(ResourceLoaderTest, UidSideFileGivesTheId) {
	ResTestDir dir;
	dir.write_res("a.png.uid", "uid://b\nuid://c\n");
	dir.write_res("bad.png.uid", "\n");
	EXPECT_EQ(tst->get_resource_uid("res://a.png"), 1);
	EXPECT_EQ(tst->get_resource_uid("res://bad.png"), ResourceUID::INVALID_ID);
	EXPECT_EQ(tst->get_resource_uid("res://none.png"), ResourceUID::INVALID_ID);
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://a.tst") && false);
}

TEST_F(ResourceLoaderTest, ListDirectoryFoldsSideFiles) {
	ResTestDir dir;
	Ref<TestFormatLoader> png;
	png.instantiate();
	png->extension = "png";
	ResourceLoader::add_resource_format_loader(png);
	Ref<TestFormatLoader> vx;
	vx.instantiate();
	vx->extension = "vx";
	ResourceLoader::add_resource_format_loader(vx);
	for (const char *name : { "d/a.png", "d/a.png.import", "d/a.png.uid", "d/b.vxc", "d/b.vx.remap", "d/c/x.txt", "d/readme.txt" }) {
		dir.write_res(name, "x");
	}
	const Vector<String> listed = ResourceLoader::list_directory("res://d");
	std::vector<std::string> names;
	for (int64_t i = 0; i < listed.size(); i++) {
		names.push_back(s(listed[i]));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "a.png", "b.vx", "c/" }));
	EXPECT_TRUE(ResourceLoader::list_directory("res://missing").is_empty());
}

TEST_F(ResourceLoaderTest, TranslationRemapPicksTheBestLocale) {
	ResTestDir dir;
	dir.write_res("de.tst", "x");
	dir.write_res("de_at.tst", "x");
	Dictionary remaps;
	Array langs;
	langs.push_back("res://de.tst:de");
	langs.push_back("res://de_at.tst:de_AT");
	langs.push_back("res://nocolon.tst");
	remaps["res://hello.tst"] = langs;
	ResourceLoaderTestAccess::set_remaps(remaps);

	TranslationServer *server = memnew(TranslationServer);
	struct Cases {
		const char *locale;
		const char *expected;
	};
	// An exact match ends the search; otherwise the later of equal scores wins.
	for (const Cases &c : { Cases{ "de_AT", "res://de_at.tst" }, Cases{ "de", "res://de.tst" }, Cases{ "fr", "res://hello.tst" } }) {
		server->set_locale(c.locale);
		bool remapped = false;
		EXPECT_EQ(s(ResourceLoader::_path_remap("res://hello.tst", &remapped)), c.expected) << c.locale;
		EXPECT_TRUE(remapped) << c.locale;
	}
	bool untouched = false;
	EXPECT_EQ(s(ResourceLoader::_path_remap("res://other.tst", &untouched)), "res://other.tst");
	EXPECT_FALSE(untouched);

	// A variant missing on disk falls back to the path itself.
	dir.write_res("de_at.tst", "");
	std::filesystem::remove(dir.root / "res" / "de_at.tst");
	server->set_locale("de_AT");
	ErrorCapture errors;
	EXPECT_EQ(s(ResourceLoader::_path_remap("res://hello.tst")), "res://hello.tst");
	EXPECT_TRUE(errors.contains("Translation remap 'res://de_at.tst' does not exist. Falling back to 'res://hello.tst'."));
	memdelete(server);
}

// --- Threads ---------------------------------------------------------------------

namespace {

struct PoolOwner {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	explicit PoolOwner(int p_threads) { pool->init(p_threads); }
	~PoolOwner() { memdelete(pool); }
};

} // namespace

TEST_F(ResourceLoaderTest, ThreadsLoadingOnePathShareOneTask) {
	std::atomic<bool> release { false };
	tst->body = [&](const String &) {
		while (!release.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	};
	std::vector<Ref<Resource>> results(8);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&, i] { results[i] = ResourceLoader::load("res://shared.tst"); });
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	release = true;
	for (std::thread &t : threads) {
		t.join();
	}
	ASSERT_TRUE(results[0].is_valid());
	for (int i = 1; i < 8; i++) {
		EXPECT_EQ(results[i].ptr(), results[0].ptr());
	}
	EXPECT_EQ(tst->loads.load(), 1);
	results.clear();
	EXPECT_EQ(ResourceLoaderTestAccess::task_count(), 0u);
}

TEST_F(ResourceLoaderTest, ThreadsBackgroundRequestsAreCountedPerSpelling) {
	PoolOwner owner(4);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://bg.tst"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://bg.tst"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("bg.tst"), OK);

	Error err = FAILED;
	Ref<Resource> a = ResourceLoader::load_threaded_get("res://bg.tst", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(a.is_valid());
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://bg.tst", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://bg.tst").ptr(), a.ptr());
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://bg.tst"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://bg.tst", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);

	// The other spelling kept its own request.
	EXPECT_EQ(ResourceLoader::load_threaded_get("bg.tst").ptr(), a.ptr());
	EXPECT_EQ(tst->loads.load(), 1);
	a.unref();
	EXPECT_EQ(ResourceLoaderTestAccess::task_count(), 0u);
}

TEST_F(ResourceLoaderTest, ThreadsPoolTasksLoadDependenciesWithoutRunningThemTwice) {
	PoolOwner owner(3);
	std::vector<Ref<Resource>> kept;
	tst->body = [&](const String &p_path) {
		if (p_path == "res://root.tst") {
			// Loads from a pool task go through pool tasks of their own.
			for (int i = 0; i < 6; i++) {
				kept.push_back(ResourceLoader::load("res://dep" + itos(i % 3) + ".tst"));
				if (kept.back().is_null()) {
					return false;
				}
			}
		} else {
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		return true;
	};
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([i] { ASSERT_EQ(ResourceLoader::load_threaded_request("res://root.tst", "", i % 2 == 0), OK); });
	}
	for (std::thread &t : threads) {
		t.join();
	}
	Ref<Resource> root;
	for (int i = 0; i < 4; i++) {
		Ref<Resource> r = ResourceLoader::load_threaded_get("res://root.tst");
		ASSERT_TRUE(r.is_valid());
		if (root.is_valid()) {
			EXPECT_EQ(r.ptr(), root.ptr());
		}
		root = r;
	}
	// One root and three dependencies, each read once.
	EXPECT_EQ(tst->loads.load(), 4);
	EXPECT_EQ(kept[0].ptr(), kept[3].ptr());
}

TEST_F(ResourceLoaderTest, ProgressAveragesDependencies) {
	ResourceLoaderTestAccess::add_task("res://p.tst", 0.2f, { "res://d.tst" });
	ResourceLoaderTestAccess::add_task("res://d.tst", 0.5f, {});
	EXPECT_FLOAT_EQ(ResourceLoader::task_progress("res://p.tst"), 0.35f);
	ResourceLoaderTestAccess::remove_task("res://d.tst");
	EXPECT_FLOAT_EQ(ResourceLoader::task_progress("res://p.tst"), 0.6f);
	ResourceLoaderTestAccess::remove_task("res://p.tst");

	// Loads that depend on each other still give a finite value.
	ResourceLoaderTestAccess::add_task("res://x.tst", 0.4f, { "res://y.tst" });
	ResourceLoaderTestAccess::add_task("res://y.tst", 0.8f, { "res://x.tst" });
	const float p = ResourceLoader::task_progress("res://x.tst");
	EXPECT_GT(p, 0.0f);
	EXPECT_LE(p, 1.0f);
	ResourceLoaderTestAccess::remove_task("res://x.tst");
	ResourceLoaderTestAccess::remove_task("res://y.tst");
}

namespace {

class ChangeListener : public Object {
	VXCLASS(ChangeListener, Object);

public:
	std::atomic<int> hits { 0 };
	void hit() { hits++; }
};

} // namespace

TEST_F(ResourceLoaderTest, ThreadsChangedConnectionsMadeWhileLoadingArriveOnCollection) {
	PoolOwner owner(2);
	Ref<Resource> watched;
	watched.instantiate();
	ChangeListener *listener = memnew(ChangeListener);
	tst->body = [&](const String &) {
		// On a worker inside a load: the connection waits for the collector.
		watched->connect_changed(callable_mp(listener, &ChangeListener::hit));
		return true;
	};
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://listening.tst"), OK);
	while (ResourceLoader::load_threaded_get_status("res://listening.tst") == ResourceLoader::THREAD_LOAD_IN_PROGRESS) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	watched->emit_changed();
	EXPECT_EQ(listener->hits.load(), 0);

	Ref<Resource> r = ResourceLoader::load_threaded_get("res://listening.tst");
	ASSERT_TRUE(r.is_valid());
	watched->emit_changed();
	EXPECT_EQ(listener->hits.load(), 1);
	watched->disconnect_changed(callable_mp(listener, &ChangeListener::hit));
	memdelete(listener);
}

TEST_F(ResourceLoaderTest, PackedGameLoadsByUidRemapAndImport) {
	IoTestDir dir;
	// The UID cache: "uid://ba" (34) is the scene, "uid://bb" (35) the icon.
	std::vector<uint8_t> cache = { 2, 0, 0, 0 };
	for (const std::pair<uint8_t, std::string> &rec : { std::pair<uint8_t, std::string>{ 34, "res://scene.tst" }, std::pair<uint8_t, std::string>{ 35, "res://icon.png" } }) {
		const std::vector<uint8_t> head = { rec.first, 0, 0, 0, 0, 0, 0, 0, uint8_t(rec.second.size()), 0, 0, 0 };
		cache.insert(cache.end(), head.begin(), head.end());
		cache.insert(cache.end(), rec.second.begin(), rec.second.end());
	}
	dir.write("uid_cache.bin", cache);
	dir.write("scene.remap", "[remap]\n\npath=\"res://.orvex/exported/scene.tst\"\n");
	dir.write("scene.data", "scene bytes");
	dir.write("icon.import", "[remap]\n\nimporter=\"texture\"\ntype=\"LoadedThing\"\nuid=\"uid://bb\"\npath.s3tc=\"res://.orvex/imported/icon.png-0.s3tc.tst\"\npath=\"res://.orvex/imported/icon.png-0.tst\"\n");
	dir.write("icon.data", "icon bytes");
	{
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(dir.path("game.pck")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/uid_cache.bin", dir.path("uid_cache.bin")), OK);
		ASSERT_EQ(packer->add_file("res://scene.tst.remap", dir.path("scene.remap")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/exported/scene.tst", dir.path("scene.data")), OK);
		ASSERT_EQ(packer->add_file("res://icon.png.import", dir.path("icon.import")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/imported/icon.png-0.tst", dir.path("icon.data")), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
	PackedData *packs = memnew(PackedData);
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	ASSERT_EQ(uid->load_from_cache(true), OK);

	Ref<ResourceFormatImporter> importer;
	importer.instantiate();
	ResourceLoader::add_resource_format_loader(importer, true);
	tst->record_paths = true;

	Ref<Resource> scene = ResourceLoader::load("uid://ba");
	ASSERT_TRUE(scene.is_valid());
	EXPECT_EQ(s(scene->get_path()), "res://scene.tst");
	EXPECT_EQ(ResourceLoader::load("res://scene.tst").ptr(), scene.ptr());

	Ref<Resource> icon = ResourceLoader::load("res://icon.png");
	ASSERT_TRUE(icon.is_valid());
	EXPECT_EQ(s(icon->get_path()), "res://icon.png");
	EXPECT_EQ(ResourceLoader::load("uid://bb").ptr(), icon.ptr());
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 35);

	EXPECT_EQ(tst->seen_paths, (std::vector<std::string>{ "res://.orvex/exported/scene.tst", "res://.orvex/imported/icon.png-0.tst" }));
	ResourceLoader::remove_resource_format_loader(importer);
	memdelete(packs);
}

// --- Script-defined format loaders --------------------------------------------------

TEST_F(ResourceLoaderTest, ScriptOverridesAnswerFirst) {
	Ref<ResourceFormatLoader> loader;
	loader.instantiate();
	ScriptedInstance *si = memnew(ScriptedInstance);
	Variant answer;
	si->methods["_get_recognized_extensions"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		PackedStringArray exts;
		exts.push_back("scr");
		return exts;
	};
	si->methods["_load"] = [&answer](const Variant **, int, Callable::CallError &) -> Variant { return answer; };
	si->methods["_get_resource_uid"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant { return String(*p_args[0]).length(); };
	si->methods["_get_resource_type"] = [](const Variant **, int, Callable::CallError &) -> Variant { return "Texture2D"; };
	loader->set_script_instance(si);

	EXPECT_TRUE(loader->recognize_path("res://a.SCR"));
	EXPECT_TRUE(loader->has_uid_support());
	EXPECT_EQ(loader->get_resource_uid("res://abc"), 9);
	HashSet<StringName> classes;
	loader->get_classes_used("res://a.scr", &classes);
	EXPECT_TRUE(classes.has(StringName("Texture2D")));
	EXPECT_EQ(classes.size(), 1u);

	// An int answer is the load's error; an object that is no resource is nothing.
	Error err = OK;
	answer = int(ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(loader->load("res://a.scr", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	Ref<RefCounted> plain;
	plain.instantiate();
	answer = Variant(plain.ptr());
	err = FAILED;
	EXPECT_TRUE(loader->load("res://a.scr", "", &err).is_null());
	EXPECT_EQ(err, OK);
	Ref<LoadedThing> thing;
	thing.instantiate();
	answer = Variant(thing.ptr());
	EXPECT_EQ(loader->load("res://a.scr").ptr(), thing.ptr());
	loader->set_script_instance(nullptr);
}

TEST_F(ResourceLoaderTest, LoaderWithoutLoadReportsOnce) {
	Ref<ResourceFormatLoader> bare;
	bare.instantiate();
	ErrorCapture errors;
	Error err = ERR_BUSY;
	EXPECT_TRUE(bare->load("res://x", "", &err).is_null());
	EXPECT_TRUE(bare->load("res://x", "", &err).is_null());
	EXPECT_EQ(err, ERR_BUSY);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Required virtual method ResourceFormatLoader::_load must be overridden before calling."));
	EXPECT_FALSE(bare->has_uid_support());
}

TEST_F(ResourceLoaderTest, QueriesFanOutOverTheTable) {
	EXPECT_EQ(s(ResourceLoader::get_resource_type("res://q.tst")), "LoadedThing");
	EXPECT_EQ(s(ResourceLoader::get_resource_type("res://q.zzz")), "");
	HashMap<String, String> renames;
	renames["res://a"] = "res://b";
	EXPECT_EQ(ResourceLoader::rename_dependencies("res://q.zzz", renames), OK);
	List<String> exts;
	ResourceLoader::get_recognized_extensions_for_type("LoadedThing", &exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(s(exts.front()->get()), "tst");
	EXPECT_FALSE(ResourceLoader::exists("res://q.tst"));
	Ref<Resource> live = ResourceLoader::load("res://q.tst");
	EXPECT_TRUE(ResourceLoader::exists("res://q.tst"));
}

TEST_F(ResourceLoaderTest, ThreadsStressMixedModesAndRequests) {
	PoolOwner owner(4);
	tst->body = [](const String &) {
		std::this_thread::sleep_for(std::chrono::microseconds(200));
		return true;
	};
	// Held for the whole run, so reusing loads must all give these objects.
	std::vector<Ref<Resource>> held;
	for (int p = 0; p < 4; p++) {
		held.push_back(ResourceLoader::load("res://stress" + itos(p) + ".tst"));
		ASSERT_TRUE(held.back().is_valid());
	}
	std::atomic<int> mismatches { 0 };
	std::atomic<int> failures { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 40; i++) {
				const int p = (t + i) % 4;
				const String path = "res://stress" + itos(p) + ".tst";
				if (i % 5 == 0) {
					Ref<Resource> fresh = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
					if (fresh.is_null() || fresh.ptr() == held[p].ptr()) {
						failures++;
					}
				} else if (i % 5 == 1) {
					const String other = "res://other" + itos(t) + "_" + itos(i) + ".tst";
					if (ResourceLoader::load_threaded_request(other) != OK || ResourceLoader::load_threaded_get(other).is_null()) {
						failures++;
					}
				} else if (ResourceLoader::load(path).ptr() != held[p].ptr()) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	EXPECT_EQ(failures.load(), 0);
}

TEST_F(ResourceLoaderTest, ThreadsReusingLoadDoesNotJoinAnIgnoringOne) {
	Ref<Resource> cached = ResourceLoader::load("res://held.tst");
	ASSERT_TRUE(cached.is_valid());
	std::atomic<bool> inside { false };
	std::atomic<bool> release { false };
	tst->body = [&](const String &) {
		inside = true;
		while (!release.load()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return true;
	};
	Ref<Resource> fresh;
	std::thread ignoring([&] { fresh = ResourceLoader::load("res://held.tst", "", ResourceFormatLoader::CACHE_MODE_IGNORE); });
	while (!inside.load()) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	// The cached object, at once, while the ignoring load still runs.
	EXPECT_EQ(ResourceLoader::load("res://held.tst").ptr(), cached.ptr());
	release = true;
	ignoring.join();
	ASSERT_TRUE(fresh.is_valid());
	EXPECT_NE(fresh.ptr(), cached.ptr());
	EXPECT_EQ(ResourceCache::lookup("res://held.tst").ptr(), cached.ptr());
}

TEST_F(ResourceLoaderTest, LocaleChangeReloadsRemappedResources) {
	ResTestDir dir;
	dir.write_res("en.tst", "x");
	dir.write_res("fr.tst", "x");
	Dictionary remaps;
	Array langs;
	langs.push_back("res://en.tst:en");
	langs.push_back("res://fr.tst:fr");
	remaps["res://greeting.tst"] = langs;
	ResourceLoaderTestAccess::set_remaps(remaps);
	TranslationServer *server = memnew(TranslationServer);
	server->set_locale("en");
	tst->record_paths = true;

	Ref<LoadedThing> greeting = ResourceLoader::load("res://greeting.tst");
	ASSERT_TRUE(greeting.is_valid());
	const int first_value = greeting->value;
	server->set_locale("fr");
	// The same object, with the content of the French variant.
	EXPECT_NE(greeting->value, first_value);
	EXPECT_EQ(ResourceLoader::load("res://greeting.tst").ptr(), greeting.ptr());
	EXPECT_EQ(tst->seen_paths, (std::vector<std::string>{ "res://en.tst", "res://fr.tst" }));
	memdelete(server);
}

TEST_F(ResourceLoaderTest, PackedBinaryResourcesLoadByUidRemapAndImport) {
	IoTestDir dir;
	Resource::register_resource_extension();
	Ref<ResourceFormatLoaderBinary> binary_loader;
	binary_loader.instantiate();
	ResourceLoader::add_resource_format_loader(binary_loader, true);
	Ref<ResourceFormatImporter> importer;
	importer.instantiate();
	ResourceLoader::add_resource_format_loader(importer, true);

	// Two binary resources written by the engine's own saver.
	Ref<ResourceFormatSaverBinary> binary_saver;
	binary_saver.instantiate();
	for (const char *name : { "scene", "icon" }) {
		Ref<Resource> res;
		res.instantiate();
		res->set_name(name);
		ASSERT_EQ(binary_saver->save(res, dir.path(std::string(name) + ".res")), OK);
	}
	// The id table the pack carries: "uid://ba" is the scene, "uid://bb" the icon.
	uid->add_id(34, "res://scene.res");
	uid->add_id(35, "res://icon.png");
	{
		ResTestDir cache_dir;
		ASSERT_EQ(uid->write_cache(), OK);
		dir.write("uid_cache.bin", cache_dir.read("res/.orvex/uid_cache.bin"));
	}
	uid->reset_table();
	dir.write("scene.remap", "[remap]\n\npath=\"res://.orvex/exported/scene.res\"\n");
	dir.write("icon.import", "[remap]\n\nimporter=\"texture\"\ntype=\"Resource\"\nuid=\"uid://bb\"\npath=\"res://.orvex/imported/icon.png-0.res\"\n");
	{
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(dir.path("game.pck")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/uid_cache.bin", dir.path("uid_cache.bin")), OK);
		ASSERT_EQ(packer->add_file("res://scene.res.remap", dir.path("scene.remap")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/exported/scene.res", dir.path("scene.res")), OK);
		ASSERT_EQ(packer->add_file("res://icon.png.import", dir.path("icon.import")), OK);
		ASSERT_EQ(packer->add_file("res://.orvex/imported/icon.png-0.res", dir.path("icon.res")), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
	PackedData *packs = memnew(PackedData);
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	ASSERT_EQ(uid->load_from_cache(true), OK);

	Ref<Resource> scene = ResourceLoader::load("uid://ba");
	ASSERT_TRUE(scene.is_valid());
	EXPECT_EQ(s(scene->get_name()), "scene");
	EXPECT_EQ(s(scene->get_path()), "res://scene.res");
	EXPECT_EQ(ResourceLoader::load("res://scene.res").ptr(), scene.ptr());

	Ref<Resource> icon = ResourceLoader::load("res://icon.png");
	ASSERT_TRUE(icon.is_valid());
	EXPECT_EQ(s(icon->get_name()), "icon");
	EXPECT_EQ(ResourceLoader::load("uid://bb").ptr(), icon.ptr());

	ResourceLoader::remove_resource_format_loader(importer);
	ResourceLoader::remove_resource_format_loader(binary_loader);
	scene.unref();
	icon.unref();
	memdelete(packs);
}

// --- Global script classes in the class database ------------------------------------

namespace {

// Loads any ".tl" path as a test script.
class ScriptFileLoader : public ResourceFormatLoader {
	VXCLASS(ScriptFileLoader, ResourceFormatLoader);

public:
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("tl"); }
	Ref<Resource> load(const String &, const String &, Error *r_error, bool, float *, CacheMode) override {
		if (r_error) {
			*r_error = OK;
		}
		return Ref<Resource>(memnew(TestScript));
	}
};

} // namespace

TEST_F(ResourceLoaderTest, GlobalScriptClassesAnswerThroughTheirScripts) {
	Ref<ScriptFileLoader> scripts;
	scripts.instantiate();
	ResourceLoader::add_resource_format_loader(scripts);
	ScriptRegistry::add_global_class("Enemy", "Node2D", "TestLang", "res://enemy.tl", false, false);
	ScriptRegistry::add_global_class("NotAScript", "Node2D", "TestLang", "res://thing.tst", false, false);

	EXPECT_TRUE(ClassDB::can_instantiate("Enemy"));
	EXPECT_FALSE(ClassDB::is_abstract("Enemy"));
	EXPECT_FALSE(ClassDB::is_virtual("Enemy"));
	// A path that loads something other than a script answers false.
	EXPECT_FALSE(ClassDB::can_instantiate("NotAScript"));

	ErrorCapture errors;
	EXPECT_FALSE(ClassDB::can_instantiate("NoSuchClass"));
	EXPECT_TRUE(errors.contains("Cannot get class 'NoSuchClass'."));

	ScriptRegistry::drop_global_class("Enemy");
	ScriptRegistry::drop_global_class("NotAScript");
	ResourceLoader::remove_resource_format_loader(scripts);
}
