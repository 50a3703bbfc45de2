#include "core/object/ref_counted.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && keep_alive) {
			cancel_free();
		}
	}

public:
	bool keep_alive = false;
};

class Unrelated : public RefCounted {
	VXCLASS(Unrelated, RefCounted);
};

bool alive(ObjectID p_id) {
	return ObjectDB::get_instance(p_id) != nullptr;
}

// Instance-binding reference callbacks that log and answer as configured.
struct BindingLog {
	std::vector<std::string> calls;
	bool answer = true;
};
bool binding_reference(void *p_token, void *p_binding, bool p_reference) {
	BindingLog *log = static_cast<BindingLog *>(p_token);
	log->calls.push_back(std::string(static_cast<const char *>(p_binding)) + (p_reference ? "+" : "-"));
	return log->answer;
}

InstanceBinding *make_bindings(BindingLog *p_first, BindingLog *p_second) {
	InstanceBinding *bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding) * 2));
	new (static_cast<void *>(&bindings[0])) InstanceBinding;
	new (static_cast<void *>(&bindings[1])) InstanceBinding;
	bindings[0].token = p_first;
	bindings[0].binding = const_cast<char *>("a");
	bindings[0].on_reference = &binding_reference;
	bindings[1].token = p_second;
	bindings[1].binding = const_cast<char *>("b");
	bindings[1].on_reference = &binding_reference;
	return bindings;
}

} // namespace

