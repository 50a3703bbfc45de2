// Script-overridable virtual methods: the per-declaration glue through which
// engine code runs a method that the object's script or its extension class
// may implement, and the method descriptions those declarations give the
// class database.
//
// Declaring, inside a class (each macro leaves the access at protected):
//   VXVIRTUAL(R, _name, Args...)              optional, non-const
//   VXVIRTUAL_CONST(R, _name, Args...)        optional, const
//   VXVIRTUAL_REQUIRED(R, _name, Args...)     required, non-const
//   VXVIRTUAL_REQUIRED_CONST(R, _name, Args...)
//   VXVIRTUAL_COMPAT(alias, R, _name, Args...) / VXVIRTUAL_COMPAT_CONST: an
//     older signature of _name kept for extension libraries built against
//     it; always optional, extension only.
// R is void for a method without result. Each gives the class
//   bool _vxvirtual_<name>_call(args..., R &r_ret) [const]  (no r_ret for void)
//   bool _vxvirtual_<name>_overridden() const
//   static MethodInfo _vxvirtual_<name>_get_method_info()
// and the class's _bind_methods registers it with VXVIRTUAL_BIND(_name,
// "arg", ...) or VXVIRTUAL_BIND_COMPAT(alias).
//
// A call asks the script instance first (Variant arguments through callp;
// any call error falls through silently), then the extension class (native
// encodings through untyped pointers), and reports a missing required
// method once per declaration per process. _call answers true when an
// override ran; r_ret is untouched otherwise.
//
// State: one cache word per object and declaration, unset until the first
// call or query on an object with an extension class, then the extension's
// answer or Object::VIRTUAL_NOT_FOUND for the object's lifetime. The word is
// atomic: threads racing on a first call each store the same answer.
// Method names are interned once, on first use.
//
// Costs: the script path makes one Variant per argument and one callp even
// when the script lacks the method; the extension path makes no Variant for
// native types; the description and hash are built once per object.
#pragma once

#include "core/object/bind_traits.h"
#include "core/object/script_instance.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

// The qualified name of an enumeration, for its type descriptions; declare it
// after the enumeration with VX_ENUM_TYPE_NAME(Class::Enum).
template <typename T>
struct VXEnumTypeName {
	static constexpr const char *qualified = nullptr;
};
#define VX_ENUM_TYPE_NAME(m_enum)                         \
	template <>                                           \
	struct VXEnumTypeName<m_enum> {                       \
		static constexpr const char *qualified = #m_enum; \
	};

// A native address handed across a virtual-method call: the pointer itself
// on the extension path, an INT of the address on the script path. Only a
// native override can hand an address back; a script's integer is no address
// and arrives as null (reported when it is not 0). Described as an INT with
// the pointer hint and the pointee's name; name other pointees with
// VX_EXTENSION_PTR_NAME.
template <typename T>
struct VXExtensionPtrName {
	static constexpr const char *name = "void";
};
#define VX_EXTENSION_PTR_NAME(m_type, m_name)            \
	template <>                                          \
	struct VXExtensionPtrName<m_type> {                  \
		static constexpr const char *name = m_name;      \
	};

template <typename T>
struct VXExtensionMutablePtr {
	T *data = nullptr;
	VXExtensionMutablePtr() = default;
	VXExtensionMutablePtr(T *p_data) :
			data(p_data) {}
	operator T *() const { return data; }
};
template <typename T>
struct VXExtensionConstPtr {
	const T *data = nullptr;
	VXExtensionConstPtr() = default;
	VXExtensionConstPtr(const T *p_data) :
			data(p_data) {}
	operator const T *() const { return data; }
};
static_assert(sizeof(VXExtensionMutablePtr<void>) == sizeof(void *));

// An Array whose elements are all T, as method descriptions name it: ARRAY
// with the array-type hint and T's name.
template <typename T>
class VXTypedArray : public Array {
public:
	VXTypedArray() = default;
	VXTypedArray(const Array &p_array) :
			Array(p_array) {}
};

namespace vx_virtual {
// Reports a script's non-zero integer offered as an address.
void refuse_script_address(const Variant &p_value);
} // namespace vx_virtual

