// Script interface of FileAccess, with the earlier signatures kept for
// callers built against them.
#include "core/io/file_access.h"

#include "core/object/class_db.h"

namespace {

// A static method under an earlier signature, found only by callers that ask for it.
template <typename M, typename... VarArgs>
void bind_static_compatibility_method(const StringName &p_class, const MethodBindSignature &p_definition, M p_method, const VarArgs &...p_defaults) {
	MethodBind *bind = create_static_method_bind(p_method);
	bind->set_instance_class(p_class);
	ClassDB::_bind_method_with_defaults(METHOD_FLAGS_DEFAULT, true, p_definition, bind, p_defaults...);
}

} // namespace

void FileAccess::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, D_METHOD("open", "path", "flags"), &FileAccess::_open);
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted", "path", "mode_flags", "key", "iv"), &FileAccess::open_encrypted, Vector<uint8_t>());
	ClassDB::bind_static_method(cls, D_METHOD("open_encrypted_with_pass", "path", "mode_flags", "pass"), &FileAccess::open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, D_METHOD("open_compressed", "path", "mode_flags", "compression_mode"), &FileAccess::open_compressed, COMPRESSION_FASTLZ);
	ClassDB::bind_static_method(cls, D_METHOD("get_open_error"), &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, D_METHOD("create_temp", "mode_flags", "prefix", "extension", "keep"), &FileAccess::_create_temp, String(), String(), false);

	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_bytes", "path"), &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, D_METHOD("get_file_as_string", "path"), &FileAccess::_get_file_as_string);

	ClassDB::bind_method(D_METHOD("resize", "length"), &FileAccess::resize);
	ClassDB::bind_method(D_METHOD("flush"), &FileAccess::flush);
	ClassDB::bind_method(D_METHOD("get_path"), &FileAccess::get_path);
	ClassDB::bind_method(D_METHOD("get_path_absolute"), &FileAccess::get_path_absolute);
	ClassDB::bind_method(D_METHOD("is_open"), &FileAccess::is_open);
	ClassDB::bind_method(D_METHOD("seek", "position"), &FileAccess::seek);
	ClassDB::bind_method(D_METHOD("seek_end", "position"), &FileAccess::seek_end, int64_t(0));
	ClassDB::bind_method(D_METHOD("get_position"), &FileAccess::get_position);
	ClassDB::bind_method(D_METHOD("get_length"), &FileAccess::get_length);
	ClassDB::bind_method(D_METHOD("eof_reached"), &FileAccess::eof_reached);
	ClassDB::bind_method(D_METHOD("get_8"), &FileAccess::get_8);
	ClassDB::bind_method(D_METHOD("get_16"), &FileAccess::get_16);
	ClassDB::bind_method(D_METHOD("get_32"), &FileAccess::get_32);
	ClassDB::bind_method(D_METHOD("get_64"), &FileAccess::get_64);
	ClassDB::bind_method(D_METHOD("get_half"), &FileAccess::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &FileAccess::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &FileAccess::get_double);
	ClassDB::bind_method(D_METHOD("get_real"), &FileAccess::get_real);
	ClassDB::bind_method(D_METHOD("get_buffer", "length"), static_cast<PackedByteArray (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method(D_METHOD("get_line"), &FileAccess::get_line);
	ClassDB::bind_method(D_METHOD("get_csv_line", "delim"), &FileAccess::get_csv_line, String(","));
	ClassDB::bind_method(D_METHOD("get_as_text"), &FileAccess::get_as_text);
	ClassDB::bind_static_method(cls, D_METHOD("get_md5", "path"), &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, D_METHOD("get_sha256", "path"), &FileAccess::get_sha256);
	ClassDB::bind_method(D_METHOD("is_big_endian"), &FileAccess::is_big_endian);
	ClassDB::bind_method(D_METHOD("set_big_endian", "big_endian"), &FileAccess::set_big_endian);
	ClassDB::bind_method(D_METHOD("get_error"), &FileAccess::get_error);
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &FileAccess::get_var, false);

	ClassDB::bind_method(D_METHOD("store_8", "value"), &FileAccess::store_8);
	ClassDB::bind_method(D_METHOD("store_16", "value"), &FileAccess::store_16);
	ClassDB::bind_method(D_METHOD("store_32", "value"), &FileAccess::store_32);
	ClassDB::bind_method(D_METHOD("store_64", "value"), &FileAccess::store_64);
	ClassDB::bind_method(D_METHOD("store_half", "value"), &FileAccess::store_half);
	ClassDB::bind_method(D_METHOD("store_float", "value"), &FileAccess::store_float);
	ClassDB::bind_method(D_METHOD("store_double", "value"), &FileAccess::store_double);
	ClassDB::bind_method(D_METHOD("store_real", "value"), &FileAccess::store_real);
	ClassDB::bind_method(D_METHOD("store_buffer", "buffer"), static_cast<bool (FileAccess::*)(const PackedByteArray &)>(&FileAccess::store_buffer));
	ClassDB::bind_method(D_METHOD("store_line", "line"), &FileAccess::store_line);
	ClassDB::bind_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::store_csv_line, String(","));
	ClassDB::bind_method(D_METHOD("store_string", "string"), &FileAccess::store_string);
	ClassDB::bind_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::store_var, false);
	ClassDB::bind_method(D_METHOD("store_pascal_string", "string"), &FileAccess::store_pascal_string);
	ClassDB::bind_method(D_METHOD("get_pascal_string"), &FileAccess::get_pascal_string);

	ClassDB::bind_method(D_METHOD("close"), &FileAccess::close);

	ClassDB::bind_static_method(cls, D_METHOD("file_exists", "path"), &FileAccess::exists);
	ClassDB::bind_static_method(cls, D_METHOD("get_modified_time", "file"), &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_access_time", "file"), &FileAccess::get_access_time);
	ClassDB::bind_static_method(cls, D_METHOD("get_size", "file"), &FileAccess::get_size);
	ClassDB::bind_static_method(cls, D_METHOD("get_unix_permissions", "file"), &FileAccess::get_unix_permissions);
	ClassDB::bind_static_method(cls, D_METHOD("set_unix_permissions", "file", "permissions"), &FileAccess::set_unix_permissions);
	ClassDB::bind_static_method(cls, D_METHOD("get_hidden_attribute", "file"), &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_hidden_attribute", "file", "hidden"), &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_read_only_attribute", "file", "ro"), &FileAccess::set_read_only_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_read_only_attribute", "file"), &FileAccess::get_read_only_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attribute", "file", "attribute_name"), &FileAccess::get_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attribute_string", "file", "attribute_name"), &FileAccess::get_extended_attribute_string);
	ClassDB::bind_static_method(cls, D_METHOD("set_extended_attribute", "file", "attribute_name", "data"), &FileAccess::set_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("set_extended_attribute_string", "file", "attribute_name", "data"), &FileAccess::set_extended_attribute_string);
	ClassDB::bind_static_method(cls, D_METHOD("remove_extended_attribute", "file", "attribute_name"), &FileAccess::remove_extended_attribute);
	ClassDB::bind_static_method(cls, D_METHOD("get_extended_attributes_list", "file"), &FileAccess::get_extended_attributes_list);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	ClassDB::bind_integer_constant(cls, "ModeFlags", "READ", READ);
	ClassDB::bind_integer_constant(cls, "ModeFlags", "WRITE", WRITE);
	ClassDB::bind_integer_constant(cls, "ModeFlags", "READ_WRITE", READ_WRITE);
	ClassDB::bind_integer_constant(cls, "ModeFlags", "WRITE_READ", WRITE_READ);

	ClassDB::bind_integer_constant(cls, "CompressionMode", "COMPRESSION_FASTLZ", COMPRESSION_FASTLZ);
	ClassDB::bind_integer_constant(cls, "CompressionMode", "COMPRESSION_DEFLATE", COMPRESSION_DEFLATE);
	ClassDB::bind_integer_constant(cls, "CompressionMode", "COMPRESSION_ZSTD", COMPRESSION_ZSTD);
	ClassDB::bind_integer_constant(cls, "CompressionMode", "COMPRESSION_GZIP", COMPRESSION_GZIP);
	ClassDB::bind_integer_constant(cls, "CompressionMode", "COMPRESSION_BROTLI", COMPRESSION_BROTLI);

	const struct {
		const char *name;
		UnixPermissionFlags flag;
	} permissions[] = {
		{ "UNIX_READ_OWNER", UNIX_READ_OWNER },
		{ "UNIX_WRITE_OWNER", UNIX_WRITE_OWNER },
		{ "UNIX_EXECUTE_OWNER", UNIX_EXECUTE_OWNER },
		{ "UNIX_READ_GROUP", UNIX_READ_GROUP },
		{ "UNIX_WRITE_GROUP", UNIX_WRITE_GROUP },
		{ "UNIX_EXECUTE_GROUP", UNIX_EXECUTE_GROUP },
		{ "UNIX_READ_OTHER", UNIX_READ_OTHER },
		{ "UNIX_WRITE_OTHER", UNIX_WRITE_OTHER },
		{ "UNIX_EXECUTE_OTHER", UNIX_EXECUTE_OTHER },
		{ "UNIX_SET_USER_ID", UNIX_SET_USER_ID },
		{ "UNIX_SET_GROUP_ID", UNIX_SET_GROUP_ID },
		{ "UNIX_RESTRICTED_DELETE", UNIX_RESTRICTED_DELETE },
	};
	for (const auto &p : permissions) {
		ClassDB::bind_integer_constant(cls, "UnixPermissionFlags", p.name, p.flag, true);
	}
}

