#include "core/extension/vxextension_interface.h"

#include "core/error_reporting/error_macros.h"
#include "core/config/engine.h"
#include "core/extension/vxextension_callable.h"
#include "core/extension/vxextension_special_compat_hashes.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/xml_parser.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/script_instance_extension.h"
#include "core/os/memory.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_internal.h"
#include "core/version.h"

namespace {

#define ORVEX_VERSION_FULL_TEXT "Orvex Engine v4.6.1." ORVEX_VERSION_STATUS "." ORVEX_VERSION_BUILD

void vxextension_get_orvex_version(VXExtensionEngineVersion *r_version) {
	r_version->major = ORVEX_VERSION_MAJOR;
	r_version->minor = ORVEX_VERSION_MINOR;
	r_version->patch = ORVEX_VERSION_PATCH;
	r_version->string = ORVEX_VERSION_FULL_TEXT;
}

void vxextension_get_orvex_version2(VXExtensionEngineVersion2 *r_version) {
	r_version->major = ORVEX_VERSION_MAJOR;
	r_version->minor = ORVEX_VERSION_MINOR;
	r_version->patch = ORVEX_VERSION_PATCH;
	r_version->hex = ORVEX_VERSION_HEX;
	r_version->status = ORVEX_VERSION_STATUS;
	r_version->build = ORVEX_VERSION_BUILD;
	r_version->hash = ORVEX_VERSION_HASH;
	r_version->timestamp = ORVEX_VERSION_TIMESTAMP;
	r_version->string = ORVEX_VERSION_FULL_TEXT;
}

// Every block carries the allocator's header whatever the flag, so blocks
// from either form may be resized or freed by either form.
void *vxextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

void *vxextension_mem_realloc(void *p_mem, size_t p_bytes) {
	return Memory::realloc_static(p_mem, p_bytes, false);
}

void vxextension_mem_free(void *p_mem) {
	Memory::free_static(p_mem, false);
}

void *vxextension_mem_alloc2(size_t p_bytes, uint8_t p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align != 0);
}

void *vxextension_mem_realloc2(void *p_mem, size_t p_bytes, uint8_t p_pad_align) {
	return Memory::realloc_static(p_mem, p_bytes, p_pad_align != 0);
}

void vxextension_mem_free2(void *p_mem, uint8_t p_pad_align) {
	Memory::free_static(p_mem, p_pad_align != 0);
}

void report(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, p_type);
}

void vxextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_ERROR);
}

void vxextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_ERROR);
}

void vxextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_WARNING);
}

void vxextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_WARNING);
}

void vxextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_SCRIPT);
}

void vxextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_SCRIPT);
}

uint64_t vxextension_get_native_struct_size(const StringName *p_name) {
	ERR_FAIL_NULL_V(p_name, 0);
	return ClassDB::get_native_struct_size(*p_name);
}

void copy_call_error(const Callable::CallError &p_error, VXExtensionCallErrorRecord *r_error) {
	if (r_error) {
		r_error->error = int32_t(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// --- Variant values -----------------------------------------------------------------------
// Destinations are raw storage: a new value is constructed there, nothing is
// destroyed first.

void vxextension_variant_new_copy(Variant *r_dest, const Variant *p_src) {
	ERR_FAIL_NULL(r_dest);
	ERR_FAIL_NULL(p_src);
	memnew_placement(r_dest, Variant(*p_src));
}

void vxextension_variant_new_nil(Variant *r_dest) {
	ERR_FAIL_NULL(r_dest);
	memnew_placement(r_dest, Variant);
}

void vxextension_variant_destroy(Variant *p_self) {
	ERR_FAIL_NULL(p_self);
	p_self->~Variant();
}

void vxextension_variant_call(Variant *p_self, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	ERR_FAIL_NULL(r_return);
	memnew_placement(r_return, Variant);
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_method);
	Callable::CallError error;
	p_self->call_named_method(*p_method, p_args, int(p_argument_count), *r_return, error);
	copy_call_error(error, r_error);
}

void vxextension_variant_call_static(int32_t p_type, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	ERR_FAIL_NULL(r_return);
	memnew_placement(r_return, Variant);
	ERR_FAIL_NULL(p_method);
	ERR_FAIL_INDEX(p_type, int32_t(Variant::VARIANT_MAX));
	Callable::CallError error;
	Variant::call_static_named_method(Variant::Type(p_type), *p_method, p_args, int(p_argument_count), *r_return, error);
	copy_call_error(error, r_error);
}

void vxextension_variant_evaluate(int32_t p_op, const Variant *p_a, const Variant *p_b, Variant *r_return, uint8_t *r_valid) {
	ERR_FAIL_NULL(r_return);
	memnew_placement(r_return, Variant);
	ERR_FAIL_NULL(p_a);
	ERR_FAIL_NULL(p_b);
	ERR_FAIL_INDEX(p_op, int32_t(Variant::OP_MAX));
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_op), *p_a, *p_b, *r_return, valid);
	if (r_valid) {
		*r_valid = valid;
	}
}

void vxextension_variant_set(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid) {
	bool valid = false;
	p_self->set(*p_key, *p_value, &valid);
	*r_valid = valid;
}

void vxextension_variant_set_named(Variant *p_self, const StringName *p_key, const Variant *p_value, uint8_t *r_valid) {
	bool valid = false;
	p_self->set_named(*p_key, *p_value, valid);
	*r_valid = valid;
}

void vxextension_variant_set_keyed(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid) {
	bool valid = false;
	p_self->set_keyed(*p_key, *p_value, valid);
	*r_valid = valid;
}

void vxextension_variant_set_indexed(Variant *p_self, int64_t p_index, const Variant *p_value, uint8_t *r_valid, uint8_t *r_oob) {
	bool valid = false;
	bool oob = false;
	p_self->set_indexed(p_index, *p_value, valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

void vxextension_variant_get(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get(*p_key, &valid)));
	*r_valid = valid;
}

void vxextension_variant_get_named(const Variant *p_self, const StringName *p_key, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get_named(*p_key, valid)));
	*r_valid = valid;
}

void vxextension_variant_get_keyed(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get_keyed(*p_key, valid)));
	*r_valid = valid;
}

void vxextension_variant_get_indexed(const Variant *p_self, int64_t p_index, Variant *r_ret, uint8_t *r_valid, uint8_t *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(p_self->get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

uint8_t vxextension_variant_iter_init(const Variant *p_self, Variant *r_iter, uint8_t *r_valid) {
	memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool more = p_self->iter_init(*r_iter, valid);
	*r_valid = valid;
	return more;
}

uint8_t vxextension_variant_iter_next(const Variant *p_self, Variant *r_iter, uint8_t *r_valid) {
	bool valid = false;
	const bool more = p_self->iter_next(*r_iter, valid);
	*r_valid = valid;
	return more;
}

void vxextension_variant_iter_get(const Variant *p_self, Variant *r_iter, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->iter_get(*r_iter, valid)));
	*r_valid = valid;
}

