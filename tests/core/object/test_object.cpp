#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// Test-only views of internals.
class ObjectDBTestAccess {
public:
	static uint32_t slot_max() { return ObjectDB::slot_max.load(); }
	static void set_last_validator(uint64_t p_value) { ObjectDB::last_validator = p_value; }
};

namespace {

// Records every notification each level sees, in order.
std::vector<std::string> notification_log;

class NotifyBase : public Object {
	VXCLASS(NotifyBase, Object);

protected:
	void _notification(int p_what) {
		notification_log.push_back("Base:" + std::to_string(p_what));
	}
};

// Declares no hook of its own: the walk must skip it.
class NotifyMiddle : public NotifyBase {
	VXCLASS(NotifyMiddle, NotifyBase);
};

class NotifyLeaf : public NotifyMiddle {
	VXCLASS(NotifyLeaf, NotifyMiddle);

protected:
	void _notification(int p_what) {
		notification_log.push_back("Leaf:" + std::to_string(p_what));
		if (p_what == NOTIFICATION_PREDELETE && refuse_deletion) {
			cancel_free();
		}
	}

public:
	bool refuse_deletion = false;
};

// Extension callbacks that log beside the class chain.
void ext_notify(void *p_instance, int32_t p_what, bool p_reversed) {
	notification_log.push_back(std::string("Ext:") + std::to_string(p_what) + (p_reversed ? "r" : "f"));
	(void)p_instance;
}
int ext_freed = 0;
void ext_free(void *p_userdata, void *p_instance) {
	(void)p_userdata;
	(void)p_instance;
	ext_freed++;
}


// Runs p_body in a fresh process (a death-test child), so that it sees an
// object database no other test has touched. The child exits 0 on success.
void run_in_fresh_process(void (*p_body)()) {
	EXPECT_EXIT({ p_body(); std::_Exit(::testing::Test::HasFailure() ? 1 : 0); }, ::testing::ExitedWithCode(0), "");
}
#define IN_FRESH_PROCESS(...) run_in_fresh_process([]() __VA_ARGS__)

// A class with the name the leak listing looks for (in a namespace of its
// own: the engine names its node class elsewhere).
namespace leak {
class Node : public Object {
	VXCLASS(Node, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path); }

public:
	String get_path() const { return "/root/leaked"; }
};
} // namespace leak

} // namespace

TEST(Object, CreationRegistersAndDeletionUnregisters) {
	Object *obj = memnew(Object);
	const ObjectID id = obj->get_instance_id();
	EXPECT_TRUE(id.is_valid());
	EXPECT_FALSE(id.is_ref_counted());
	EXPECT_FALSE(obj->is_ref_counted());
	EXPECT_EQ(ObjectDB::get_instance(id), obj);
	EXPECT_EQ(obj->get_class(), "Object");
	EXPECT_TRUE(obj->has_signal_mutex());
	memdelete(obj);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, RefCountedIdCarriesTheFlag) {
	RefCounted *rc = memnew(RefCounted);
	EXPECT_TRUE(rc->get_instance_id().is_ref_counted());
	EXPECT_TRUE(rc->is_ref_counted());
	EXPECT_TRUE(rc->has_ancestry(ANCESTOR_REF_COUNTED));
	memdelete(rc);
}

TEST(Object, NotificationOrderThroughChainAndExtension) {
	NotifyLeaf *obj = memnew(NotifyLeaf);
	ObjectVXExtension ext;
	ext.notify = &ext_notify;
	ext.free_instance = &ext_free;
	ObjectTestAccess::attach_extension(obj, &ext, nullptr);

	notification_log.clear();
	obj->notification(42);
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "Base:42", "Leaf:42", "Ext:42f" }));

	notification_log.clear();
	obj->notification(42, true);
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "Ext:42r", "Leaf:42", "Base:42" }));

	notification_log.clear();
	ext_freed = 0;
	memdelete(obj);
	// Pre-delete then its release, both reversed; the extension instance is
	// freed once, after the release notification.
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "Ext:1r", "Leaf:1", "Base:1", "Ext:3r", "Leaf:3", "Base:3" }));
	EXPECT_EQ(ext_freed, 1);
}

TEST(Object, PostinitializeNotificationReachesEveryLevel) {
	notification_log.clear();
	NotifyLeaf *obj = memnew(NotifyLeaf);
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "Base:0", "Leaf:0" }));
	memdelete(obj);
}