namespace vx_virtual {
template <typename P, typename Pointee, bool Const>
struct ExtensionPtrTraits {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		const String name = VXExtensionPtrName<Pointee>::name;
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, Const ? "const " + name : name);
	}
	static P from_variant(const Variant &p_v, int, Callable::CallError &) {
		refuse_script_address(p_v);
		return P();
	}
	static Variant to_variant(const P &p_v) { return Variant(int64_t(reinterpret_cast<uintptr_t>(p_v.data))); }
	static P from_ptr(const void *p_ptr) { return *static_cast<const P *>(p_ptr); }
	static void to_ptr(const P &p_v, void *p_ptr) { *static_cast<P *>(p_ptr) = p_v; }
};
} // namespace vx_virtual

template <typename T>
struct BindTraits<VXExtensionMutablePtr<T>> : vx_virtual::ExtensionPtrTraits<VXExtensionMutablePtr<T>, T, false> {};
template <typename T>
struct BindTraits<VXExtensionConstPtr<T>> : vx_virtual::ExtensionPtrTraits<VXExtensionConstPtr<T>, T, true> {};

template <typename T>
struct BindTraits<VXTypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static constexpr int32_t METADATA = ARG_META_NONE;
	static PropertyInfo get_class_info() {
		if constexpr (std::is_base_of_v<Object, T>) {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, String(T::get_class_static()));
		} else {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, Variant::get_type_name(BindTraits<T>::VARIANT_TYPE));
		}
	}
	// Anything but an array or a packed array gives an empty array.
	static VXTypedArray<T> from_variant(const Variant &p_v, int, Callable::CallError &) { return VXTypedArray<T>(Array(p_v)); }
	static Variant to_variant(const VXTypedArray<T> &p_v) { return Variant(static_cast<const Array &>(p_v)); }
	static VXTypedArray<T> from_ptr(const void *p_ptr) { return VXTypedArray<T>(*static_cast<const Array *>(p_ptr)); }
	static void to_ptr(const VXTypedArray<T> &p_v, void *p_ptr) { *static_cast<Array *>(p_ptr) = p_v; }
};

namespace vx_virtual {

String dotted_enum_name(const char *p_qualified);

// How one native type is described to the class database.
template <typename T>
struct TypeInfo {
	using Traits = BindTraitsOf<T>;
	static constexpr int32_t METADATA = Traits::METADATA;
	static PropertyInfo describe() {
		PropertyInfo info = Traits::get_class_info();
		using Named = std::conditional_t<is_bit_field_v<T>, typename BitFieldEnum<T>::type, T>;
		if constexpr (std::is_enum_v<Named>) {
			if (VXEnumTypeName<Named>::qualified) {
				info.class_name = dotted_enum_name(VXEnumTypeName<Named>::qualified);
			}
		}
		return info;
	}
};

// The description of one argument type list; one instance per distinct list,
// shared by every declaration that has it.
template <typename... P>
void build_argument_list(MethodInfo &r_info) {
	r_info.arguments.resize(int64_t(sizeof...(P)));
	r_info.argument_metadata.resize(int64_t(sizeof...(P)));
	PropertyInfo *args = r_info.arguments.ptrw();
	int32_t *meta = r_info.argument_metadata.ptrw();
	size_t i = 0;
	((args[i] = TypeInfo<P>::describe(), meta[i] = TypeInfo<P>::METADATA, i++), ...);
}

// The pointer-call encoding of a native value on the extension path.
template <typename T, typename = void>
struct PtrEncoding {
	using type = T;
	static const T &encode(const T &p_v) { return p_v; }
	static T decode(const type &p_s) { return p_s; }
};
template <>
struct PtrEncoding<bool> {
	using type = uint8_t;
	static type encode(bool p_v) { return p_v ? 1 : 0; }
	static bool decode(type p_s) { return p_s != 0; }
};
template <typename T>
struct PtrEncoding<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	using type = int64_t;
	static type encode(T p_v) { return int64_t(p_v); }
	// Integers narrower than 64 bits take the low bits.
	static T decode(type p_s) { return T(p_s); }
};
template <typename T>
struct PtrEncoding<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	using type = double;
	static type encode(T p_v) { return double(p_v); }
	static T decode(type p_s) { return T(p_s); }
};
template <>
struct PtrEncoding<ObjectID> {
	using type = uint64_t;
	static type encode(ObjectID p_v) { return uint64_t(p_v); }
	static ObjectID decode(type p_s) { return ObjectID(p_s); }
};

