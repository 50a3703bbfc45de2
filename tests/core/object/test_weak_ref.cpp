#include "core/object/weak_ref.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class Plain : public Object {
	VXCLASS(Plain, Object);
};

class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

// Asks a weak reference to itself while it is being freed.
class SelfWatcher : public RefCounted {
	VXCLASS(SelfWatcher, RefCounted);

public:
	static inline Ref<WeakRef> watcher;
	static inline Variant seen;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PREDELETE && watcher.is_valid()) {
			seen = watcher->get_ref();
		}
	}
};

TEST(WeakRef, CreatedByClassDatabaseIsEmpty) {
	ClassDB::register_class<WeakRef>();
	Object *obj = ClassDB::instantiate("WeakRef");
	ASSERT_NE(obj, nullptr);
	const Ref<WeakRef> weak(Object::cast_to<WeakRef>(obj));
	ASSERT_TRUE(weak.is_valid());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	EXPECT_EQ(weak->call("get_ref").get_type(), Variant::NIL);
	EXPECT_TRUE(ClassDB::is_parent_class("WeakRef", "RefCounted"));
}

TEST(WeakRef, PlainObjectUntilFreedEvenWhenItsSlotIsReused) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Plain *obj = memnew(Plain);
	weak->assign_object(obj);
	EXPECT_EQ(weak->get_ref().get_validated_object(), obj);

	const uint64_t slot = uint64_t(obj->get_instance_id()) & ObjectID::SLOT_MASK;
	memdelete(obj);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	Plain *next = memnew(Plain);
	EXPECT_EQ(uint64_t(next->get_instance_id()) & ObjectID::SLOT_MASK, slot);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
	memdelete(next);

	weak->assign_object(nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ReferenceCountedObject) {
	Ref<WeakRef> weak;
	weak.instantiate();
	Ref<Counted> counted;
	counted.instantiate();
	weak->assign_reference(counted);
	EXPECT_EQ(counted->get_reference_count(), 1);
	{
		const Variant held = weak->get_ref();
		EXPECT_EQ(held.get_validated_object(), counted.ptr());
		EXPECT_EQ(counted->get_reference_count(), 2);
	}
	// Asking leaves the count as it was.
	EXPECT_EQ(counted->get_reference_count(), 1);

	const ObjectID id = counted->get_instance_id();
	counted.unref();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	weak->assign_reference(Ref<RefCounted>());
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);
}

TEST(WeakRef, ObjectBeingFreedGivesNullObject) {
	SelfWatcher::watcher.instantiate();
	SelfWatcher::seen = Variant();
	{
		Ref<SelfWatcher> dying;
		dying.instantiate();
		SelfWatcher::watcher->assign_reference(dying);
	}
	EXPECT_EQ(SelfWatcher::seen.get_type(), Variant::OBJECT);
	EXPECT_EQ(SelfWatcher::seen.get_validated_object(), nullptr);
	SelfWatcher::seen = Variant();
	SelfWatcher::watcher.unref();
}

TEST(WeakRef, NewRefCountedCountsOne) {
	Counted *counted = memnew(Counted);
	EXPECT_EQ(counted->get_reference_count(), 1);
	const Ref<Counted> owner(counted);
	EXPECT_EQ(counted->get_reference_count(), 1);
}

} // namespace
