#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/object/message_queue.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scene_stand_ins.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// A resource with one stored number, one number that is not stored and one
// stored sub-resource; it counts path changes.
class Gem : public Resource {
	VXCLASS(Gem, Resource);

	int64_t value = 0;
	int64_t shown_only = 0;
	Ref<Resource> inner;
	Ref<Resource> other;
	Ref<Resource> always;
	Ref<Resource> never;
	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &Gem::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &Gem::get_value);
		ClassDB::bind_method(D_METHOD("set_shown_only", "value"), &Gem::set_shown_only);
		ClassDB::bind_method(D_METHOD("get_shown_only"), &Gem::get_shown_only);
		ClassDB::bind_method(D_METHOD("set_inner", "inner"), &Gem::set_inner);
		ClassDB::bind_method(D_METHOD("get_inner"), &Gem::get_inner);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "shown_only", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR), "set_shown_only", "get_shown_only");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "inner", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_inner", "get_inner");
		ClassDB::bind_method(D_METHOD("set_other", "other"), &Gem::set_other);
		ClassDB::bind_method(D_METHOD("get_other"), &Gem::get_other);
		ClassDB::bind_method(D_METHOD("set_always", "always"), &Gem::set_always);
		ClassDB::bind_method(D_METHOD("get_always"), &Gem::get_always);
		ClassDB::bind_method(D_METHOD("set_never", "never"), &Gem::set_never);
		ClassDB::bind_method(D_METHOD("get_never"), &Gem::get_never);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &Gem::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &Gem::get_items);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "other", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_other", "get_other");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "always", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE), "set_always", "get_always");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "never", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE), "set_never", "get_never");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
	}
	void _on_path_changed() override { path_changes++; }

public:
	int path_changes = 0;

	void set_value(int64_t p_value) {
		value = p_value;
		emit_changed();
	}
	int64_t get_value() const { return value; }
	void set_shown_only(int64_t p_value) { shown_only = p_value; }
	int64_t get_shown_only() const { return shown_only; }
	void set_inner(const Ref<Resource> &p_inner) { inner = p_inner; }
	Ref<Resource> get_inner() const { return inner; }
	void set_other(const Ref<Resource> &p_other) { other = p_other; }
	Ref<Resource> get_other() const { return other; }
	void set_always(const Ref<Resource> &p_always) { always = p_always; }
	Ref<Resource> get_always() const { return always; }
	void set_never(const Ref<Resource> &p_never) { never = p_never; }
	Ref<Resource> get_never() const { return never; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
};

// Counts the "changed" emissions it hears.
class ChangeCounter : public Object {
	VXCLASS(ChangeCounter, Object);

public:
	int calls = 0;
	void on_changed() { calls++; }
};

// Looks its own path up while it is being deleted, when its count is 0 and
// its cache entry still exists.
class DyingLookup : public Resource {
	VXCLASS(DyingLookup, Resource);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE) {
			const String path = get_path();
			found_while_dying = ResourceCache::lookup(path).is_valid();
			path_after_lookup = get_path();
			entry_after_lookup = ResourceCache::count() > entries_before ? 1 : 0;
		}
	}

public:
	static inline bool found_while_dying = true;
	static inline String path_after_lookup;
	static inline int entry_after_lookup = -1;
	static inline int entries_before = 0;
};

// While it is being deleted, a second resource takes its path.
class Handover : public Resource {
	VXCLASS(Handover, Resource);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE) {
			ErrorCapture errors;
			successor.instantiate();
			successor->set_path(get_path());
			refused = errors.count_reports() > 0;
		}
	}

public:
	static inline Ref<Resource> successor;
	static inline bool refused = true;
};

class ResourceTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Gem>();
		ClassDB::register_class<ChangeCounter>();
	}
};

} // namespace