TEST(RefCounted, CountsFollowTheHandles) {
	Counted *raw = memnew(Counted);
	const ObjectID id = raw->get_instance_id();
	EXPECT_EQ(raw->get_reference_count(), 1);
	{
		Ref<Counted> first(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		{
			Ref<Counted> copy = first;
			EXPECT_EQ(raw->get_reference_count(), 2);
		}
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_TRUE(alive(id));
	}
	EXPECT_FALSE(alive(id));
}

TEST(RefCounted, InitRefOnAHeldObjectAddsOne) {
	Ref<Counted> handle;
	handle.instantiate();
	EXPECT_EQ(handle->get_reference_count(), 1);
	EXPECT_TRUE(handle->init_ref());
	EXPECT_EQ(handle->get_reference_count(), 2);
	EXPECT_FALSE(handle->unreference());
}

TEST(RefCounted, ReferenceRefusesACountOfZero) {
	Counted *raw = memnew(Counted);
	EXPECT_TRUE(raw->unreference());
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_FALSE(raw->reference());
	EXPECT_FALSE(raw->init_ref());
	EXPECT_EQ(raw->get_reference_count(), 0);
	// A handle refuses it too and stays empty.
	Ref<Counted> handle(raw);
	EXPECT_TRUE(handle.is_null());
	memdelete(raw);
}

TEST(RefCounted, InstantiateReplacesTheHeldObject) {
	Ref<Counted> handle;
	handle.instantiate();
	const ObjectID old_id = handle->get_instance_id();
	handle.instantiate();
	EXPECT_FALSE(alive(old_id));
	EXPECT_EQ(handle->get_reference_count(), 1);
}

TEST(RefCounted, AssigningTheHeldObjectChangesNothing) {
	Ref<Counted> handle;
	handle.instantiate();
	Counted *raw = handle.ptr();
	handle = raw;
	EXPECT_EQ(raw->get_reference_count(), 1);
	Ref<Counted> &same = handle;
	handle = same;
	EXPECT_EQ(raw->get_reference_count(), 1);
}

TEST(RefCounted, CastingAssignmentRefusesAnUnrelatedClass) {
	Ref<Unrelated> unrelated;
	unrelated.instantiate();
	Ref<Counted> handle;
	handle.instantiate();
	const ObjectID old_id = handle->get_instance_id();
	handle = unrelated;
	EXPECT_TRUE(handle.is_null());
	EXPECT_FALSE(alive(old_id));
	EXPECT_EQ(unrelated->get_reference_count(), 1);

	Ref<RefCounted> base = unrelated;
	EXPECT_EQ(base.ptr(), unrelated.ptr());
	EXPECT_EQ(unrelated->get_reference_count(), 2);
}

TEST(RefCounted, AssignmentFromAVariant) {
	Ref<Counted> handle;
	handle.instantiate();
	Counted *raw = handle.ptr();
	{
		// Its own object: no change.
		const Variant same(static_cast<const Object *>(raw));
		EXPECT_EQ(raw->get_reference_count(), 2);
		handle = same;
		EXPECT_EQ(handle.ptr(), raw);
		EXPECT_EQ(raw->get_reference_count(), 2);
	}
	EXPECT_EQ(raw->get_reference_count(), 1);

	Ref<Counted> other;
	other.instantiate();
	const Variant holder(static_cast<const Object *>(other.ptr()));
	Ref<Counted> from_variant(holder);
	EXPECT_EQ(from_variant.ptr(), other.ptr());
	EXPECT_EQ(other->get_reference_count(), 3);

	// Values that hold no live T empty the handle and release the old object.
	Ref<Unrelated> unrelated;
	unrelated.instantiate();
	Object *plain = memnew(Object);
	const Variant stale(static_cast<const Object *>(plain));
	memdelete(plain);
	const Variant cases[] = { Variant(int64_t(3)), stale, Variant(static_cast<const Object *>(unrelated.ptr())) };
	for (const Variant &value : cases) {
		Ref<Counted> target;
		target.instantiate();
		const ObjectID old_id = target->get_instance_id();
		target = value;
		EXPECT_TRUE(target.is_null());
		EXPECT_FALSE(alive(old_id));
	}
}

TEST(RefCounted, RefusedDeletionLeavesTheObjectAliveAndTheHandleEmpty) {
	Ref<Counted> handle;
	handle.instantiate();
	Counted *raw = handle.ptr();
	const ObjectID id = raw->get_instance_id();
	raw->keep_alive = true;
	handle.unref();
	EXPECT_TRUE(handle.is_null());
	EXPECT_TRUE(alive(id));
	raw->keep_alive = false;
	memdelete(raw);
	EXPECT_FALSE(alive(id));
}

TEST(RefCounted, BindingsHearOnlyTheBoundarySteps) {
	BindingLog first;
	BindingLog second;
	Counted *raw = memnew(Counted);
	ObjectTestAccess::set_bindings(raw, make_bindings(&first, &second), 2);

	Ref<Counted> handle(raw); // 1 -> 2 -> 1
	EXPECT_EQ(first.calls, (std::vector<std::string>{ "a+", "a-" }));
	Ref<Counted> copy = handle; // 1 -> 2
	Ref<Counted> copy2 = handle; // 2 -> 3: not told
	EXPECT_EQ(first.calls.size(), 3u);
	copy2.unref(); // 3 -> 2: not told
	copy.unref(); // 2 -> 1
	EXPECT_EQ(first.calls, (std::vector<std::string>{ "a+", "a-", "a+", "a-" }));
	EXPECT_EQ(second.calls, (std::vector<std::string>{ "b+", "b-", "b+", "b-" }));
}

TEST(RefCounted, ABindingRefusingAtZeroKeepsTheObjectButCallsEveryone) {
	BindingLog first;
	BindingLog second;
	first.answer = false;
	Counted *raw = memnew(Counted);
	const ObjectID id = raw->get_instance_id();
	ObjectTestAccess::set_bindings(raw, make_bindings(&first, &second), 2);
	{
		Ref<Counted> handle(raw);
		first.calls.clear();
		second.calls.clear();
	}
	EXPECT_EQ(first.calls, (std::vector<std::string>{ "a-" }));
	EXPECT_EQ(second.calls, (std::vector<std::string>{ "b-" }));
	EXPECT_TRUE(alive(id));
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_FALSE(raw->reference());
	memdelete(raw);
}

TEST(RefCounted, ExtensionHearsBoundaryStepsBeforeBindings) {
	static std::vector<std::string> log;
	log.clear();
	ObjectVXExtension ext;
	ext.reference = [](void *) { log.push_back("ext+"); };
	ext.unreference = [](void *) { log.push_back("ext-"); };
	Counted *raw = memnew(Counted);
	ObjectTestAccess::attach_extension(raw, &ext, nullptr);
	{
		Ref<Counted> handle(raw);
		Ref<Counted> copy = handle;
	}
	EXPECT_EQ(log, (std::vector<std::string>{ "ext+", "ext-", "ext+", "ext-", "ext-" }));
}

TEST(RefCounted, ScriptUnreferenceCannotDropAnotherOwnersReference) {
	Ref<Counted> first;
	first.instantiate();
	Ref<Counted> second = first;
	const ObjectID id = first->get_instance_id();
	// Nothing was added from the script side: refused, count unchanged.
	EXPECT_FALSE(first->_script_unreference());
	EXPECT_EQ(first->get_reference_count(), 2);
	first.unref();
	EXPECT_TRUE(alive(id));
	EXPECT_EQ(second->get_reference_count(), 1);

	// What the script added, it may drop again, once.
	EXPECT_TRUE(second->_script_reference());
	EXPECT_EQ(second->get_reference_count(), 2);
	EXPECT_FALSE(second->_script_unreference());
	EXPECT_FALSE(second->_script_unreference());
	EXPECT_EQ(second->get_reference_count(), 1);
}

TEST(RefCountedThreads, HandlesCopiedOnManyThreadsBalance) {
	Ref<Counted> handle;
	handle.instantiate();
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&handle]() {
			for (int i = 0; i < 5000; i++) {
				Ref<Counted> copy = handle;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(handle->get_reference_count(), 1);
}

TEST(RefCountedThreads, LastReleaseDeletesExactlyOnce) {
	for (int round = 0; round < 200; round++) {
		Counted *raw = memnew(Counted);
		const ObjectID id = raw->get_instance_id();
		Ref<Counted> a(raw);
		Ref<Counted> b = a;
		std::thread other([moved = std::move(b)]() mutable { moved.unref(); });
		a.unref();
		other.join();
		EXPECT_FALSE(alive(id));
	}
}