template <typename T>
T from_script_result(const Variant &p_ret) {
	if constexpr (std::is_same_v<std::decay_t<T>, ObjectID>) {
		return ObjectID(p_ret);
	} else {
		// The script path never refuses a value: a value of another class
		// converts to null, anything else through the Variant conversions.
		Callable::CallError ignored;
		return T(BindTraitsOf<T>::from_variant(p_ret, 0, ignored));
	}
}

typedef void (*ExtensionVirtualCall)(void *p_instance, const void **p_args, void *r_ret);

void report_missing_required(const Object *p_object, const StringName &p_name, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line);

// The one-time extension lookup of a declaration on one object.
void *resolve(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, const MethodInfo &p_info, bool p_compatibility);

template <bool Required, bool Const, bool Compat, typename R, typename... P>
struct Method {
	static constexpr bool HAS_RESULT = !std::is_void_v<R>;
	using Result = std::conditional_t<HAS_RESULT, R, char>;

	static MethodInfo build_method_info(const StringName &p_name) {
		MethodInfo info;
		info.name = String(p_name);
		if constexpr (HAS_RESULT) {
			info.return_info = TypeInfo<R>::describe();
		}
		info.flags = METHOD_FLAG_VIRTUAL | (Const ? METHOD_FLAG_CONST : 0) | (Required && !Compat ? METHOD_FLAG_VIRTUAL_REQUIRED : 0);
		if constexpr (HAS_RESULT) {
			info.return_metadata = TypeInfo<R>::METADATA;
		}
		if constexpr (sizeof...(P) > 0) {
			build_argument_list<std::decay_t<P>...>(info);
		}
		return info;
	}

	static void *lookup(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name) {
		void *fn = r_cache.load(std::memory_order_acquire);
		if (fn == nullptr) {
			fn = resolve(p_object, r_cache, p_name, build_method_info(p_name), Compat);
		}
		return fn;
	}

	static bool overridden(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name) {
		if constexpr (!Compat) {
			ScriptInstance *instance = p_object->get_script_instance();
			if (instance && instance->has_method(p_name)) {
				return true;
			}
		}
		if (p_object->_get_extension() == nullptr) {
			return false;
		}
		return lookup(p_object, r_cache, p_name) != Object::VIRTUAL_NOT_FOUND;
	}

	template <size_t... I>
	static bool _call_extension(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, Result *r_ret, std::index_sequence<I...>, const P &...p_args) {
		if (p_object->_get_extension() == nullptr) {
			return false;
		}
		void *fn = lookup(p_object, r_cache, p_name);
		if (fn == Object::VIRTUAL_NOT_FOUND) {
			return false;
		}
		std::tuple<typename PtrEncoding<std::decay_t<P>>::type...> locals { PtrEncoding<std::decay_t<P>>::encode(p_args)... };
		const void *argptrs[sizeof...(P) + 1] = { static_cast<const void *>(&std::get<I>(locals))..., nullptr };
		const void **args = sizeof...(P) > 0 ? argptrs : nullptr;
		// Preset, so a library that writes nothing leaves a defined value.
		typename PtrEncoding<Result>::type storage {};
		void *ret = HAS_RESULT ? static_cast<void *>(&storage) : nullptr;

		const ObjectVXExtension *ext = p_object->_get_extension();
		if (ext->virtual_call_with_data) {
			ext->virtual_call_with_data(p_object->_get_extension_instance(), &p_name, fn, args, ret);
		} else {
			reinterpret_cast<ExtensionVirtualCall>(fn)(p_object->_get_extension_instance(), args, ret);
		}
		if constexpr (HAS_RESULT) {
			*r_ret = PtrEncoding<Result>::decode(storage);
		}
		return true;
	}

	static bool _call_script(const Object *p_object, const StringName &p_name, Result *r_ret, const P &...p_args) {
		ScriptInstance *instance = p_object->get_script_instance();
		if (instance == nullptr) {
			return false;
		}
		const Variant vargs[sizeof...(P) + 1] = { BindTraitsOf<P>::to_variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(P) + 1];
		for (size_t i = 0; i < sizeof...(P); i++) {
			argptrs[i] = &vargs[i];
		}
		Callable::CallError ce;
		const Variant ret = instance->callp(p_name, sizeof...(P) > 0 ? argptrs : nullptr, int(sizeof...(P)), ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return false;
		}
		if constexpr (HAS_RESULT) {
			*r_ret = from_script_result<R>(ret);
		}
		return true;
	}