TEST(Object, CancelledDeletionKeepsObjectAlive) {
	NotifyLeaf *obj = memnew(NotifyLeaf);
	const ObjectID id = obj->get_instance_id();
	obj->refuse_deletion = true;
	notification_log.clear();
	memdelete(obj);
	EXPECT_EQ(ObjectDB::get_instance(id), obj);
	// Only the pre-delete went out: no release notification.
	EXPECT_EQ(notification_log, (std::vector<std::string>{ "Leaf:1", "Base:1" }));
	EXPECT_EQ(obj->get_class(), "NotifyLeaf");

	obj->refuse_deletion = false;
	notification_log.clear();
	memdelete(obj);
	EXPECT_EQ(notification_log.front(), "Leaf:1");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(Object, CreatorWithoutPostinitializeSendsNothing) {
	ClassDB::register_class<NotifyLeaf>();
	notification_log.clear();
	Object *obj = ClassDB::creator<NotifyLeaf>(false);
	EXPECT_TRUE(notification_log.empty());
	EXPECT_FALSE(obj->has_signal_mutex());
	EXPECT_EQ(obj->get_class(), "NotifyLeaf");
	memdelete(obj);
}

TEST(Object, ReleaseInstanceIdUnlistsTheObject) {
	Object *obj = memnew(Object);
	const ObjectID id = obj->get_instance_id();
	obj->release_instance_id();
	EXPECT_TRUE(obj->get_instance_id().is_null());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ErrorCapture errors;
	memdelete(obj);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST(Object, CastsByAncestryBitAndByMarker) {
	RefCounted *rc = memnew(RefCounted);
	NotifyLeaf *leaf = memnew(NotifyLeaf);
	Object *as_object = leaf;

	EXPECT_EQ(Object::cast_to<RefCounted>(static_cast<Object *>(rc)), rc);
	EXPECT_EQ(Object::cast_to<RefCounted>(as_object), nullptr);
	EXPECT_EQ(Object::cast_to<NotifyBase>(as_object), leaf);
	EXPECT_EQ(Object::cast_to<NotifyMiddle>(as_object), leaf);
	EXPECT_EQ(Object::cast_to<NotifyLeaf>(static_cast<Object *>(rc)), nullptr);
	EXPECT_EQ(Object::cast_to<NotifyLeaf>(static_cast<Object *>(nullptr)), nullptr);

	EXPECT_TRUE(leaf->is_class("NotifyMiddle"));
	EXPECT_TRUE(leaf->is_class("Object"));
	EXPECT_FALSE(leaf->is_class("RefCounted"));

	memdelete(rc);
	memdelete(leaf);
}

// ---------------------------------------------------------------------------
// Object database

TEST(ObjectDB, FirstObjectGetsSlotZeroValidatorOne) {
	IN_FRESH_PROCESS({
		Object *obj = memnew(Object);
		EXPECT_EQ(uint64_t(obj->get_instance_id()), uint64_t(1) << 24);
		RefCounted *rc = memnew(RefCounted);
		EXPECT_EQ(uint64_t(rc->get_instance_id()), (uint64_t(1) << 63) | (uint64_t(2) << 24) | 1);
		memdelete(rc);
		memdelete(obj);
	});
}

TEST(ObjectDB, TableDoublesAsItFills) {
	IN_FRESH_PROCESS({
		std::vector<Object *> objects;
		const uint32_t expected[] = { 1, 2, 4, 4, 8 };
		for (uint32_t expect : expected) {
			objects.push_back(memnew(Object));
			EXPECT_EQ(ObjectDBTestAccess::slot_max(), expect);
		}
		for (Object *obj : objects) {
			memdelete(obj);
		}
	});
}

TEST(ObjectDB, FreedSlotsAreReusedLastFreedFirst) {
	IN_FRESH_PROCESS({
		Object *a = memnew(Object);
		Object *b = memnew(Object);
		Object *c = memnew(Object);
		const ObjectID a_id = a->get_instance_id();
		memdelete(a);
		Object *d = memnew(Object);
		EXPECT_EQ(d->get_instance_id().get_slot(), 0u);
		EXPECT_NE(d->get_instance_id(), a_id);
		EXPECT_EQ(ObjectDB::get_instance(a_id), nullptr);

		memdelete(b);
		memdelete(c);
		Object *e = memnew(Object);
		Object *f = memnew(Object);
		EXPECT_EQ(e->get_instance_id().get_slot(), 2u);
		EXPECT_EQ(f->get_instance_id().get_slot(), 1u);
		memdelete(d);
		memdelete(e);
		memdelete(f);
	});
}

TEST(ObjectDB, ValidatorWrapsToOneNeverZero) {
	IN_FRESH_PROCESS({
		ObjectDBTestAccess::set_last_validator(ObjectID::VALIDATOR_MASK - 1);
		Object *a = memnew(Object);
		EXPECT_EQ(a->get_instance_id().get_validator(), ObjectID::VALIDATOR_MASK);
		Object *b = memnew(Object);
		EXPECT_EQ(b->get_instance_id().get_validator(), 1u);
		memdelete(a);
		memdelete(b);
	});
}

TEST(ObjectDB, LookupsOfNullStaleAndOutOfRangeIds) {
	Object *obj = memnew(Object);
	{
		ErrorCapture errors;
		EXPECT_EQ(ObjectDB::get_instance(ObjectID()), nullptr);
		EXPECT_EQ(errors.count_reports(), 0);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(ObjectID::SLOT_MASK))), nullptr);
		EXPECT_TRUE(errors.contains("Condition \"slot >= slot_max\" is true. Returning: nullptr"));
	}
	// A forged id naming a live slot with another validator resolves to null.
	const ObjectID id = obj->get_instance_id();
	EXPECT_EQ(ObjectDB::get_instance(ObjectID::make(id.get_slot(), id.get_validator() + 1, false)), nullptr);
	memdelete(obj);
}

