// VXExtensionMethodBind: a method an extension library declares, called
// through the library's callbacks. Built from the library's method record,
// whose contents it copies; the record itself is not kept.
//
// The general call checks the argument count and fills missing trailing
// arguments from the defaults before the library sees them; the validated
// and pointer calls hand the library payload pointers and are refused for
// vararg methods.
#pragma once

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/object/script_instance_extension.h"

// A property, argument or return-value description as a library writes it.
typedef ExtensionPropertyInfo VXExtensionPropertyDesc;


typedef void (*VXExtensionClassMethodCall)(void *p_method_data, void *p_instance, const Variant *const *p_args, int64_t p_argument_count, Variant *r_return, VXExtensionCallErrorRecord *r_error);
typedef void (*VXExtensionClassMethodPtrCall)(void *p_method_data, void *p_instance, const void *const *p_args, void *r_ret);

struct VXExtensionMethodDesc {
	const StringName *name;
	void *method_data;
	VXExtensionClassMethodCall call_fn;
	VXExtensionClassMethodPtrCall ptrcall_fn;
	uint32_t flags;
	uint8_t has_return;
	const VXExtensionPropertyDesc *return_info;
	int32_t return_metadata;
	uint32_t argument_count;
	const VXExtensionPropertyDesc *argument_infos;
	const int32_t *argument_metadata;
	uint32_t default_count;
	const Variant *const *default_values;
};

class VXExtensionMethodBind : public MethodBind {
	VXExtensionClassMethodCall call_fn = nullptr;
	VXExtensionClassMethodPtrCall ptrcall_fn = nullptr;
	void *method_data = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_info;
	int32_t return_metadata = 0;
	Vector<PropertyInfo> argument_infos;
	Vector<int32_t> argument_metadata;

	void *_instance_of(Object *p_object) const;

public:
	Variant::Type _compute_argument_type(int p_argument) const override;
	PropertyInfo _compute_argument_info(int p_argument) const override;
	int32_t get_argument_metadata(int p_argument) const override;

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	bool is_vararg() const override { return vararg; }

	// The address of a value's payload as pointer calls pass it: null for
	// NIL, the address of the object pointer for objects, the element array
	// for packed arrays, the stored value for every other type.
	static void *payload_pointer(Variant *p_value);

	explicit VXExtensionMethodBind(const VXExtensionMethodDesc *p_desc);
};