int64_t vxextension_variant_hash(const Variant *p_self) {
	return int64_t(p_self->hash());
}

int64_t vxextension_variant_recursive_hash(const Variant *p_self, int64_t p_recursion_count) {
	return int64_t(p_self->recursive_hash(int(p_recursion_count)));
}

uint8_t vxextension_variant_hash_compare(const Variant *p_self, const Variant *p_other) {
	return p_self->hash_compare(*p_other, 0, true);
}

uint8_t vxextension_variant_booleanize(const Variant *p_self) {
	return p_self->booleanize();
}

void vxextension_variant_duplicate(const Variant *p_self, Variant *r_ret, uint8_t p_deep) {
	memnew_placement(r_ret, Variant(p_self->duplicate(p_deep != 0)));
}

void vxextension_variant_stringify(const Variant *p_self, String *r_ret) {
	memnew_placement(r_ret, String(*p_self));
}

int32_t vxextension_variant_get_type(const Variant *p_self) {
	return int32_t(p_self->get_type());
}

uint8_t vxextension_variant_has_method(const Variant *p_self, const StringName *p_method) {
	if (p_self->get_type() == Variant::OBJECT) {
		const Object *object = p_self->get_validated_object();
		return object && object->has_method(*p_method);
	}
	return Variant::has_builtin_method(p_self->get_type(), *p_method);
}

uint8_t vxextension_variant_has_member(int32_t p_type, const StringName *p_member) {
	ERR_FAIL_INDEX_V(p_type, int32_t(Variant::VARIANT_MAX), 0);
	return Variant::has_member(Variant::Type(p_type), *p_member);
}

uint8_t vxextension_variant_has_key(const Variant *p_self, const Variant *p_key, uint8_t *r_valid) {
	bool valid = false;
	const bool has = p_self->has_key(*p_key, valid);
	*r_valid = valid;
	return has;
}

uint64_t vxextension_variant_get_object_instance_id(const Variant *p_self) {
	if (p_self->get_type() != Variant::OBJECT) {
		return 0;
	}
	const Object *object = p_self->get_validated_object();
	return object ? uint64_t(object->get_instance_id()) : 0;
}

void vxextension_variant_get_type_name(int32_t p_type, String *r_name) {
	ERR_FAIL_NULL(r_name);
	memnew_placement(r_name, String);
	ERR_FAIL_INDEX(p_type, int32_t(Variant::VARIANT_MAX));
	*r_name = Variant::get_type_name(Variant::Type(p_type));
}

uint8_t vxextension_variant_can_convert(int32_t p_from, int32_t p_to) {
	ERR_FAIL_INDEX_V(p_from, int32_t(Variant::VARIANT_MAX), 0);
	ERR_FAIL_INDEX_V(p_to, int32_t(Variant::VARIANT_MAX), 0);
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to));
}

uint8_t vxextension_variant_can_convert_strict(int32_t p_from, int32_t p_to) {
	ERR_FAIL_INDEX_V(p_from, int32_t(Variant::VARIANT_MAX), 0);
	ERR_FAIL_INDEX_V(p_to, int32_t(Variant::VARIANT_MAX), 0);
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to));
}

// --- Strings ------------------------------------------------------------------------------
// Lengths cross as 64-bit numbers; the decoders take 32-bit ones, so a length
// that does not fit is refused rather than cut to its low half.

bool length_fits(int64_t p_length) {
	ERR_FAIL_COND_V_MSG(p_length > INT32_MAX, false, "Text length does not fit the decoder.");
	return true;
}

// Units before the first NUL, at most p_max (p_max < 0: no limit).
template <typename C>
int64_t units_to_nul(const C *p_text, int64_t p_max) {
	int64_t len = 0;
	while ((p_max < 0 || len < p_max) && p_text[len] != 0) {
		len++;
	}
	return len;
}

void vxextension_string_new_with_latin1_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size) {
	ERR_FAIL_NULL(r_dest);
	memnew_placement(r_dest, String);
	if (p_contents) {
		const int64_t len = units_to_nul(p_contents, p_size);
		if (length_fits(len)) {
			r_dest->append_latin1(Span<char>(p_contents, uint64_t(len)));
		}
	}
}

void vxextension_string_new_with_latin1_chars(String *r_dest, const char *p_contents) {
	vxextension_string_new_with_latin1_chars_and_len(r_dest, p_contents, -1);
}

int64_t vxextension_string_new_with_utf8_chars_and_len2(String *r_dest, const char *p_contents, int64_t p_size) {
	ERR_FAIL_NULL_V(r_dest, ERR_INVALID_PARAMETER);
	memnew_placement(r_dest, String);
	if (!length_fits(p_size)) {
		return ERR_INVALID_PARAMETER;
	}
	return r_dest->append_utf8(p_contents, int(p_size));
}

void vxextension_string_new_with_utf8_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size) {
	vxextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, p_size);
}

void vxextension_string_new_with_utf8_chars(String *r_dest, const char *p_contents) {
	vxextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, -1);
}

int64_t vxextension_string_new_with_utf16_chars_and_len2(String *r_dest, const char16_t *p_contents, int64_t p_char_count, uint8_t p_default_little_endian) {
	ERR_FAIL_NULL_V(r_dest, ERR_INVALID_PARAMETER);
	memnew_placement(r_dest, String);
	if (!length_fits(p_char_count)) {
		return ERR_INVALID_PARAMETER;
	}
	return r_dest->append_utf16(p_contents, int(p_char_count), p_default_little_endian != 0);
}

void vxextension_string_new_with_utf16_chars_and_len(String *r_dest, const char16_t *p_contents, int64_t p_char_count) {
	vxextension_string_new_with_utf16_chars_and_len2(r_dest, p_contents, p_char_count, 1);
}

void vxextension_string_new_with_utf16_chars(String *r_dest, const char16_t *p_contents) {
	vxextension_string_new_with_utf16_chars_and_len2(r_dest, p_contents, -1, 1);
}

void vxextension_string_new_with_utf32_chars_and_len(String *r_dest, const char32_t *p_contents, int64_t p_char_count) {
	ERR_FAIL_NULL(r_dest);
	memnew_placement(r_dest, String);
	if (p_contents) {
		const int64_t len = units_to_nul(p_contents, p_char_count);
		if (length_fits(len)) {
			r_dest->append_utf32(Span<char32_t>(p_contents, uint64_t(len)));
		}
	}
}