	static bool _call(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line, Result *r_ret, const P &...p_args) {
		if constexpr (!Compat) {
			if (_call_script(p_object, p_name, r_ret, p_args...)) {
				return true;
			}
		}
		if (_call_extension(p_object, r_cache, p_name, r_ret, std::index_sequence_for<P...>(), p_args...)) {
			return true;
		}
		if constexpr (Required && !Compat) {
			report_missing_required(p_object, p_name, r_reported, p_function, p_file, p_line);
		}
		return false;
	}

	static bool call(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line, const P &...p_args)
		requires(!HAS_RESULT)
	{
		return _call(p_object, r_cache, p_name, r_reported, p_function, p_file, p_line, nullptr, p_args...);
	}
	static bool call(const Object *p_object, std::atomic<void *> &r_cache, const StringName &p_name, std::atomic<bool> &r_reported, const char *p_function, const char *p_file, int p_line, const P &...p_args, Result &r_ret)
		requires(HAS_RESULT)
	{
		return _call(p_object, r_cache, p_name, r_reported, p_function, p_file, p_line, &r_ret, p_args...);
	}
};

} // namespace vx_virtual

#define _VXVIRTUAL_DECLARE(m_required, m_const, m_const_kw, m_compat, m_field, m_ret, m_name, ...)                                                                 \
private:                                                                                                                                                          \
	mutable std::atomic<void *> _vxvirtual_##m_field { nullptr };                                                                                                 \
	static inline std::atomic<bool> _vxvirtual_##m_field##_reported { false };                                                                                    \
	using _vxvirtual_##m_field##_method = vx_virtual::Method<m_required, m_const, m_compat, m_ret __VA_OPT__(, ) __VA_ARGS__>;                                     \
                                                                                                                                                                  \
public:                                                                                                                                                           \
	static const StringName &_vxvirtual_##m_field##_get_name() {                                                                                                  \
		static const LazyStringName name(#m_name);                                                                                                                \
		return name;                                                                                                                                              \
	}                                                                                                                                                             \
	static MethodInfo _vxvirtual_##m_field##_get_method_info() { return _vxvirtual_##m_field##_method::build_method_info(_vxvirtual_##m_field##_get_name()); } \
	template <typename... VXArgs>                                                                                                                                 \
	bool _vxvirtual_##m_field##_call(VXArgs &&...p_args) m_const_kw {                                                                                             \
		return _vxvirtual_##m_field##_method::call(this, _vxvirtual_##m_field, _vxvirtual_##m_field##_get_name(), _vxvirtual_##m_field##_reported,                \
				"_vxvirtual_" #m_field "_call", __FILE__, __LINE__, std::forward<VXArgs>(p_args)...);                                                                \
	}                                                                                                                                                             \
	bool _vxvirtual_##m_field##_overridden() const {                                                                                                              \
		return _vxvirtual_##m_field##_method::overridden(this, _vxvirtual_##m_field, _vxvirtual_##m_field##_get_name());                                          \
	}                                                                                                                                                             \
                                                                                                                                                                  \
protected:

#define VXVIRTUAL(m_ret, m_name, ...) _VXVIRTUAL_DECLARE(false, false, , false, m_name, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define VXVIRTUAL_CONST(m_ret, m_name, ...) _VXVIRTUAL_DECLARE(false, true, const, false, m_name, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define VXVIRTUAL_REQUIRED(m_ret, m_name, ...) _VXVIRTUAL_DECLARE(true, false, , false, m_name, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define VXVIRTUAL_REQUIRED_CONST(m_ret, m_name, ...) _VXVIRTUAL_DECLARE(true, true, const, false, m_name, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define VXVIRTUAL_COMPAT(m_alias, m_ret, m_name, ...) _VXVIRTUAL_DECLARE(false, false, , true, m_alias, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define VXVIRTUAL_COMPAT_CONST(m_alias, m_ret, m_name, ...) _VXVIRTUAL_DECLARE(false, true, const, true, m_alias, m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)

// Inside _bind_methods: the argument names, one per argument.
#define VXVIRTUAL_BIND(m_name, ...) \
	ClassDB::add_virtual_method(get_class_static(), _vxvirtual_##m_name##_get_method_info(), true, Vector<String> { __VA_ARGS__ })
#define VXVIRTUAL_BIND_COMPAT(m_alias) \
	ClassDB::add_virtual_compatibility_method(get_class_static(), _vxvirtual_##m_alias##_get_method_info())