TEST_F(ResourceTest, PathRegistersTheResourceInTheCache) {
	Ref<Gem> gem;
	gem.instantiate();
	gem->set_path("res://gem.res");
	EXPECT_EQ(gem->get_path(), "res://gem.res");
	EXPECT_EQ(ResourceCache::lookup("res://gem.res").ptr(), gem.ptr());
	EXPECT_TRUE(ResourceCache::contains("res://gem.res"));
	EXPECT_EQ(gem->path_changes, 1);

	// The same path again changes nothing and calls no hook.
	gem->set_path("res://gem.res");
	EXPECT_EQ(gem->path_changes, 1);

	gem->set_path("res://moved.res");
	EXPECT_TRUE(ResourceCache::lookup("res://gem.res").is_null());
	EXPECT_EQ(ResourceCache::lookup("res://moved.res").ptr(), gem.ptr());

	// Taking over the empty path is the same as setting it: no path, no entry.
	gem->take_over_path("");
	EXPECT_EQ(gem->get_path(), "");
	EXPECT_FALSE(ResourceCache::contains("res://moved.res"));

	gem->set_path("res://gem.res");
	gem.unref();
	EXPECT_TRUE(ResourceCache::lookup("res://gem.res").is_null());
	EXPECT_FALSE(ResourceCache::contains("res://gem.res"));
}

TEST_F(ResourceTest, ConflictingPathIsRefusedAndTheOldPathKept) {
	Ref<Gem> a;
	a.instantiate();
	Ref<Gem> b;
	b.instantiate();
	a->set_path("res://p.res");
	b->set_path("res://b.res");

	ErrorCapture errors;
	b->set_path("res://p.res");
	EXPECT_TRUE(errors.contains("Another resource is loaded from path 'res://p.res' (possible cyclic resource inclusion)."));
	// b keeps its own path and entry; a keeps p.
	EXPECT_EQ(b->get_path(), "res://b.res");
	EXPECT_EQ(ResourceCache::lookup("res://b.res").ptr(), b.ptr());
	EXPECT_EQ(a->get_path(), "res://p.res");
	EXPECT_EQ(ResourceCache::lookup("res://p.res").ptr(), a.ptr());

	b->take_over_path("res://p.res");
	EXPECT_EQ(a->get_path(), "");
	EXPECT_EQ(b->get_path(), "res://p.res");
	EXPECT_EQ(ResourceCache::lookup("res://p.res").ptr(), b.ptr());
	EXPECT_FALSE(ResourceCache::contains("res://b.res"));
}

TEST_F(ResourceTest, TakeOverCanReleaseTheLastReferenceOfTheOldOwner) {
	Gem *a = memnew(Gem);
	a->set_path("res://owned.res");
	{
		Ref<Gem> b;
		b.instantiate();
		// a is held by nobody: the lookup takes its first reference and the
		// release at the end of the take-over deletes it under the lock.
		b->take_over_path("res://owned.res");
		EXPECT_EQ(ResourceCache::lookup("res://owned.res").ptr(), b.ptr());
	}
	EXPECT_EQ(ResourceCache::count(), 0);
}

TEST_F(ResourceTest, DyingResourceIsNotFoundAndLosesItsEntry) {
	Ref<DyingLookup> res;
	res.instantiate();
	res->set_path("res://dying.res");
	DyingLookup::entries_before = ResourceCache::count() - 1;
	res.unref();
	EXPECT_FALSE(DyingLookup::found_while_dying);
	EXPECT_EQ(DyingLookup::path_after_lookup, "");
	EXPECT_EQ(DyingLookup::entry_after_lookup, 0);
	EXPECT_FALSE(ResourceCache::contains("res://dying.res"));
}

TEST_F(ResourceTest, DyingResourceDoesNotBlockItsPath) {
	// While the first resource is being deleted, a second one takes its path
	// without a conflict report.
	Ref<Handover> first;
	first.instantiate();
	first->set_path("res://handover.res");
	first.unref();
	EXPECT_FALSE(Handover::refused);
	EXPECT_EQ(ResourceCache::lookup("res://handover.res").ptr(), Handover::successor.ptr());
	Handover::successor.unref();
}