void vxextension_string_new_with_utf32_chars(String *r_dest, const char32_t *p_contents) {
	vxextension_string_new_with_utf32_chars_and_len(r_dest, p_contents, -1);
}

// The whole encoded length; at most p_max_write_length units copied, no NUL.
template <typename U>
int64_t copy_out(const U *p_encoded, int64_t p_length, U *r_text, int64_t p_max_write_length) {
	if (r_text && p_max_write_length > 0) {
		memcpy(r_text, p_encoded, size_t(MIN(p_length, p_max_write_length)) * sizeof(U));
	}
	return p_length;
}

int64_t vxextension_string_to_latin1_chars(const String *p_self, char *r_text, int64_t p_max_write_length) {
	const CharString encoded = p_self->latin1();
	return copy_out(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

int64_t vxextension_string_to_utf8_chars(const String *p_self, char *r_text, int64_t p_max_write_length) {
	const CharString encoded = p_self->utf8();
	return copy_out(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

int64_t vxextension_string_to_utf16_chars(const String *p_self, char16_t *r_text, int64_t p_max_write_length) {
	const Char16String encoded = p_self->utf16();
	return copy_out(encoded.get_data(), encoded.length(), r_text, p_max_write_length);
}

int64_t vxextension_string_to_utf32_chars(const String *p_self, char32_t *r_text, int64_t p_max_write_length) {
	return copy_out(p_self->get_data(), p_self->length(), r_text, p_max_write_length);
}

// Writable access stops before the terminating NUL, which a library must
// not overwrite; reading may include it.
char32_t *vxextension_string_operator_index(String *p_self, int64_t p_index) {
	ERR_FAIL_NULL_V(p_self, nullptr);
	if (p_index < 0 || p_index >= p_self->length()) {
		return nullptr;
	}
	return p_self->ptrw() + p_index;
}

const char32_t *vxextension_string_operator_index_const(const String *p_self, int64_t p_index) {
	ERR_FAIL_NULL_V(p_self, nullptr);
	if (p_index < 0 || p_index > p_self->length() || p_self->size() == 0) {
		return nullptr;
	}
	return p_self->ptr() + p_index;
}

void vxextension_string_operator_plus_eq_string(String *p_self, const String *p_b) {
	*p_self += *p_b;
}

void vxextension_string_operator_plus_eq_char(String *p_self, char32_t p_ch) {
	*p_self += p_ch;
}

void vxextension_string_operator_plus_eq_cstr(String *p_self, const char *p_b) {
	if (p_b) {
		*p_self += p_b;
	}
}

void vxextension_string_operator_plus_eq_wcstr(String *p_self, const char16_t *p_b) {
	if (p_b) {
		String text;
		text.append_utf16(p_b);
		*p_self += text;
	}
}

void vxextension_string_operator_plus_eq_c32str(String *p_self, const char32_t *p_b) {
	ERR_FAIL_NULL(p_b);
	*p_self += p_b;
}

int64_t vxextension_string_resize(String *p_self, int64_t p_length) {
	ERR_FAIL_NULL_V(p_self, ERR_INVALID_PARAMETER);
	return p_self->resize(p_length);
}

void vxextension_string_name_new_with_latin1_chars(StringName *r_dest, const char *p_contents, uint8_t p_is_static) {
	ERR_FAIL_NULL(r_dest);
	memnew_placement(r_dest, StringName(p_contents ? p_contents : "", p_is_static != 0));
}

void vxextension_string_name_new_with_utf8_chars_and_len(StringName *r_dest, const char *p_contents, int64_t p_size) {
	ERR_FAIL_NULL(r_dest);
	String text;
	if (length_fits(p_size)) {
		text.append_utf8(p_contents, int(p_size));
	}
	memnew_placement(r_dest, StringName(text));
}

void vxextension_string_name_new_with_utf8_chars(StringName *r_dest, const char *p_contents) {
	vxextension_string_name_new_with_utf8_chars_and_len(r_dest, p_contents, -1);
}

// --- Value function tables -------------------------------------------------------------

typedef void (*VariantFromTypeConstructor)(Variant *r_dest, void *p_source);
typedef void (*TypeFromVariantConstructor)(void *r_dest, Variant *p_source);
typedef void *(*VariantGetInternalPtr)(Variant *p_self);

// Native forms: BOOL is one byte, OBJECT crosses as the address of an object
// pointer, every other type is the engine's own form.
template <typename T>
void from_type(Variant *r_dest, void *p_source) {
	memnew_placement(r_dest, Variant(*static_cast<const T *>(p_source)));
}

template <>
void from_type<bool>(Variant *r_dest, void *p_source) {
	memnew_placement(r_dest, Variant(*static_cast<const uint8_t *>(p_source) != 0));
}

template <typename T>
void to_type(void *r_dest, Variant *p_source) {
	memnew_placement(r_dest, T(*p_source));
}

template <>
void to_type<bool>(void *r_dest, Variant *p_source) {
	*static_cast<uint8_t *>(r_dest) = p_source->booleanize() ? 1 : 0;
}

template <typename T>
void *internal_ptr(Variant *p_self) {
	if constexpr (std::is_same_v<T, Object *>) {
		return &const_cast<Variant::ObjData &>(VariantInternal::get_object_data(p_self)).obj;
	} else {
		return VariantInternal::get<T>(p_self);
	}
}

struct TypeFunctions {
	VariantFromTypeConstructor from;
	TypeFromVariantConstructor to;
	VariantGetInternalPtr internal;
};

#define TYPE_FUNCTIONS(m_type) { &from_type<m_type>, &to_type<m_type>, &internal_ptr<m_type> }

// Indexed by type number; NIL has none.
const TypeFunctions TYPE_FUNCTIONS_BY_TYPE[Variant::VARIANT_MAX] = {
	{ nullptr, nullptr, nullptr },
	TYPE_FUNCTIONS(bool),
	TYPE_FUNCTIONS(int64_t),
	TYPE_FUNCTIONS(double),
	TYPE_FUNCTIONS(String),
	TYPE_FUNCTIONS(Vector2),
	TYPE_FUNCTIONS(Vector2i),
	TYPE_FUNCTIONS(Rect2),
	TYPE_FUNCTIONS(Rect2i),
	TYPE_FUNCTIONS(Vector3),
	TYPE_FUNCTIONS(Vector3i),
	TYPE_FUNCTIONS(Transform2D),
	TYPE_FUNCTIONS(Vector4),
	TYPE_FUNCTIONS(Vector4i),
	TYPE_FUNCTIONS(Plane),
	TYPE_FUNCTIONS(Quaternion),
	TYPE_FUNCTIONS(::AABB),
	TYPE_FUNCTIONS(Basis),
	TYPE_FUNCTIONS(Transform3D),
	TYPE_FUNCTIONS(Projection),
	TYPE_FUNCTIONS(Color),
	TYPE_FUNCTIONS(StringName),
	TYPE_FUNCTIONS(NodePath),
	TYPE_FUNCTIONS(::RID),
	TYPE_FUNCTIONS(Object *),
	TYPE_FUNCTIONS(Callable),
	TYPE_FUNCTIONS(Signal),
	TYPE_FUNCTIONS(Dictionary),
	TYPE_FUNCTIONS(Array),
	TYPE_FUNCTIONS(PackedByteArray),
	TYPE_FUNCTIONS(PackedInt32Array),
	TYPE_FUNCTIONS(PackedInt64Array),
	TYPE_FUNCTIONS(PackedFloat32Array),
	TYPE_FUNCTIONS(PackedFloat64Array),
	TYPE_FUNCTIONS(PackedStringArray),
	TYPE_FUNCTIONS(PackedVector2Array),
	TYPE_FUNCTIONS(PackedVector3Array),
	TYPE_FUNCTIONS(PackedColorArray),
	TYPE_FUNCTIONS(PackedVector4Array),
};

#undef TYPE_FUNCTIONS

const TypeFunctions *type_functions(int32_t p_type) {
	// The type is taken as unsigned: negative numbers count as large.
	if (uint32_t(p_type) == 0 || uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX)) {
		return nullptr;
	}
	return &TYPE_FUNCTIONS_BY_TYPE[p_type];
}

VariantFromTypeConstructor vxextension_get_variant_from_type_constructor(int32_t p_type) {
	const TypeFunctions *functions = type_functions(p_type);
	ERR_FAIL_NULL_V_MSG(functions, nullptr, "Getting Variant conversion function with invalid type");
	return functions->from;
}

TypeFromVariantConstructor vxextension_get_variant_to_type_constructor(int32_t p_type) {
	const TypeFunctions *functions = type_functions(p_type);
	ERR_FAIL_NULL_V_MSG(functions, nullptr, "Getting Variant conversion function with invalid type");
	return functions->to;
}

VariantGetInternalPtr vxextension_variant_get_ptr_internal_getter(int32_t p_type) {
	const TypeFunctions *functions = type_functions(p_type);
	ERR_FAIL_NULL_V_MSG(functions, nullptr, "Getting Variant get internal pointer function with invalid type.");
	return functions->internal;
}

bool valid_type(int32_t p_type) {
	ERR_FAIL_INDEX_V(p_type, int32_t(Variant::VARIANT_MAX), false);
	return true;
}

Variant::PTROperatorEvaluator vxextension_variant_get_ptr_operator_evaluator(int32_t p_operator, int32_t p_type_a, int32_t p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, int32_t(Variant::OP_MAX), nullptr);
	if (!valid_type(p_type_a) || !valid_type(p_type_b)) {
		return nullptr;
	}
	return Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b));
}

