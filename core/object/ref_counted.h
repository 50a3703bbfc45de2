// RefCounted: an object owned by handles instead of freed explicitly; Ref<T>:
// the owning handle.
//
// A new RefCounted has a count of 1 that nobody owns yet; the first handle
// takes it over with init_ref instead of adding one. Every further owner adds
// one with reference and drops it with unreference; the owner whose
// unreference answers true deletes the object through memdelete (so the
// pre-delete step may still keep it alive). Observers (script instance,
// extension, instance bindings) hear only the 1->2, 2->1 and 1->0 steps.
//
// Threads: both counters are atomic and an increment never revives a count
// of 0, so a racing reference cannot resurrect a dying object. One Ref must
// not be used from two threads at once; separate Refs may. The object is
// deleted on the thread that releases the last reference.
#pragma once

#include "core/object/object.h"

class RefCounted : public Object {
	VXCLASS(RefCounted, Object);

	SafeNumeric<uint32_t> refcount;
	SafeRefCount refcount_init;
	// References added through the script-facing reference(); only those may
	// be dropped through the script-facing unreference().
	std::atomic<uint32_t> script_references { 0 };

protected:
	static void _bind_methods();

public:
	// Takes the first reference of a new object without adding to its count;
	// on an object already held it is reference(). False when the count is 0.
	bool init_ref();
	// False, and no change, when the count is 0.
	bool reference();
	// True when the caller must delete the object.
	bool unreference();
	int get_reference_count() const { return int(refcount.get()); }
	// False while no Ref has taken the object's first reference yet.
	bool is_referenced() const { return refcount_init.get() != 1; }

	// The script-facing forms: a script can only drop what it added itself,
	// so an extra unreference cannot free an object that handles still hold.
	bool _script_reference();
	bool _script_unreference();

	RefCounted();
	~RefCounted() {}
};

VX_ANCESTOR_BIT(RefCounted, ANCESTOR_REF_COUNTED)

template <typename T>
class Ref {
	T *reference = nullptr;

	_FORCE_INLINE_ void ref(const Ref &p_from) {
		ref_pointer<false>(p_from.reference);
	}

	template <bool Init>
	_FORCE_INLINE_ void ref_pointer(T *p_refcounted) {
		if (p_refcounted == reference) {
			return;
		}
		// The new object is referenced before the old one is released, so an
		// object only the old reference kept alive survives the assignment.
		T *old = reference;
		reference = p_refcounted;
		if (reference) {
			const bool taken = Init ? reference->init_ref() : reference->reference();
			if (!taken) {
				reference = nullptr;
			}
		}
		_release(old);
	}

	static void _release(T *p_object) {
		if (p_object && p_object->unreference()) {
			memdelete(static_cast<RefCounted *>(p_object));
		}
	}

public:
	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	_FORCE_INLINE_ bool operator==(const Ref &p_r) const { return reference == p_r.reference; }
	_FORCE_INLINE_ bool operator!=(const Ref &p_r) const { return reference != p_r.reference; }

	_FORCE_INLINE_ T *operator*() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T *ptr() const { return reference; }

	void operator=(const Ref &p_from) { ref(p_from); }
	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		T *old = reference;
		reference = p_from.reference;
		p_from.reference = nullptr;
		_release(old);
	}
	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		ref_pointer<false>(Object::cast_to<T>(p_from.ptr()));
	}
	void operator=(T *p_from) { ref_pointer<true>(p_from); }
	// Takes the Variant's object if it is a live T; anything else empties
	// the handle.
	void operator=(const Variant &p_variant) {
		Object *object = p_variant.get_validated_object();
		if (object == reference) {
			return;
		}
		ref_pointer<false>(Object::cast_to<T>(object));
	}

	template <typename... VarArgs>
	void instantiate(VarArgs... p_params) {
		ref(Ref(memnew(T(p_params...))));
	}

	void unref() {
		T *old = reference;
		reference = nullptr;
		_release(old);
	}

	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	Ref(const Ref &p_from) { ref(p_from); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) {
		ref_pointer<false>(Object::cast_to<T>(p_from.ptr()));
	}
	Ref(T *p_reference) { ref_pointer<true>(p_reference); }
	Ref(const Variant &p_variant) { *this = p_variant; }
	Ref() = default;
	~Ref() { unref(); }
};