TEST_F(ResourceTest, BuiltInPaths) {
	struct Case {
		const char *path;
		bool built_in;
	};
	const Case cases[] = {
		{ "", true },
		{ "res://scene.tscn::Gem_a1b2c", true },
		{ "local://3", true },
		{ "res://gem.res", false },
		{ "user://save.res", false },
	};
	Ref<Resource> res;
	res.instantiate();
	for (const Case &c : cases) {
		res->set_path_cache(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}
	// The remembered path never reached the cache.
	EXPECT_FALSE(ResourceCache::contains("res://gem.res"));
}

TEST_F(ResourceTest, SceneUniqueIdsUseTheirAlphabetAndFollowTheSeed) {
	Resource::set_scene_unique_id_seed(1234);
	std::vector<std::string> first;
	for (int i = 0; i < 50; i++) {
		const String id = Resource::generate_scene_unique_id();
		ASSERT_EQ(id.length(), 5);
		for (int c = 0; c < id.length(); c++) {
			const char32_t ch = id[c];
			EXPECT_TRUE((ch >= 'a' && ch <= 'y') || (ch >= '0' && ch <= '8')) << id.utf8().get_data();
		}
		first.push_back(id.utf8().get_data());
	}
	Resource::set_scene_unique_id_seed(1234);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(first[i], Resource::generate_scene_unique_id().utf8().get_data());
	}
	// Seed 0 leaves the generator to seed itself from the clock.
	Resource::set_scene_unique_id_seed(0);
	EXPECT_EQ(Resource::generate_scene_unique_id().length(), 5);
}

TEST_F(ResourceTest, SceneUniqueIdAcceptsOnlyLettersDigitsAndUnderscores) {
	struct Case {
		const char *id;
		bool accepted;
	};
	const Case cases[] = {
		{ "Gem_12ab", true },
		{ "", true },
		{ "a-b", false },
		{ "a b", false },
	};
	Ref<Resource> res;
	res.instantiate();
	for (const Case &c : cases) {
		ErrorCapture errors;
		res->set_scene_unique_id(c.id);
		if (c.accepted) {
			EXPECT_EQ(res->get_scene_unique_id(), c.id);
			EXPECT_EQ(errors.count_reports(), 0u);
		} else {
			EXPECT_TRUE(errors.contains("The scene unique ID must contain only letters, numbers, and underscores.")) << c.id;
			EXPECT_EQ(res->get_scene_unique_id().length(), 5) << c.id;
		}
	}
}

TEST_F(ResourceTest, ChangedEmissionsBatchAndConnectionsAreNotDoubled) {
	Ref<Gem> gem;
	gem.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	const Callable on_changed = callable_mp(counter, &ChangeCounter::on_changed);

	gem->connect_changed(on_changed);
	gem->connect_changed(on_changed);
	gem->set_name("Hero");
	gem->set_name("Hero");
	EXPECT_EQ(counter->calls, 2); // one connection; the same name still emits

	counter->calls = 0;
	gem->block_changed_emission();
	gem->emit_changed();
	gem->emit_changed();
	gem->emit_changed();
	EXPECT_EQ(counter->calls, 0);
	gem->unblock_changed_emission();
	EXPECT_EQ(counter->calls, 1);

	counter->calls = 0;
	gem->block_changed_emission();
	gem->unblock_changed_emission();
	EXPECT_EQ(counter->calls, 0);

	gem->disconnect_changed(on_changed);
	gem->disconnect_changed(on_changed); // not connected: nothing
	gem->emit_changed();
	EXPECT_EQ(counter->calls, 0);

	// A reference-counted connection counts every call.
	gem->connect_changed(on_changed, Object::CONNECT_REFERENCE_COUNTED);
	gem->connect_changed(on_changed, Object::CONNECT_REFERENCE_COUNTED);
	gem->disconnect_changed(on_changed);
	gem->emit_changed();
	EXPECT_EQ(counter->calls, 1);
	gem->disconnect_changed(on_changed);
	memdelete(counter);
}