Variant::PTRBuiltInMethod vxextension_variant_get_ptr_builtin_method(int32_t p_type, const StringName *p_method, int64_t p_hash) {
	if (!valid_type(p_type)) {
		return nullptr;
	}
	const Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method_with_compatibility(Variant::Type(p_type), *p_method, uint32_t(uint64_t(p_hash)));
	ERR_FAIL_NULL_V_MSG(method, nullptr, "Error getting method " + String(*p_method) + ", missing or hash mismatch.");
	return method;
}

Variant::PTRConstructor vxextension_variant_get_ptr_constructor(int32_t p_type, int32_t p_constructor) {
	return valid_type(p_type) ? Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor) : nullptr;
}

Variant::PTRDestructor vxextension_variant_get_ptr_destructor(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_ptr_destructor(Variant::Type(p_type)) : nullptr;
}

void vxextension_variant_construct(int32_t p_type, Variant *r_base, const Variant **p_args, int32_t p_argument_count, VXExtensionCallErrorRecord *r_error) {
	ERR_FAIL_NULL(r_base);
	memnew_placement(r_base, Variant);
	if (!valid_type(p_type)) {
		return;
	}
	Callable::CallError error;
	Variant::construct(Variant::Type(p_type), *r_base, p_args, p_argument_count, error);
	copy_call_error(error, r_error);
}

Variant::PTRSetter vxextension_variant_get_ptr_setter(int32_t p_type, const StringName *p_member) {
	return valid_type(p_type) ? Variant::get_member_ptr_setter(Variant::Type(p_type), *p_member) : nullptr;
}

Variant::PTRGetter vxextension_variant_get_ptr_getter(int32_t p_type, const StringName *p_member) {
	return valid_type(p_type) ? Variant::get_member_ptr_getter(Variant::Type(p_type), *p_member) : nullptr;
}

Variant::PTRIndexedSetter vxextension_variant_get_ptr_indexed_setter(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_member_ptr_indexed_setter(Variant::Type(p_type)) : nullptr;
}

Variant::PTRIndexedGetter vxextension_variant_get_ptr_indexed_getter(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_member_ptr_indexed_getter(Variant::Type(p_type)) : nullptr;
}

Variant::PTRKeyedSetter vxextension_variant_get_ptr_keyed_setter(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_member_ptr_keyed_setter(Variant::Type(p_type)) : nullptr;
}

Variant::PTRKeyedGetter vxextension_variant_get_ptr_keyed_getter(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_member_ptr_keyed_getter(Variant::Type(p_type)) : nullptr;
}

Variant::PTRKeyedChecker vxextension_variant_get_ptr_keyed_checker(int32_t p_type) {
	return valid_type(p_type) ? Variant::get_member_ptr_keyed_checker(Variant::Type(p_type)) : nullptr;
}

void vxextension_variant_get_constant_value(int32_t p_type, const StringName *p_constant, Variant *r_ret) {
	ERR_FAIL_NULL(r_ret);
	memnew_placement(r_ret, Variant(valid_type(p_type) ? Variant::get_constant_value(Variant::Type(p_type), *p_constant) : Variant(0)));
}

std::atomic<bool> utility_mismatch_reported { false };

Variant::PTRUtilityFunction vxextension_variant_get_ptr_utility_function(const StringName *p_function, int64_t p_hash) {
	const StringName function = *p_function;
	const uint64_t hash = Variant::get_utility_function_hash(function);
	if (hash != uint64_t(p_hash)) {
		// One report per process: later mismatches return null silently.
		if (!utility_mismatch_reported.exchange(true)) {
			ERR_PRINT("Error getting utility function " + String(function) + ", hash mismatch.");
		}
		return nullptr;
	}
	return Variant::get_ptr_utility_function(function);
}