TEST(ObjectDB, VisitSeesEveryLiveObject) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	std::vector<Object *> seen;
	ObjectDB::visit_objects([](Object *p_obj, void *p_ud) { static_cast<std::vector<Object *> *>(p_ud)->push_back(p_obj); }, &seen);
	EXPECT_EQ(seen.size(), ObjectDB::object_count());
	EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
	EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
	memdelete(a);
	memdelete(b);
}

TEST(ObjectDB, CleanupReportsLeaks) {
	// No leaks: silent.
	IN_FRESH_PROCESS({
		ErrorCapture errors;
		ObjectDB::cleanup();
		EXPECT_EQ(errors.count_reports(), 0);
	});
	// Leaks, not verbose: the warning alone.
	IN_FRESH_PROCESS({
		memnew(Object);
		ErrorCapture errors;
		ObjectDB::cleanup();
		EXPECT_TRUE(errors.contains("ObjectDB instances leaked at exit (run with --verbose for details)."));
		EXPECT_FALSE(errors.contains("Leaked instance"));
	});
	// Verbose: one line per object, then the hint. Nodes show their path,
	// reference-counted objects their count (even resources).
	IN_FRESH_PROCESS({
		ClassDB::register_class<leak::Node>();
		ClassDB::register_class<Resource>();
		leak::Node *node = memnew(leak::Node);
		Resource *res = memnew(Resource);
		TestOS *os = static_cast<TestOS *>(OS::get_singleton());
		os->set_verbose_stdout(true);
		const std::string node_line = "Leaked instance: Node:" + std::to_string(uint64_t(node->get_instance_id())) + " - Node path: /root/leaked";
		const std::string res_line = "Leaked instance: Resource:" + std::to_string(uint64_t(res->get_instance_id())) + " - Reference count: 1";
		os->clear();
		ObjectDB::cleanup();
		const std::vector<std::string> out = os->take_out();
		ASSERT_EQ(out.size(), 3u);
		EXPECT_EQ(out[0], node_line);
		EXPECT_EQ(out[1], res_line);
	});
	IN_FRESH_PROCESS({
		TestOS *os = static_cast<TestOS *>(OS::get_singleton());
		os->set_verbose_stdout(true);
		Object *obj = memnew(Object);
		RefCounted *rc = memnew(RefCounted);
		const std::string obj_line = "Leaked instance: Object:" + std::to_string(uint64_t(obj->get_instance_id()));
		const std::string rc_line = "Leaked instance: RefCounted:" + std::to_string(uint64_t(rc->get_instance_id())) + " - Reference count: 1";
		os->clear();
		ObjectDB::cleanup();
		const std::vector<std::string> out = os->take_out();
		ASSERT_EQ(out.size(), 3u);
		EXPECT_EQ(out[0], obj_line);
		EXPECT_EQ(out[1], rc_line);
		EXPECT_EQ(out[2].rfind("Hint: Leaked instances typically happen", 0), 0u);
	});
}

