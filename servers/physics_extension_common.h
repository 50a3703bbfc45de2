// Pieces shared by the 2D and 3D physics extension classes: the per-thread
// exclusion pointers of queries and motion tests, and the forwarders of the
// body-state extensions (an operation and its required overridable).
#pragma once

#include "core/object/vx_virtual_method.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"

// The number outputs the space queries hand to implementations by address.
VX_EXTENSION_PTR_NAME(real_t, "float")
VX_EXTENSION_PTR_NAME(int32_t, "int32_t")

// Appends the RIDs an overridable answered to the caller's list, which is
// not cleared first.
inline void physics_append_rids(const Array &p_array, List<RID> *r_list) {
	ERR_FAIL_NULL(r_list);
	for (int i = 0; i < p_array.size(); i++) {
		r_list->push_back(p_array[i]);
	}
}

// Points a thread's exclusion pointer at a set for one call and puts the
// previous value back afterwards, so nested calls keep the outer set.
template <typename T>
class PhysicsScopedExclusion {
	const T *&slot;
	const T *saved;

public:
	PhysicsScopedExclusion(const T *&r_slot, const T *p_set) :
			slot(r_slot), saved(r_slot) { slot = p_set; }
	~PhysicsScopedExclusion() { slot = saved; }
};

// Whether p_value is in the set a thread's exclusion pointer names; false
// without one.
template <typename TSet, typename TValue>
bool physics_excluded_by(const TSet *p_set, const TValue &p_value) {
	return p_set && !p_set->is_empty() && p_set->has(p_value);
}

// A body-state operation and its required overridable: a const getter
// without arguments, a getter taking a contact index, a setter taking one
// value, and one taking a value and a position.
#define PHYSICS_BODY_EXT_GET(m_type, m_name)    \
	VXVIRTUAL_REQUIRED_CONST(m_type, _##m_name) \
public:                                         \
	m_type m_name() const override {            \
		m_type ret{};                           \
		_vxvirtual__##m_name##_call(ret);       \
		return ret;                             \
	}
#define PHYSICS_BODY_EXT_CONTACT(m_type, m_name)         \
	VXVIRTUAL_REQUIRED_CONST(m_type, _##m_name, int)     \
public:                                                  \
	m_type m_name(int p_contact_idx) const override {    \
		m_type ret{};                                    \
		_vxvirtual__##m_name##_call(p_contact_idx, ret); \
		return ret;                                      \
	}
#define PHYSICS_BODY_EXT_SET(m_type, m_name)     \
	VXVIRTUAL_REQUIRED(void, _##m_name, m_type) \
public:                                          \
	void m_name(m_type p_value) override { _vxvirtual__##m_name##_call(p_value); }
#define PHYSICS_BODY_EXT_SET_AT(m_type, m_name)                 \
	VXVIRTUAL_REQUIRED(void, _##m_name, m_type, m_type)         \
public:                                                         \
	void m_name(m_type p_value, m_type p_position) override {   \
		_vxvirtual__##m_name##_call(p_value, p_position);       \
	}

// The registrations the two body-state extensions share, in their order:
// from the central force to the contact normal, and from the contact's local
// shape to the collider's velocity.
#define PHYSICS_BODY_EXT_BIND_FORCES                              \
	VXVIRTUAL_BIND(_apply_central_force, "force");                \
	VXVIRTUAL_BIND(_apply_force, "force", "position");            \
	VXVIRTUAL_BIND(_apply_torque, "torque");                      \
	VXVIRTUAL_BIND(_add_constant_central_force, "force");         \
	VXVIRTUAL_BIND(_add_constant_force, "force", "position");     \
	VXVIRTUAL_BIND(_add_constant_torque, "torque");               \
	VXVIRTUAL_BIND(_set_constant_force, "force");                 \
	VXVIRTUAL_BIND(_get_constant_force);                          \
	VXVIRTUAL_BIND(_set_constant_torque, "torque");               \
	VXVIRTUAL_BIND(_get_constant_torque);                         \
	VXVIRTUAL_BIND(_set_sleep_state, "enabled");                  \
	VXVIRTUAL_BIND(_is_sleeping);                                 \
	VXVIRTUAL_BIND(_set_collision_layer, "layer");                \
	VXVIRTUAL_BIND(_get_collision_layer);                         \
	VXVIRTUAL_BIND(_set_collision_mask, "mask");                  \
	VXVIRTUAL_BIND(_get_collision_mask);                          \
	VXVIRTUAL_BIND(_get_contact_count);                           \
	VXVIRTUAL_BIND(_get_contact_local_position, "contact_idx");   \
	VXVIRTUAL_BIND(_get_contact_local_normal, "contact_idx")
#define PHYSICS_BODY_EXT_BIND_CONTACTS                                          \
	VXVIRTUAL_BIND(_get_contact_local_shape, "contact_idx");                    \
	VXVIRTUAL_BIND(_get_contact_local_velocity_at_position, "contact_idx");     \
	VXVIRTUAL_BIND(_get_contact_collider, "contact_idx");                       \
	VXVIRTUAL_BIND(_get_contact_collider_position, "contact_idx");              \
	VXVIRTUAL_BIND(_get_contact_collider_id, "contact_idx");                    \
	VXVIRTUAL_BIND(_get_contact_collider_object, "contact_idx");                \
	VXVIRTUAL_BIND(_get_contact_collider_shape, "contact_idx");                 \
	VXVIRTUAL_BIND(_get_contact_collider_velocity_at_position, "contact_idx")