// --- Containers -----------------------------------------------------------------------------

// Element pointers into packed arrays; the writable form makes the buffer
// private first.
template <typename T>
T *packed_array_index(Vector<T> *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return p_self->ptrw() + p_index;
}

template <typename T>
const T *packed_array_index_const(const Vector<T> *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return p_self->ptr() + p_index;
}

Variant *vxextension_array_operator_index(Array *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return &p_self->operator[](int(p_index));
}

const Variant *vxextension_array_operator_index_const(const Array *p_self, int64_t p_index) {
	if (p_index < 0 || p_index >= p_self->size()) {
		return nullptr;
	}
	return &p_self->operator[](int(p_index));
}

void vxextension_array_ref(Array *p_self, const Array *p_from) {
	*p_self = *p_from;
}

void vxextension_array_set_typed(Array *p_self, int32_t p_type, const StringName *p_class_name, const Variant *p_script) {
	p_self->set_typed(uint32_t(p_type), *p_class_name, *p_script);
}

Variant *vxextension_dictionary_operator_index(Dictionary *p_self, const Variant *p_key) {
	return &p_self->operator[](*p_key);
}

// A missing key gives null (reported) rather than the address of a value
// shared by every caller.
const Variant *vxextension_dictionary_operator_index_const(const Dictionary *p_self, const Variant *p_key) {
	const Variant *value = p_self->getptr(*p_key);
	ERR_FAIL_NULL_V_MSG(value, nullptr, vformat("Bug: Dictionary::operator[] used when there was no value for the given key \"%s\". Please report.", *p_key));
	return value;
}

void vxextension_dictionary_set_typed(Dictionary *p_self, int32_t p_key_type, const StringName *p_key_class_name, const Variant *p_key_script, int32_t p_value_type, const StringName *p_value_class_name, const Variant *p_value_script) {
	p_self->set_typed(uint32_t(p_key_type), *p_key_class_name, *p_key_script, uint32_t(p_value_type), *p_value_class_name, *p_value_script);
}

// --- Services --------------------------------------------------------------------------------

int64_t vxextension_xml_parser_open_buffer(XMLParser *p_instance, const uint8_t *p_buffer, int64_t p_size) {
	ERR_FAIL_NULL_V(p_instance, ERR_INVALID_PARAMETER);
	if (!length_fits(p_size)) {
		return ERR_INVALID_DATA;
	}
	return p_instance->_open_buffer(p_buffer, size_t(p_size));
}

void vxextension_file_access_store_buffer(FileAccess *p_instance, const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL(p_instance);
	p_instance->store_buffer(p_src, p_length);
}

uint64_t vxextension_file_access_get_buffer(const FileAccess *p_instance, uint8_t *p_dst, uint64_t p_length) {
	ERR_FAIL_NULL_V(p_instance, 0);
	return p_instance->get_buffer(p_dst, p_length);
}

int64_t vxextension_worker_thread_pool_add_native_task(WorkerThreadPool *p_instance, void (*p_func)(void *), void *p_userdata, uint8_t p_high_priority, const String *p_description) {
	ERR_FAIL_NULL_V(p_instance, -1);
	return p_instance->add_native_task(p_func, p_userdata, p_high_priority != 0, p_description ? *p_description : String());
}

int64_t vxextension_worker_thread_pool_add_native_group_task(WorkerThreadPool *p_instance, void (*p_func)(void *, uint32_t), void *p_userdata, int32_t p_elements, int32_t p_tasks, uint8_t p_high_priority, const String *p_description) {
	ERR_FAIL_NULL_V(p_instance, -1);
	return p_instance->add_native_group_task(p_func, p_userdata, p_elements, p_tasks, p_high_priority != 0, p_description ? *p_description : String());
}

// --- Objects ----------------------------------------------------------------------------

void vxextension_object_method_bind_call(const MethodBind *p_method_bind, Object *p_instance, const Variant **p_args, int64_t p_arg_count, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	ERR_FAIL_NULL(p_method_bind);
	ERR_FAIL_NULL(r_return);
	Callable::CallError error;
	memnew_placement(r_return, Variant(p_method_bind->call(p_instance, p_args, int(p_arg_count), error)));
	copy_call_error(error, r_error);
}

void vxextension_object_method_bind_ptrcall(const MethodBind *p_method_bind, Object *p_instance, const void **p_args, void *r_ret) {
	ERR_FAIL_NULL(p_method_bind);
	p_method_bind->ptrcall(p_instance, p_args, r_ret);
}

void vxextension_object_destroy(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	memdelete(p_object);
}

Object *vxextension_global_get_singleton(const StringName *p_name) {
	ERR_FAIL_NULL_V(p_name, nullptr);
	return Engine::get_singleton()->get_singleton_object(*p_name);
}

void *vxextension_object_get_instance_binding(Object *p_object, void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_NULL_V(p_object, nullptr);
	return p_object->get_instance_binding(p_token, p_callbacks);
}

void vxextension_object_set_instance_binding(Object *p_object, void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_NULL(p_object);
	p_object->set_instance_binding(p_token, p_binding, p_callbacks);
}

void vxextension_object_free_instance_binding(Object *p_object, void *p_token) {
	ERR_FAIL_NULL(p_object);
	p_object->free_instance_binding(p_token);
}

void vxextension_object_set_instance(Object *p_object, const StringName *p_class_name, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_NULL(p_class_name);
	ClassDB::set_object_extension_instance(p_object, *p_class_name, p_instance);
}

uint8_t vxextension_object_get_class_name(const Object *p_object, VXExtensionClassLibraryPtr p_library, void *r_class_name) {
	if (!p_object) {
		return 0;
	}
	ERR_FAIL_NULL_V(r_class_name, 0);
	memnew_placement(r_class_name, StringName(p_object->get_class_name_for_library(p_library)));
	return 1;
}

Object *vxextension_object_cast_to(Object *p_object, const void *p_class_tag) {
	return p_object && p_object->is_class_ptr(p_class_tag) ? p_object : nullptr;
}

Object *vxextension_object_get_instance_from_id(uint64_t p_instance_id) {
	return ObjectDB::get_instance(ObjectID(p_instance_id));
}

uint64_t vxextension_object_get_instance_id(const Object *p_object) {
	ERR_FAIL_NULL_V(p_object, 0);
	return uint64_t(p_object->get_instance_id());
}