void FileAccess::_bind_compatibility_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_compatibility_method(D_METHOD("store_8", "value"), &FileAccess::_store_8_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_16", "value"), &FileAccess::_store_16_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_32", "value"), &FileAccess::_store_32_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_64", "value"), &FileAccess::_store_64_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_half", "value"), &FileAccess::_store_half_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_float", "value"), &FileAccess::_store_float_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_double", "value"), &FileAccess::_store_double_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_real", "value"), &FileAccess::_store_real_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_buffer", "buffer"), &FileAccess::_store_buffer_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_line", "line"), &FileAccess::_store_line_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_csv_line", "values", "delim"), &FileAccess::_store_csv_line_compat, String(","));
	ClassDB::bind_compatibility_method(D_METHOD("store_string", "string"), &FileAccess::_store_string_compat);
	ClassDB::bind_compatibility_method(D_METHOD("store_var", "value", "full_objects"), &FileAccess::_store_var_compat, false);
	ClassDB::bind_compatibility_method(D_METHOD("store_pascal_string", "string"), &FileAccess::_store_pascal_string_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_as_text", "skip_cr"), &FileAccess::_get_as_text_compat, false);
	bind_static_compatibility_method(cls, D_METHOD("open_encrypted", "path", "mode_flags", "key"), &FileAccess::_open_encrypted_compat);
	bind_static_compatibility_method(cls, D_METHOD("create_temp", "mode_flags", "prefix", "extension", "keep"), &FileAccess::_create_temp_compat, String(), String(), false);
}