TEST_F(ResourceTest, CopyFromTakesStoredPropertiesOnly) {
	Ref<Gem> source;
	source.instantiate();
	source->set_value(7);
	source->set_shown_only(9);
	source->set_name("Source");
	source->set_local_to_scene(true);
	source->set_path("res://source.res");

	Ref<Gem> target;
	target.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	target->connect_changed(callable_mp(counter, &ChangeCounter::on_changed));
	EXPECT_EQ(target->copy_from(source), OK);
	EXPECT_EQ(target->get_value(), 7);
	EXPECT_EQ(target->get_shown_only(), 0);
	EXPECT_EQ(target->get_name(), "Source");
	EXPECT_TRUE(target->is_local_to_scene());
	EXPECT_EQ(target->get_path(), "");
	EXPECT_EQ(counter->calls, 1);

	ErrorCapture errors;
	Ref<Resource> other;
	other.instantiate();
	EXPECT_EQ(target->copy_from(other), ERR_INVALID_PARAMETER);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("p_resource.is_null()"));
	memdelete(counter);
}

TEST_F(ResourceTest, TextFormShowsNameAndPath) {
	Ref<Resource> res;
	res.instantiate();
	EXPECT_TRUE(res->to_string().begins_with("():<Resource#"));
	res->set_name("Hero");
	res->set_path("res://hero.tres");
	EXPECT_TRUE(res->to_string().begins_with("Hero (res://hero.tres):<Resource#"));
}

TEST_F(ResourceTest, ScriptSurface) {
	Ref<Resource> res;
	res.instantiate();
	// The path property is the plain setter: a taken path is refused.
	Ref<Resource> holder;
	holder.instantiate();
	holder->set_path("res://held.res");
	ErrorCapture errors;
	res->set("resource_path", "res://held.res");
	EXPECT_TRUE(errors.contains("possible cyclic resource inclusion"));
	EXPECT_EQ(res->get_path(), "");

	// Id generation is callable on the class, without an instance.
	MethodBind *generate = ClassDB::get_method("Resource", "generate_scene_unique_id");
	ASSERT_NE(generate, nullptr);
	Callable::CallError ce;
	EXPECT_EQ(String(generate->call(nullptr, nullptr, 0, ce)).length(), 5);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	List<PropertyInfo> properties;
	res->get_property_list(&properties);
	uint32_t path_usage = ~0u;
	uint32_t id_usage = ~0u;
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		if (E->get().name == StringName("resource_path")) {
			path_usage = E->get().usage;
		} else if (E->get().name == StringName("resource_scene_unique_id")) {
			id_usage = E->get().usage;
		}
	}
	EXPECT_EQ(path_usage, uint32_t(PROPERTY_USAGE_EDITOR));
	EXPECT_EQ(id_usage, uint32_t(PROPERTY_USAGE_NONE));
	EXPECT_EQ(ClassDB::get_integer_constant("Resource", "DEEP_DUPLICATE_ALL"), 2);
}