uint8_t vxextension_object_has_script_method(const Object *p_object, const StringName *p_method) {
	ERR_FAIL_NULL_V(p_object, 0);
	ERR_FAIL_NULL_V(p_method, 0);
	const ScriptInstance *instance = p_object->get_script_instance();
	return instance && instance->has_method(*p_method) ? 1 : 0;
}

void vxextension_object_call_script_method(Object *p_object, const StringName *p_method, const Variant **p_args, int64_t p_arg_count, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	ERR_FAIL_NULL(r_return);
	memnew_placement(r_return, Variant);
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_NULL(p_method);
	Callable::CallError error;
	*r_return = p_object->callp(*p_method, p_args, int(p_arg_count), error);
	copy_call_error(error, r_error);
}

// --- Script instances -------------------------------------------------------------------

ScriptInstance *vxextension_placeholder_script_instance_create(ScriptLanguage *p_language, Object *p_script, Object *p_owner) {
	Ref<Script> script(Object::cast_to<Script>(p_script));
	return memnew(PlaceHolderScriptInstance(p_language, script, p_owner));
}

void vxextension_placeholder_script_instance_update(ScriptInstance *p_placeholder, const Array *p_properties, const Dictionary *p_values) {
	PlaceHolderScriptInstance *placeholder = (p_placeholder && p_placeholder->is_placeholder_instance()) ? static_cast<PlaceHolderScriptInstance *>(p_placeholder) : nullptr;
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
	ERR_FAIL_NULL(p_properties);
	ERR_FAIL_NULL(p_values);

	List<PropertyInfo> properties;
	for (int i = 0; i < p_properties->size(); i++) {
		properties.push_back(PropertyInfo::from_dictionary((*p_properties)[i]));
	}
	HashMap<StringName, Variant> values;
	const Array keys = p_values->keys();
	for (int i = 0; i < keys.size(); i++) {
		values[keys[i]] = (*p_values)[keys[i]];
	}
	placeholder->update(properties, values);
}

void *vxextension_object_get_script_instance(const Object *p_object, ScriptLanguage *p_language) {
	// Only a library's own language has adaptor instances; the engine's
	// languages keep their instance data to themselves.
	if (!p_object || !Object::cast_to<ScriptLanguageExtension>(p_language)) {
		return nullptr;
	}
	ScriptInstance *instance = p_object->get_script_instance();
	if (!instance || instance->is_placeholder_instance() || instance->get_language() != p_language) {
		return nullptr;
	}
	return static_cast<ScriptInstanceExtension *>(instance)->instance;
}

void vxextension_object_set_script_instance(Object *p_object, ScriptInstance *p_instance) {
	ERR_FAIL_NULL(p_object);
	p_object->set_script_instance(p_instance);
}

// --- References --------------------------------------------------------------------------

Object *vxextension_ref_get_object(const Ref<RefCounted> *p_ref) {
	return p_ref ? p_ref->ptr() : nullptr;
}

void vxextension_ref_set_object(Ref<RefCounted> *p_ref, Object *p_object) {
	ERR_FAIL_NULL(p_ref);
	if (p_ref->ptr() == p_object) {
		return;
	}
	// Ref takes the first reference of a new object and drops the old one;
	// an object that is not reference-counted empties the reference.
	*p_ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
}

// --- Custom callables ---------------------------------------------------------------------

void vxextension_callable_custom_create(Callable *r_callable, const VXExtensionCallableDesc *p_custom_callable_info) {
	ERR_FAIL_NULL(r_callable);
	ERR_FAIL_NULL(p_custom_callable_info);
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

void vxextension_callable_custom_create2(Callable *r_callable, const VXExtensionCallableDesc2 *p_custom_callable_info) {
	ERR_FAIL_NULL(r_callable);
	ERR_FAIL_NULL(p_custom_callable_info);
	memnew_placement(r_callable, Callable(memnew(CallableCustomExtension(p_custom_callable_info))));
}

void *vxextension_callable_custom_get_userdata(const Callable *p_callable, void *p_token) {
	if (!p_callable || !p_callable->is_custom()) {
		return nullptr;
	}
	const CallableCustomExtension *custom = dynamic_cast<const CallableCustomExtension *>(p_callable->get_custom());
	return custom ? custom->get_userdata(p_token) : nullptr;
}

// --- Class database ----------------------------------------------------------------------

Object *vxextension_classdb_construct_object(const StringName *p_classname) {
	ERR_FAIL_NULL_V(p_classname, nullptr);
	return ClassDB::instantiate_no_placeholders(*p_classname);
}

Object *vxextension_classdb_construct_object2(const StringName *p_classname) {
	ERR_FAIL_NULL_V(p_classname, nullptr);
	return ClassDB::instantiate_without_postinitialization(*p_classname);
}

MethodBind *vxextension_classdb_get_method_bind(const StringName *p_classname, const StringName *p_methodname, int64_t p_hash) {
	ERR_FAIL_NULL_V(p_classname, nullptr);
	ERR_FAIL_NULL_V(p_methodname, nullptr);
	bool exists = false;
	MethodBind *mb = ClassDB::get_method_with_compatibility(*p_classname, *p_methodname, uint64_t(p_hash), &exists);
	if (mb) {
		return mb;
	}
	if (!exists) {
		// No method of that name anywhere in the class chain.
		ERR_FAIL_NULL_V(mb, nullptr);
	}
	uint32_t current_hash = 0;
	if (VXExtensionSpecialCompatHashes::get_current_hash(*p_classname, *p_methodname, uint32_t(uint64_t(p_hash)), &current_hash)) {
		mb = ClassDB::get_method_with_compatibility(*p_classname, *p_methodname, current_hash);
		if (mb) {
			return mb;
		}
	}
	ERR_FAIL_V_MSG(nullptr, vformat("Method '%s.%s' has changed and no compatibility fallback has been provided. Please open an issue.", *p_classname, *p_methodname));
}

const void *vxextension_classdb_get_class_tag(const StringName *p_classname) {
	ERR_FAIL_NULL_V(p_classname, nullptr);
	const VXType *type = ClassDB::get_vxtype(*p_classname);
	return type ? type->get_class_ptr() : nullptr;
}

// This run-time has no editor: the editor hooks read nothing and do nothing.
void vxextension_editor_add_plugin(const StringName *) {
}

void vxextension_editor_remove_plugin(const StringName *) {
}

void vxextension_editor_help_load_xml_from_utf8_chars(const char *) {
}

void vxextension_editor_help_load_xml_from_utf8_chars_and_len(const char *, int64_t) {
}

// Pixel bytes of an image; null for an image without data. The writable form
// first makes the bytes private to the image.
uint8_t *vxextension_image_ptrw(Object *p_image) {
	Image *image = Object::cast_to<Image>(p_image);
	ERR_FAIL_NULL_V(image, nullptr);
	return image->ptrw();
}

const uint8_t *vxextension_image_ptr(Object *p_image) {
	const Image *image = Object::cast_to<Image>(p_image);
	ERR_FAIL_NULL_V(image, nullptr);
	return image->ptr();
}

template <typename F>
void add(const char *p_name, F p_function) {
	VXExtension::register_interface_function(p_name, reinterpret_cast<VXExtensionInterfaceFunctionPtr>(p_function));
}

} // namespace