TEST(ObjectDBThreads, ConcurrentCreationLookupAndDeletion) {
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 2000;
	std::atomic<int> failures { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&failures]() {
			for (int i = 0; i < ROUNDS; i++) {
				Object *obj = memnew(Object);
				const ObjectID id = obj->get_instance_id();
				if (ObjectDB::get_instance(id) != obj) {
					failures++;
				}
				memdelete(obj);
				if (ObjectDB::get_instance(id) != nullptr) {
					failures++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
}

class RaceClass : public Object {
	VXCLASS(RaceClass, Object);
};

TEST(ObjectDBThreads, FirstCreationsOfAClassRegisterItOnce) {
	ErrorCapture errors;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([]() { memdelete(memnew(RaceClass)); });
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_FALSE(errors.contains("already exists"));
	EXPECT_TRUE(ClassDB::class_exists("RaceClass"));
}

// ---------------------------------------------------------------------------
// Instance bindings

namespace {

struct BindingOwner {
	int created = 0;
	std::vector<std::string> freed;
	bool give_null = false;
	std::string name;

	InstanceBindingCallbacks callbacks() const {
		InstanceBindingCallbacks cb;
		cb.on_create = [](void *p_token, void *) -> void * {
			BindingOwner *owner = static_cast<BindingOwner *>(p_token);
			owner->created++;
			return owner->give_null ? nullptr : static_cast<void *>(owner);
		};
		cb.on_free = [](void *p_token, void *, void *) {
			BindingOwner *owner = static_cast<BindingOwner *>(p_token);
			owner->freed.push_back(owner->name);
		};
		return cb;
	}
};

} // namespace

TEST(InstanceBinding, CreatedOnceFoundAfterwards) {
	Object *obj = memnew(Object);
	BindingOwner owner;
	const InstanceBindingCallbacks cb = owner.callbacks();
	EXPECT_EQ(obj->get_instance_binding(&owner, nullptr), nullptr);
	EXPECT_FALSE(obj->has_instance_binding(&owner));
	EXPECT_EQ(obj->get_instance_binding(&owner, &cb), &owner);
	EXPECT_EQ(obj->get_instance_binding(&owner, &cb), &owner);
	EXPECT_EQ(owner.created, 1);
	EXPECT_TRUE(obj->has_instance_binding(&owner));
	memdelete(obj);
	EXPECT_EQ(owner.freed.size(), 1u);
}

TEST(InstanceBinding, FreeingMovesLaterEntriesDown) {
	Object *obj = memnew(Object);
	BindingOwner a, b, c;
	a.name = "a";
	b.name = "b";
	c.name = "c";
	const InstanceBindingCallbacks ca = a.callbacks(), cb = b.callbacks(), cc = c.callbacks();
	obj->get_instance_binding(&a, &ca);
	obj->get_instance_binding(&b, &cb);
	obj->get_instance_binding(&c, &cc);
	obj->free_instance_binding(&a);
	EXPECT_EQ(a.freed, (std::vector<std::string>{ "a" }));
	EXPECT_FALSE(obj->has_instance_binding(&a));
	EXPECT_EQ(obj->get_instance_binding(&c, nullptr), &c);
	obj->free_instance_binding(&a);
	EXPECT_EQ(a.freed.size(), 1u);
	memdelete(obj);
	EXPECT_EQ(b.freed.size(), 1u);
	EXPECT_EQ(c.freed.size(), 1u);
}

TEST(InstanceBinding, ANullCreationIsRetriedInPlace) {
	Object *obj = memnew(Object);
	BindingOwner owner;
	owner.give_null = true;
	const InstanceBindingCallbacks cb = owner.callbacks();
	EXPECT_EQ(obj->get_instance_binding(&owner, &cb), nullptr);
	owner.give_null = false;
	// The retry fills the existing entry; the binding is then found.
	EXPECT_EQ(obj->get_instance_binding(&owner, &cb), &owner);
	EXPECT_EQ(obj->get_instance_binding(&owner, nullptr), &owner);
	EXPECT_EQ(owner.created, 2);
	memdelete(obj);
	EXPECT_EQ(owner.freed.size(), 1u);
}

TEST(InstanceBinding, SetRefusesASecondFirstBinding) {
	Object *obj = memnew(Object);
	int first = 0, second = 0;
	obj->set_instance_binding(&first, &first, nullptr);
	ErrorCapture errors;
	obj->set_instance_binding(&second, &second, nullptr);
	EXPECT_TRUE(errors.contains("Condition \"_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr\" is true."));
	EXPECT_EQ(obj->get_instance_binding(&first, nullptr), &first);
	memdelete(obj);
}

TEST(InstanceBinding, ClassNameForLibrary) {
	ClassDB::register_class<NotifyBase>();
	NotifyMiddle::initialize_class();
	NotifyMiddle *obj = memnew(NotifyMiddle);
	// An unexposed class answers its nearest exposed ancestor.
	EXPECT_EQ(obj->get_class_name_for_library(nullptr), StringName("NotifyBase"));

	int library_a = 0, library_b = 0;
	ObjectVXExtension ext;
	ext.library = &library_a;
	ext.class_name = "ExtNotify";
	ObjectTestAccess::attach_extension(obj, &ext, nullptr);
	EXPECT_EQ(obj->get_class_name_for_library(&library_a), StringName("ExtNotify"));
	EXPECT_EQ(obj->get_class_name_for_library(&library_b), StringName("NotifyBase"));
	ObjectTestAccess::attach_extension(obj, nullptr, nullptr);
	memdelete(obj);
}