TEST_F(ResourceTest, CacheListsLiveResourcesAndReportsAtExit) {
	Ref<Gem> a;
	a.instantiate();
	Ref<Gem> b;
	b.instantiate();
	a->set_path("res://a.res");
	b->set_path("res://b.res");
	List<Ref<Resource>> live;
	ResourceCache::list_live(&live);
	ASSERT_EQ(live.size(), 2);
	EXPECT_EQ(live.front()->get().ptr(), a.ptr());
	EXPECT_EQ(live.back()->get().ptr(), b.ptr());
	live.clear();

	TestOS *os = TestOS::get();
	os->clear();
	{
		ErrorCapture errors;
		ResourceCache::clear();
		EXPECT_TRUE(errors.contains("2 resources still in use at exit (run with --verbose for details)."));
	}
	EXPECT_EQ(ResourceCache::count(), 0);
	a->set_path("res://a2.res");
	b->set_path("res://b2.res");
	os->set_verbose_stdout(true);
	{
		ErrorCapture errors;
		ResourceCache::clear();
		EXPECT_TRUE(errors.contains("2 resources still in use at exit."));
	}
	os->set_verbose_stdout(false);
	const std::vector<std::string> out = os->take_out();
	ASSERT_EQ(out.size(), 2u);
	EXPECT_EQ(out[0], "Resource still in use: res://a2.res (Gem)");
	EXPECT_EQ(out[1], "Resource still in use: res://b2.res (Gem)");
	{
		ErrorCapture errors;
		ResourceCache::clear();
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

// ---------------------------------------------------------------------------
// Duplication

namespace {

Ref<Gem> make_gem(const char *p_path = "") {
	Ref<Gem> gem;
	gem.instantiate();
	gem->set_path_cache(p_path);
	return gem;
}

Gem *gem_of(const Ref<Resource> &p_res) {
	return Object::cast_to<Gem>(p_res.ptr());
}

// A script resource that makes instances, so it can be attached.
class AttachableScript : public TestScript {
public:
	ScriptInstance *instance_create(Object *) override {
		TestScriptInstanceBase *instance = memnew(TestScriptInstanceBase);
		instance->script = Ref<Script>(this);
		return instance;
	}
};

} // namespace

TEST_F(ResourceTest, DuplicationModesDecideWhichSubresourcesAreCopied) {
	const Ref<Gem> built_in = make_gem();
	const Ref<Gem> external = make_gem("res://external.res");
	const Ref<Gem> source = make_gem("res://source.res");
	source->set_value(3);
	source->set_inner(built_in);
	source->set_other(external);

	struct Case {
		const char *what;
		Ref<Resource> (*run)(const Ref<Gem> &);
		bool built_in_copied;
		bool external_copied;
	};
	const Case cases[] = {
		{ "duplicate()", [](const Ref<Gem> &g) { return g->duplicate(); }, false, false },
		{ "duplicate(true)", [](const Ref<Gem> &g) { return g->duplicate(true); }, true, false },
		{ "deep NONE", [](const Ref<Gem> &g) { return g->duplicate_deep(DEEP_DUPLICATE_NONE); }, false, false },
		{ "deep INTERNAL", [](const Ref<Gem> &g) { return g->duplicate_deep(DEEP_DUPLICATE_INTERNAL); }, true, false },
		{ "deep ALL", [](const Ref<Gem> &g) { return g->duplicate_deep(DEEP_DUPLICATE_ALL); }, true, true },
	};
	for (const Case &c : cases) {
		const Ref<Resource> copy = c.run(source);
		Gem *gem = gem_of(copy);
		ASSERT_NE(gem, nullptr) << c.what;
		EXPECT_NE(gem, source.ptr()) << c.what;
		EXPECT_EQ(gem->get_value(), 3) << c.what;
		EXPECT_EQ(gem->get_path(), "") << c.what;
		EXPECT_EQ(gem->get_inner().ptr() != built_in.ptr(), c.built_in_copied) << c.what;
		EXPECT_EQ(gem->get_other().ptr() != external.ptr(), c.external_copied) << c.what;
		ASSERT_TRUE(gem->get_inner().is_valid()) << c.what;
		ASSERT_TRUE(gem->get_other().is_valid()) << c.what;
	}

	ErrorCapture errors;
	EXPECT_TRUE(source->duplicate_deep(DeepDuplicateMode(3)).is_null());
	EXPECT_TRUE(errors.contains("p_deep_subresources_mode"));
}

TEST_F(ResourceTest, DuplicationCopiesEachSubresourceOnceAndEndsCycles) {
	// Two properties holding one built-in sub-resource get one copy.
	const Ref<Gem> shared = make_gem();
	Ref<Gem> source = make_gem("res://twice.res");
	source->set_inner(shared);
	source->set_other(shared);
	const Ref<Resource> copy_ref = source->duplicate(true);
	Gem *copy = gem_of(copy_ref);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy->get_inner().ptr(), shared.ptr());
	EXPECT_EQ(copy->get_inner().ptr(), copy->get_other().ptr());

	// A built-in child refers back to its parent. With a built-in parent the
	// copied child refers to the parent's copy; with a file parent, to the
	// parent itself.
	for (const char *parent_path : { "", "res://parent.res" }) {
		Ref<Gem> parent = make_gem(parent_path);
		Ref<Gem> child = make_gem();
		parent->set_inner(child);
		child->set_inner(parent);
		const Ref<Resource> parent_copy = parent->duplicate(true);
		Gem *child_copy = gem_of(gem_of(parent_copy)->get_inner());
		ASSERT_NE(child_copy, nullptr);
		EXPECT_NE(child_copy, child.ptr());
		const Resource *expected = parent->is_built_in() ? parent_copy.ptr() : parent.ptr();
		EXPECT_EQ(child_copy->get_inner().ptr(), expected) << parent_path;
		// Break the cycles so the resources can go.
		child_copy->set_inner(Ref<Resource>());
		child->set_inner(Ref<Resource>());
	}
}

TEST_F(ResourceTest, UsageFlagsAndScriptsOverrideTheMode) {
	const Ref<Gem> always = make_gem("res://always.res");
	const Ref<Gem> never = make_gem();
	Ref<AttachableScript> script;
	script.instantiate();
	Ref<Gem> source = make_gem();
	source->set_always(always);
	source->set_never(never);
	source->set_other(script);
	source->set_script(Variant(script.ptr()));

	const Ref<Resource> shallow_ref = source->duplicate(false);
	Gem *shallow = gem_of(shallow_ref);
	ASSERT_NE(shallow, nullptr);
	EXPECT_NE(shallow->get_always().ptr(), always.ptr());
	EXPECT_EQ(shallow->get_never().ptr(), never.ptr());

	const Ref<Resource> all_ref = source->duplicate_deep(DEEP_DUPLICATE_ALL);
	Gem *all = gem_of(all_ref);
	ASSERT_NE(all, nullptr);
	EXPECT_EQ(all->get_never().ptr(), never.ptr());
	EXPECT_EQ(all->get_other().ptr(), script.ptr());
	EXPECT_EQ(all->get_script().get_validated_object(), script.ptr());
	all->set_script(Variant());
	shallow->set_script(Variant());
	source->set_script(Variant());
}

TEST_F(ResourceTest, LocalToSceneCopiesOnlyLocalSubresources) {
	Node *scene = memnew(Node);
	const Ref<Gem> local = make_gem();
	local->set_local_to_scene(true);
	const Ref<Gem> plain = make_gem();
	Ref<Gem> first = make_gem();
	first->set_inner(local);
	first->set_other(plain);
	Ref<Gem> second = make_gem();
	second->set_inner(local);

	Resource::DuplicateRemapCacheT remap;
	const Ref<Resource> first_copy = first->duplicate_for_local_scene(scene, remap);
	const Ref<Resource> second_copy = second->duplicate_for_local_scene(scene, remap);
	Gem *a = gem_of(first_copy);
	Gem *b = gem_of(second_copy);
	ASSERT_TRUE(a && b);
	EXPECT_NE(a->get_inner().ptr(), local.ptr());
	EXPECT_EQ(a->get_inner().ptr(), b->get_inner().ptr());
	EXPECT_EQ(a->get_other().ptr(), plain.ptr());
	EXPECT_EQ(a->get_inner()->get_local_scene(), scene);

	ErrorCapture errors;
	Resource::DuplicationRequest request;
	request.deep = true;
	request.subres_mode = DEEP_DUPLICATE_ALL;
	request.local_scene = scene;
	EXPECT_TRUE(first->_duplicate(request).is_null());
	EXPECT_TRUE(errors.contains("Duplication for local-to-scene can't specify a deep duplicate mode."));

	// Configuring keeps the shared resources and ties the local ones.
	Resource::DuplicateRemapCacheT configured;
	first->configure_for_local_scene(scene, configured);
	EXPECT_EQ(first->get_local_scene(), scene);
	EXPECT_EQ(local->get_local_scene(), scene);
	EXPECT_EQ(plain->get_local_scene(), nullptr);
	EXPECT_EQ(configured.size(), 1u);
	memdelete(scene);
}

TEST_F(ResourceTest, ValueDuplicationSharesOneCopyAndEndsItsSession) {
	const Ref<Gem> sub = make_gem();
	Ref<Gem> holder = make_gem();
	holder->set_inner(sub);
	Array arr;
	arr.push_back(Variant(holder.ptr()));
	arr.push_back(Variant(holder.ptr()));

	const Array copy = arr.duplicate_deep(DEEP_DUPLICATE_INTERNAL);
	Gem *first = Object::cast_to<Gem>(copy[0].get_validated_object());
	ASSERT_NE(first, nullptr);
	EXPECT_NE(first, holder.ptr());
	EXPECT_EQ(copy[1].get_validated_object(), first);

	// No session stayed behind: a later duplication makes fresh copies.
	const Ref<Resource> later_ref = holder->duplicate(true);
	Gem *later = gem_of(later_ref);
	ASSERT_NE(later, nullptr);
	EXPECT_NE(later->get_inner().ptr(), first->get_inner().ptr());

	// Mode NONE copies containers and shares resources; a plain deep copy too.
	const Array none = arr.duplicate_deep(DEEP_DUPLICATE_NONE);
	EXPECT_EQ(none[0].get_validated_object(), holder.ptr());
	const Array plain = arr.duplicate(true);
	EXPECT_EQ(plain[0].get_validated_object(), holder.ptr());

	// A resource at the top of a value is duplicated itself.
	const Variant top = Variant(holder.ptr()).duplicate();
	EXPECT_NE(top.get_validated_object(), holder.ptr());
}

TEST_F(ResourceTest, InternalPathsAreClearedThroughCycles) {
	Ref<Gem> root = make_gem();
	Ref<Gem> built_in = make_gem("res://level.tscn::Gem_1");
	Ref<Gem> local = make_gem("local://2");
	Ref<Gem> external = make_gem("res://external.res");
	Ref<Gem> behind_external = make_gem("res://external.res::Gem_2");
	root->set_inner(built_in);
	Array items;
	items.push_back(Variant(local.ptr()));
	items.push_back(Variant(external.ptr()));
	root->set_items(items);
	built_in->set_inner(root); // a cycle back to the start
	local->set_inner(built_in);
	external->set_inner(behind_external);

	root->clear_internal_resource_paths();
	EXPECT_EQ(built_in->get_path(), "");
	EXPECT_EQ(local->get_path(), "");
	EXPECT_EQ(external->get_path(), "res://external.res");
	// A resource with a file path of its own is not entered.
	EXPECT_EQ(behind_external->get_path(), "res://external.res::Gem_2");
	built_in->set_inner(Ref<Resource>());
	local->set_inner(Ref<Resource>());
}

// ---------------------------------------------------------------------------
// Changed signal inside loads

namespace {

// Makes a Gem and, while loading it, connects and emits its changed signal
// the way a resource's setters do during a load.
class ChangingLoader : public ResourceFormatLoader {
	VXCLASS(ChangingLoader, ResourceFormatLoader);

public:
	ChangeCounter *counter = nullptr;
	int connections_during_load = -1;

	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("chg"); }
	String get_resource_type(const String &p_path) const override { return "Gem"; }
	Ref<Resource> load(const String &, const String &, Error *r_error, bool, float *, CacheMode) override {
		Ref<Gem> gem;
		gem.instantiate();
		gem->connect_changed(callable_mp(counter, &ChangeCounter::on_changed));
		gem->emit_changed();
		List<SignalConnection> connections;
		gem->get_signal_connection_list("changed", &connections);
		connections_during_load = connections.size();
		if (r_error) {
			*r_error = OK;
		}
		return gem;
	}
};

} // namespace

TEST_F(ResourceTest, LoadsOnWorkerThreadsDeferTheChangedSignal) {
	ClassDB::register_class<ChangingLoader>();
	MessageQueue queue;
	ChangeCounter *counter = memnew(ChangeCounter);
	Ref<ChangingLoader> loader;
	loader.instantiate();
	loader->counter = counter;
	ResourceLoader::add_resource_format_loader(loader);

	Ref<Resource> loaded;
	std::thread worker([&]() { loaded = ResourceLoader::load("res://thing.chg", "", ResourceFormatLoader::CACHE_MODE_IGNORE); });
	worker.join();
	ASSERT_TRUE(loaded.is_valid());
	// On the loading thread the emission reached the recorded callable and
	// no real connection was made.
	EXPECT_EQ(counter->calls, 1);
	EXPECT_EQ(loader->connections_during_load, 0);

	// The main thread makes the connection when its queue runs.
	queue.flush();
	loaded->emit_changed();
	EXPECT_EQ(counter->calls, 2);

	loaded->disconnect_changed(callable_mp(counter, &ChangeCounter::on_changed));
	loaded.unref();
	ResourceLoader::remove_resource_format_loader(loader);
	memdelete(counter);
}