VXExtensionInterfaceFunctionPtr vxextension_interface_lookup(const char *p_function_name) {
	ERR_FAIL_NULL_V(p_function_name, nullptr);
	return VXExtension::get_interface_function(StringName(p_function_name));
}

void vxextension_fill_interface_table() {
	add("get_orvex_version", &vxextension_get_orvex_version);
	add("get_orvex_version2", &vxextension_get_orvex_version2);
	add("mem_alloc", &vxextension_mem_alloc);
	add("mem_realloc", &vxextension_mem_realloc);
	add("mem_free", &vxextension_mem_free);
	add("mem_alloc2", &vxextension_mem_alloc2);
	add("mem_realloc2", &vxextension_mem_realloc2);
	add("mem_free2", &vxextension_mem_free2);
	add("print_error", &vxextension_print_error);
	add("print_error_with_message", &vxextension_print_error_with_message);
	add("print_warning", &vxextension_print_warning);
	add("print_warning_with_message", &vxextension_print_warning_with_message);
	add("print_script_error", &vxextension_print_script_error);
	add("print_script_error_with_message", &vxextension_print_script_error_with_message);
	add("get_native_struct_size", &vxextension_get_native_struct_size);
	add("variant_new_copy", &vxextension_variant_new_copy);
	add("variant_new_nil", &vxextension_variant_new_nil);
	add("variant_destroy", &vxextension_variant_destroy);
	add("variant_call", &vxextension_variant_call);
	add("variant_call_static", &vxextension_variant_call_static);
	add("variant_evaluate", &vxextension_variant_evaluate);
	add("variant_set", &vxextension_variant_set);
	add("variant_set_named", &vxextension_variant_set_named);
	add("variant_set_keyed", &vxextension_variant_set_keyed);
	add("variant_set_indexed", &vxextension_variant_set_indexed);
	add("variant_get", &vxextension_variant_get);
	add("variant_get_named", &vxextension_variant_get_named);
	add("variant_get_keyed", &vxextension_variant_get_keyed);
	add("variant_get_indexed", &vxextension_variant_get_indexed);
	add("variant_iter_init", &vxextension_variant_iter_init);
	add("variant_iter_next", &vxextension_variant_iter_next);
	add("variant_iter_get", &vxextension_variant_iter_get);
	add("variant_hash", &vxextension_variant_hash);
	add("variant_recursive_hash", &vxextension_variant_recursive_hash);
	add("variant_hash_compare", &vxextension_variant_hash_compare);
	add("variant_booleanize", &vxextension_variant_booleanize);
	add("variant_duplicate", &vxextension_variant_duplicate);
	add("variant_stringify", &vxextension_variant_stringify);
	add("variant_get_type", &vxextension_variant_get_type);
	add("variant_has_method", &vxextension_variant_has_method);
	add("variant_has_member", &vxextension_variant_has_member);
	add("variant_has_key", &vxextension_variant_has_key);
	add("variant_get_object_instance_id", &vxextension_variant_get_object_instance_id);
	add("variant_get_type_name", &vxextension_variant_get_type_name);
	add("variant_can_convert", &vxextension_variant_can_convert);
	add("variant_can_convert_strict", &vxextension_variant_can_convert_strict);
	add("string_new_with_latin1_chars", &vxextension_string_new_with_latin1_chars);
	add("string_new_with_utf8_chars", &vxextension_string_new_with_utf8_chars);
	add("string_new_with_utf16_chars", &vxextension_string_new_with_utf16_chars);
	add("string_new_with_utf32_chars", &vxextension_string_new_with_utf32_chars);
	// Wide characters are 16-bit units in the interface.
	add("string_new_with_wide_chars", &vxextension_string_new_with_utf16_chars);
	add("string_new_with_latin1_chars_and_len", &vxextension_string_new_with_latin1_chars_and_len);
	add("string_new_with_utf8_chars_and_len", &vxextension_string_new_with_utf8_chars_and_len);
	add("string_new_with_utf8_chars_and_len2", &vxextension_string_new_with_utf8_chars_and_len2);
	add("string_new_with_utf16_chars_and_len", &vxextension_string_new_with_utf16_chars_and_len);
	add("string_new_with_utf16_chars_and_len2", &vxextension_string_new_with_utf16_chars_and_len2);
	add("string_new_with_utf32_chars_and_len", &vxextension_string_new_with_utf32_chars_and_len);
	add("string_new_with_wide_chars_and_len", &vxextension_string_new_with_utf16_chars_and_len);
	add("string_to_latin1_chars", &vxextension_string_to_latin1_chars);
	add("string_to_utf8_chars", &vxextension_string_to_utf8_chars);
	add("string_to_utf16_chars", &vxextension_string_to_utf16_chars);
	add("string_to_utf32_chars", &vxextension_string_to_utf32_chars);
	add("string_to_wide_chars", &vxextension_string_to_utf16_chars);
	add("string_operator_index", &vxextension_string_operator_index);
	add("string_operator_index_const", &vxextension_string_operator_index_const);
	add("string_operator_plus_eq_string", &vxextension_string_operator_plus_eq_string);
	add("string_operator_plus_eq_char", &vxextension_string_operator_plus_eq_char);
	add("string_operator_plus_eq_cstr", &vxextension_string_operator_plus_eq_cstr);
	add("string_operator_plus_eq_wcstr", &vxextension_string_operator_plus_eq_wcstr);
	add("string_operator_plus_eq_c32str", &vxextension_string_operator_plus_eq_c32str);
	add("string_resize", &vxextension_string_resize);
	add("string_name_new_with_latin1_chars", &vxextension_string_name_new_with_latin1_chars);
	add("string_name_new_with_utf8_chars", &vxextension_string_name_new_with_utf8_chars);
	add("string_name_new_with_utf8_chars_and_len", &vxextension_string_name_new_with_utf8_chars_and_len);
	add("get_variant_from_type_constructor", &vxextension_get_variant_from_type_constructor);
	add("get_variant_to_type_constructor", &vxextension_get_variant_to_type_constructor);
	add("variant_get_ptr_internal_getter", &vxextension_variant_get_ptr_internal_getter);
	add("variant_get_ptr_operator_evaluator", &vxextension_variant_get_ptr_operator_evaluator);
	add("variant_get_ptr_builtin_method", &vxextension_variant_get_ptr_builtin_method);
	add("variant_get_ptr_constructor", &vxextension_variant_get_ptr_constructor);
	add("variant_get_ptr_destructor", &vxextension_variant_get_ptr_destructor);
	add("variant_construct", &vxextension_variant_construct);
	add("variant_get_ptr_setter", &vxextension_variant_get_ptr_setter);
	add("variant_get_ptr_getter", &vxextension_variant_get_ptr_getter);
	add("variant_get_ptr_indexed_setter", &vxextension_variant_get_ptr_indexed_setter);
	add("variant_get_ptr_indexed_getter", &vxextension_variant_get_ptr_indexed_getter);
	add("variant_get_ptr_keyed_setter", &vxextension_variant_get_ptr_keyed_setter);
	add("variant_get_ptr_keyed_getter", &vxextension_variant_get_ptr_keyed_getter);
	add("variant_get_ptr_keyed_checker", &vxextension_variant_get_ptr_keyed_checker);
	add("variant_get_constant_value", &vxextension_variant_get_constant_value);
	add("variant_get_ptr_utility_function", &vxextension_variant_get_ptr_utility_function);
	add("xml_parser_open_buffer", &vxextension_xml_parser_open_buffer);
	add("file_access_store_buffer", &vxextension_file_access_store_buffer);
	add("file_access_get_buffer", &vxextension_file_access_get_buffer);
	add("worker_thread_pool_add_native_group_task", &vxextension_worker_thread_pool_add_native_group_task);
	add("worker_thread_pool_add_native_task", &vxextension_worker_thread_pool_add_native_task);
	add("packed_byte_array_operator_index", &packed_array_index<uint8_t>);
	add("packed_byte_array_operator_index_const", &packed_array_index_const<uint8_t>);
	add("packed_color_array_operator_index", &packed_array_index<Color>);
	add("packed_color_array_operator_index_const", &packed_array_index_const<Color>);
	add("packed_float32_array_operator_index", &packed_array_index<float>);
	add("packed_float32_array_operator_index_const", &packed_array_index_const<float>);
	add("packed_float64_array_operator_index", &packed_array_index<double>);
	add("packed_float64_array_operator_index_const", &packed_array_index_const<double>);
	add("packed_int32_array_operator_index", &packed_array_index<int32_t>);
	add("packed_int32_array_operator_index_const", &packed_array_index_const<int32_t>);
	add("packed_int64_array_operator_index", &packed_array_index<int64_t>);
	add("packed_int64_array_operator_index_const", &packed_array_index_const<int64_t>);
	add("packed_string_array_operator_index", &packed_array_index<String>);
	add("packed_string_array_operator_index_const", &packed_array_index_const<String>);
	add("packed_vector2_array_operator_index", &packed_array_index<Vector2>);
	add("packed_vector2_array_operator_index_const", &packed_array_index_const<Vector2>);
	add("packed_vector3_array_operator_index", &packed_array_index<Vector3>);
	add("packed_vector3_array_operator_index_const", &packed_array_index_const<Vector3>);
	add("packed_vector4_array_operator_index", &packed_array_index<Vector4>);
	add("packed_vector4_array_operator_index_const", &packed_array_index_const<Vector4>);
	add("array_operator_index", &vxextension_array_operator_index);
	add("array_operator_index_const", &vxextension_array_operator_index_const);
	add("array_ref", &vxextension_array_ref);
	add("array_set_typed", &vxextension_array_set_typed);
	add("dictionary_operator_index", &vxextension_dictionary_operator_index);
	add("dictionary_operator_index_const", &vxextension_dictionary_operator_index_const);
	add("dictionary_set_typed", &vxextension_dictionary_set_typed);
	add("object_method_bind_call", &vxextension_object_method_bind_call);
	add("object_method_bind_ptrcall", &vxextension_object_method_bind_ptrcall);
	add("object_destroy", &vxextension_object_destroy);
	add("global_get_singleton", &vxextension_global_get_singleton);
	add("object_get_instance_binding", &vxextension_object_get_instance_binding);
	add("object_set_instance_binding", &vxextension_object_set_instance_binding);
	add("object_free_instance_binding", &vxextension_object_free_instance_binding);
	add("object_set_instance", &vxextension_object_set_instance);
	add("object_get_class_name", &vxextension_object_get_class_name);
	add("object_cast_to", &vxextension_object_cast_to);
	add("object_get_instance_from_id", &vxextension_object_get_instance_from_id);
	add("object_get_instance_id", &vxextension_object_get_instance_id);
	add("object_has_script_method", &vxextension_object_has_script_method);
	add("object_call_script_method", &vxextension_object_call_script_method);
	add("ref_get_object", &vxextension_ref_get_object);
	add("ref_set_object", &vxextension_ref_set_object);
	add("placeholder_script_instance_create", &vxextension_placeholder_script_instance_create);
	add("placeholder_script_instance_update", &vxextension_placeholder_script_instance_update);
	add("object_get_script_instance", &vxextension_object_get_script_instance);
	add("object_set_script_instance", &vxextension_object_set_script_instance);
	add("script_instance_create", &script_instance_create);
	add("script_instance_create2", &script_instance_create2);
	add("script_instance_create3", &script_instance_create3);
	add("callable_custom_create", &vxextension_callable_custom_create);
	add("callable_custom_create2", &vxextension_callable_custom_create2);
	add("callable_custom_get_userdata", &vxextension_callable_custom_get_userdata);
	add("classdb_construct_object", &vxextension_classdb_construct_object);
	add("classdb_construct_object2", &vxextension_classdb_construct_object2);
	add("classdb_get_method_bind", &vxextension_classdb_get_method_bind);
	add("classdb_get_class_tag", &vxextension_classdb_get_class_tag);
	add("editor_add_plugin", &vxextension_editor_add_plugin);
	add("editor_remove_plugin", &vxextension_editor_remove_plugin);
	add("editor_help_load_xml_from_utf8_chars", &vxextension_editor_help_load_xml_from_utf8_chars);
	add("editor_help_load_xml_from_utf8_chars_and_len", &vxextension_editor_help_load_xml_from_utf8_chars_and_len);
	add("image_ptrw", &vxextension_image_ptrw);
	add("image_ptr", &vxextension_image_ptr);
}
